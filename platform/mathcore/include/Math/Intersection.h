#pragma once

// Containment and crossing tests between boxes, planes and lines.

#include "Math/AABB.h"
#include "Math/Vec2.h"
#include "Math/Vec4.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace Math
{

// Result of a box-against-volume test.
enum IntersectState
{
    IS_Outside = 0,
    IS_Inside = 1,
    IS_Crossing = 2
};

namespace Intersection
{

// Tests a box against count planes (Frustum's convention: inside where the plane's value
// is >= 0). Only planes whose bit is set in planeMask take part (planes from 32 on always
// do). The test starts with plane hint (0 when out of range), the plane that rejected the
// previous box; when a plane rejects this box its index is written to *hintOut (which may
// be null). Returns IS_Outside when some plane has the whole box outside, IS_Inside when
// every tested plane has it inside, IS_Crossing otherwise. An empty box is outside.
IntersectState TestAABBAgainstPlanes(const AABB& box, const Vec4* planes, unsigned count, unsigned hint,
                                     unsigned* hintOut, uint32_t planeMask);

} // namespace Intersection

// The distance from the point to the nearest point of the segment from a to b; a segment of zero length
// is its end point.
float SegmentDistToPoint(const Vec2& a, const Vec2& b, const Vec2& point);

// Crossing of the lines p + t·r and q + u·s: writes t and u and returns true; returns
// false (writing nothing) when the lines are parallel or r or s is zero.
bool IntersectLines2D(const Vec2& p, const Vec2& r, const Vec2& q, const Vec2& s, float* t, float* u);
// The same with the lengths of r and s already known, for callers that test one line
// against many; inline for their inner loops.
inline bool IntersectLines2D(const Vec2& p, const Vec2& r, float rLength, const Vec2& q, const Vec2& s,
                             float sLength, float* t, float* u)
{
    const float denominator = r.Cross(s);
    // Relative to the lengths, so that the test does not depend on the scale of the level.
    if (std::fabs(denominator) <= FLT_EPSILON * rLength * sLength)
        return false;
    const Vec2 qp = q - p;
    *t = qp.Cross(s) / denominator;
    *u = qp.Cross(r) / denominator;
    return true;
}

} // namespace Math
