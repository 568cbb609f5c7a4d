// The test and the collider of each pair kind, called by the dispatch in Collide.cpp. A collider takes the
// values its test worked out for the same pair, so that nothing is worked out twice.
#pragma once

#include "Flatland/Geometry.h"

namespace Flatland
{

class ContactList;

// Each comparison strict: touching bounding boxes do not overlap. Inline: the pair pass asks it of
// every candidate pair.
inline bool BoundsOverlapStrictly(const Geometry& a, const Geometry& b)
{
    return a.GetBoundsMin().x < b.GetBoundsMax().x && b.GetBoundsMin().x < a.GetBoundsMax().x &&
           a.GetBoundsMin().y < b.GetBoundsMax().y && b.GetBoundsMin().y < a.GetBoundsMax().y;
}

// Where a circle's centre lies against a line: along it from the start (dt) and out along its normal (dn),
// and the squared distance to the nearer end when dt falls outside the line.
struct LineCircleProjection
{
    float dn = 0.0f;
    float dt = 0.0f;
    float endDistanceSq = 0.0f;
};

// What the test of a pair worked out, for the pair's collider.
struct PairTest
{
    // First geometry type × 3 + second geometry type.
    int kind = 0;
    // Two boxes or two lines: the least separating axis code, -1 when an axis separates them.
    int boxAxis = -1;
    LineCircleProjection lineCircle;
    // Two circles: the distance between their centres.
    float circleDistance = 0.0f;
};

// The table's test of the pair; what it works out goes into test, complete whatever the answer.
bool TestPair(const Geometry& a, const Geometry& b, PairTest& test);
// The table's collider for a pair whose bounding boxes overlap strictly, from the pair's test.
void CollideTested(const Geometry& a, const Geometry& b, const PairTest& test, ContactList& list);

// Separating axes of two boxes (lines count as boxes of height 0); touching counts as overlapping. axis
// gets the least separating axis code, or -1 when an axis separates them.
bool TestBoxBox(const Quad& a, const Quad& b, int& axis);
// Up to two contacts on the face of the box whose axis separates least; none for boxes apart (axis -1).
void CollideBoxBox(const Quad& a, const Quad& b, int axis, ContactList& list);

// BoundsOverlapStrictly.
bool TestLineBox(const Quad& a, const Quad& b);
// Box corners below the line, line ends inside the box, else the crossings of the box edges.
void CollideLineBox(const Line& line, const Quad& box, ContactList& list);

// One contact: the box face nearest an inside centre, or the nearest box point.
void CollideBoxCircle(const Quad& box, const Circle& circle, ContactList& list);

// One-sided: the circle must be on the normal side of the line.
bool TestLineCircle(const Line& line, const Circle& circle, LineCircleProjection& projection);
void CollideLineCircle(const Line& line, const Circle& circle, const LineCircleProjection& projection,
                       ContactList& list);

// distance gets the distance between the centres.
bool TestCircleCircle(const Circle& a, const Circle& b, float& distance);
void CollideCircleCircle(const Circle& a, const Circle& b, float distance, ContactList& list);

} // namespace Flatland
