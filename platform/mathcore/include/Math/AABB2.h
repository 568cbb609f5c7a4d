#pragma once

// Axis-aligned rectangle in the level plane: minimum corner, then maximum corner.
// Empty when its minimum is Vec2::Max or its maximum is Vec2::Min; a default rectangle
// is empty (min = Vec2::Max, max = Vec2::Min).

#include "Math/Vec2.h"

#include <algorithm>

namespace Math
{

struct AABB2
{
    Vec2 min = Vec2::Max;
    Vec2 max = Vec2::Min;

    constexpr AABB2() = default;
    constexpr AABB2(const Vec2& min_, const Vec2& max_) : min(min_), max(max_) {}

    bool IsEmpty() const { return min == Vec2::Max || max == Vec2::Min; }
    Vec2 GetCenter() const { return (min + max) * 0.5f; }
    Vec2 GetHalfSize() const { return (max - min) * 0.5f; }

    // Grows the rectangle to hold the point.
    void Extend(const Vec2& point)
    {
        min = Vec2(std::min(min.x, point.x), std::min(min.y, point.y));
        max = Vec2(std::max(max.x, point.x), std::max(max.y, point.y));
    }
    // Grows the rectangle to hold another; an empty rectangle adds nothing.
    void Extend(const AABB2& box)
    {
        if (box.IsEmpty())
            return;
        Extend(box.min);
        Extend(box.max);
    }

    // Closed rectangle: points on the border are inside.
    bool Contains(const Vec2& p) const
    {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    // True when the two closed rectangles share a point; never for an empty one.
    bool Intersects(const AABB2& b) const
    {
        return min.x <= b.max.x && b.min.x <= max.x && min.y <= b.max.y && b.min.y <= max.y;
    }
};

} // namespace Math
