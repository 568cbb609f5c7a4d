/*
 * Classifies a box against a set of planes and answers small 2D segment and line queries. The
 * plane test stops at the first unmasked plane that has the box wholly behind it and reports that
 * index, which a caller can pass back as the hint so that the next test starts there. No state is
 * kept between calls.
 */
#include "Math/Intersection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Math
{
namespace Intersection
{

IntersectState TestAABBAgainstPlanes(const AABB& box, const Vec4* planes, unsigned count, unsigned hint,
                                     unsigned* hintOut, uint32_t planeMask)
{
    if (box.IsEmpty())
        return IS_Outside;
    if (hint >= count)
        hint = 0;
    bool crossing = false;
    for (unsigned n = 0; n < count; ++n)
    {
        const unsigned i = (hint + n) % count;
        // Only the first 32 planes can be masked; the index check also keeps the shift below the
        // width of the mask.
        if (i < 32 && (planeMask & (1u << i)) == 0)
            continue;
        const Vec4& p = planes[i];
        // The corner furthest along the normal decides "outside", the nearest one "inside".
        const Vec3 far(p.x >= 0.0f ? box.max.x : box.min.x, p.y >= 0.0f ? box.max.y : box.min.y,
                       p.z >= 0.0f ? box.max.z : box.min.z);
        const Vec3 near(p.x >= 0.0f ? box.min.x : box.max.x, p.y >= 0.0f ? box.min.y : box.max.y,
                        p.z >= 0.0f ? box.min.z : box.max.z);
        const Vec3 normal(p.x, p.y, p.z);
        if (normal.Dot(far) + p.w < 0.0f)
        {
            if (hintOut != nullptr)
                *hintOut = i;
            return IS_Outside;
        }
        if (normal.Dot(near) + p.w < 0.0f)
            crossing = true;
    }
    return crossing ? IS_Crossing : IS_Inside;
}

} // namespace Intersection

float SegmentDistToPoint(const Vec2& a, const Vec2& b, const Vec2& point)
{
    const Vec2 along = b - a;
    const float lengthSq = along.LengthSq();
    float t = 0.0f;
    // A zero-length segment skips the division and keeps t at 0, so the distance is measured to a.
    if (lengthSq > 0.0f)
        t = std::clamp((point - a).Dot(along) / lengthSq, 0.0f, 1.0f);
    return (point - (a + along * t)).Length();
}

bool IntersectLines2D(const Vec2& p, const Vec2& r, const Vec2& q, const Vec2& s, float* t, float* u)
{
    return IntersectLines2D(p, r, r.Length(), q, s, s.Length(), t, u);
}

} // namespace Math
