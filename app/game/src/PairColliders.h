// The test and the collider of each pair kind, called by the dispatch in Collide.cpp. A collider assumes
// that its test passed; it works the test's values out again rather than keeping them between calls.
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

// Collide for a pair whose bounding boxes are known to overlap strictly.
void CollideOverlapping(const Geometry& a, const Geometry& b, ContactList& list);

// Separating axes of two boxes (lines count as boxes of height 0); touching counts as overlapping.
bool TestBoxBox(const Quad& a, const Quad& b);
// Up to two contacts on the face of the box whose axis separates least.
void CollideBoxBox(const Quad& a, const Quad& b, ContactList& list);

// BoundsOverlapStrictly.
bool TestLineBox(const Quad& a, const Quad& b);
// Box corners below the line, line ends inside the box, else the crossings of the box edges.
void CollideLineBox(const Line& line, const Quad& box, ContactList& list);

// One contact: the box face nearest an inside centre, or the nearest box point.
void CollideBoxCircle(const Quad& box, const Circle& circle, ContactList& list);

// One-sided: the circle must be on the normal side of the line.
bool TestLineCircle(const Line& line, const Circle& circle);
void CollideLineCircle(const Line& line, const Circle& circle, ContactList& list);

bool TestCircleCircle(const Circle& a, const Circle& b);
void CollideCircleCircle(const Circle& a, const Circle& b, ContactList& list);

} // namespace Flatland
