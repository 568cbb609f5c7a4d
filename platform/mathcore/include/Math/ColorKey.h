#pragma once

// A colour at a point of a span of time: time is a fraction of the span, 0 at its start and 1 at
// its end. Lists of keys in increasing time describe a colour over time.

#include "Math/Color.h"

namespace Math
{

struct ColorKey
{
    Color color;
    float time = 0.0f;

    constexpr ColorKey() = default;
    constexpr ColorKey(const Color& color_, float time_) : color(color_), time(time_) {}
};

} // namespace Math
