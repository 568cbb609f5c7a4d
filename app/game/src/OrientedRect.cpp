/*
 * Answers overlap questions for turned rectangles in the plane, given by centre, two axes and full
 * size. The axes must be perpendicular and of unit length, since dot products with them are used
 * directly as distances. Touching counts as overlapping throughout.
 */
#include "Vorn/OrientedRect.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

bool PointNearOrientedRect(const Math::Vec2& centre, const Math::Vec2& axisX, const Math::Vec2& axisY,
                           const Math::Vec2& size, const Math::Vec2& point, float radius)
{
    const Math::Vec2 d = point - centre;
    const float halfX = size.x / 2.0f;
    const float halfY = size.y / 2.0f;
    const float along = axisX.Dot(d);
    const float across = axisY.Dot(d);
    const float p = std::clamp(along, -halfX, halfX);
    const float q = std::clamp(across, -halfY, halfY);
    // Clamping changed nothing, so the point is inside and the radius does not matter.
    if (p == along && q == across)
        return true;
    const Math::Vec2 nearest = axisX * p + axisY * q;
    // With size (4, 2), axes along x and y and the centre at 0, point (5, 1) has (2, 1) as
    // nearest, 3 away: radius 3 is just enough.
    return radius - (d - nearest).Length() >= 0.0f;
}

bool OrientedRectsOverlap(const Math::Vec2& centreA, const Math::Vec2& axisXA, const Math::Vec2& axisYA,
                          const Math::Vec2& sizeA, const Math::Vec2& centreB, const Math::Vec2& axisXB,
                          const Math::Vec2& axisYB, const Math::Vec2& sizeB)
{
    const Math::Vec2 d = centreA - centreB;
    const Math::Vec2 halfA = sizeA / 2.0f;
    const Math::Vec2 halfB = sizeB / 2.0f;
    const float xx = std::fabs(axisXA.Dot(axisXB));
    const float xy = std::fabs(axisXA.Dot(axisYB));
    const float yx = std::fabs(axisYA.Dot(axisXB));
    const float yy = std::fabs(axisYA.Dot(axisYB));
    // The rectangles are apart if their shadows on one of the four axes are. Half widths 2 and 1
    // with centres 3 apart leave 0, which touches; 3.5 apart leaves -0.5.
    if (halfA.x + halfB.x * xx + halfB.y * xy - std::fabs(axisXA.Dot(d)) < 0.0f)
        return false;
    if (halfA.y + halfB.x * yx + halfB.y * yy - std::fabs(axisYA.Dot(d)) < 0.0f)
        return false;
    if (halfB.x + halfA.x * xx + halfA.y * yx - std::fabs(axisXB.Dot(d)) < 0.0f)
        return false;
    return halfB.y + halfA.x * xy + halfA.y * yy - std::fabs(axisYB.Dot(d)) >= 0.0f;
}

bool AABBOverlapsOrientedBox(const Math::AABB& box, const Math::Vec2& centre, const Math::Vec2& axis1,
                             const Math::Vec2& axis2, float halfWidth, float halfHeight)
{
    const Math::Vec3 boxCentre = box.GetCenter();
    const Math::Vec3 boxHalf = box.GetHalfSize();
    // Height is ignored. Half sizes are doubled because OrientedRectsOverlap takes full sizes.
    return OrientedRectsOverlap(Math::Vec2(boxCentre.x, boxCentre.y), Math::Vec2(1.0f, 0.0f),
                                Math::Vec2(0.0f, 1.0f), Math::Vec2(2.0f * boxHalf.x, 2.0f * boxHalf.y),
                                centre, axis1, axis2, Math::Vec2(2.0f * halfWidth, 2.0f * halfHeight));
}

float Dot2(const Math::Vec2& a, const Math::Vec2& b)
{
    return a.y * b.y + a.x * b.x;
}

} // namespace Vorn
