#pragma once

// Bounding sphere: centre and radius.

#include "Math/Vec3.h"

namespace Math
{

struct Sphere
{
    Vec3 center;
    float radius = 0.0f;

    constexpr Sphere() = default;
    constexpr Sphere(const Vec3& center_, float radius_) : center(center_), radius(radius_) {}
};

} // namespace Math
