// An axis-aligned rectangle of the interface: its top-left corner and its size, y growing downwards. In
// screen fractions or in pixels, as each use says.
#pragma once

#include "Math/Vec2.h"

namespace UI
{

struct Rect
{
    Math::Vec2 Min;
    Math::Vec2 Size;

    Math::Vec2 Max() const { return Min + Size; }
    // The corner is inside, the far edges are not.
    bool Contains(const Math::Vec2& point) const
    {
        return point.x >= Min.x && point.y >= Min.y && point.x < Min.x + Size.x && point.y < Min.y + Size.y;
    }
    // The rectangle with both corners multiplied component-wise, from fractions to pixels.
    Rect Scaled(const Math::Vec2& by) const { return {Min * by, Size * by}; }
};

} // namespace UI
