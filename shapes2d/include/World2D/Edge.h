#pragma once

#include "Math/Vec2.h"

namespace World2D
{

// A straight edge from start to end with its vector and length worked out once, for
// shapes whose edges meet many casts.
struct Edge
{
    Edge() = default;
    Edge(const Math::Vec2& q0, const Math::Vec2& q1);

    Math::Vec2 start{0.0f, 0.0f};
    Math::Vec2 end{0.0f, 0.0f};
    Math::Vec2 vector{0.0f, 0.0f};
    float lengthSq = 0.0f;
    float length = 0.0f;
};

} // namespace World2D
