// Overlap tests of oriented rectangles in the plane. A rectangle is its centre, two perpendicular unit
// axes and its size (full width along the first axis, full height along the second). Touching counts as
// overlapping.
#pragma once

#include "Math/AABB.h"
#include "Math/Vec2.h"

namespace Vorn
{

// The circle of that radius around the point touches the rectangle.
bool PointNearOrientedRect(const Math::Vec2& centre, const Math::Vec2& axisX, const Math::Vec2& axisY,
                           const Math::Vec2& size, const Math::Vec2& point, float radius);

// Separating-axis test over the four axes, in the order A's x, A's y, B's x, B's y.
bool OrientedRectsOverlap(const Math::Vec2& centreA, const Math::Vec2& axisXA, const Math::Vec2& axisYA,
                          const Math::Vec2& sizeA, const Math::Vec2& centreB, const Math::Vec2& axisXB,
                          const Math::Vec2& axisYB, const Math::Vec2& sizeB);

// The box's x and y extent against the oriented box of those half sizes.
bool AABBOverlapsOrientedBox(const Math::AABB& box, const Math::Vec2& centre, const Math::Vec2& axis1,
                             const Math::Vec2& axis2, float halfWidth, float halfHeight);

// a.y b.y + a.x b.x, in that order: callers compare results bit for bit.
float Dot2(const Math::Vec2& a, const Math::Vec2& b);

} // namespace Vorn
