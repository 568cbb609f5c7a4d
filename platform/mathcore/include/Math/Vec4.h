#pragma once

// Four-component float vector: homogeneous points (w = 1), directions (w = 0), planes
// (a, b, c, d with a·x + b·y + c·z + d = 0). Zero-initialised by default.

#include "Math/Vec3.h"

#include <cmath>

namespace Math
{

struct Vec4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // A point by default (w = 1), so that it picks up a matrix's translation.
    constexpr explicit Vec4(const Vec3& v, float w_ = 1.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    // Drops w without dividing by it.
    constexpr Vec3 ToVec3() const { return {x, y, z}; }

    constexpr Vec4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vec4 operator+(const Vec4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    constexpr Vec4 operator-(const Vec4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vec4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    constexpr bool operator!=(const Vec4& v) const { return !(*this == v); }

    constexpr float Dot(const Vec4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
    // The vector with x, y, z made unit length (a zero xyz stays zero) and w kept.
    Vec4 Normalized3() const { return Vec4(ToVec3().Normalized(), w); }
};

constexpr Vec4 operator*(float s, const Vec4& v)
{
    return v * s;
}

static_assert(sizeof(Vec4) == 16, "Vec4 is four floats");

} // namespace Math
