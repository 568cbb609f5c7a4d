#pragma once

// Three-component float vector, stored in four 32-bit words (x, y, z and a padding w)
// so that arrays of it match the 16-byte records of the data files. The padding is
// zero in every vector this library makes; comparisons and arithmetic ignore it.

#include "Math/Vec2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Math
{

// Axis names as registered with the enums manager.
enum Vec3Axis
{
    V3_X = 0,
    V3_Y = 1,
    V3_Z = 2,
    V3_W = 3,
    V3_Last = 4
};

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(const Vec2& xy, float z_) : x(xy.x), y(xy.y), z(z_) {}

    static const Vec3 Zero;
    static const Vec3 One;
    static const Vec3 Up;      // (0, 1, 0)
    static const Vec3 Forward; // (0, 0, 1), into the screen
    // Largest and smallest vectors: the corners of an empty box (min = Max, max = Min).
    static const Vec3 Max;
    static const Vec3 Min;

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vec2 ToVec2() const { return {x, y}; }

    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator+(const Vec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vec3 operator-(const Vec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    // Component-wise product; use Dot for the scalar product.
    constexpr Vec3 operator*(const Vec3& v) const { return {x * v.x, y * v.y, z * v.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& v) { return *this = *this + v; }
    Vec3& operator-=(const Vec3& v) { return *this = *this - v; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    Vec3& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const Vec3& v) const { return !(*this == v); }

    constexpr float Dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    constexpr Vec3 Cross(const Vec3& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    constexpr float LengthSq() const { return Dot(*this); }
    float Length() const { return std::sqrt(LengthSq()); }
    // Length of the projection on the horizontal x-z plane.
    float LengthXZ() const { return std::sqrt(x * x + z * z); }

    // Makes the vector unit length and returns its old length; a zero vector stays zero.
    float Normalize()
    {
        const float length = Length();
        if (length > 0.0f)
            *this /= length;
        return length;
    }
    Vec3 Normalized() const
    {
        Vec3 v = *this;
        v.Normalize();
        return v;
    }

    static float Dist(const Vec3& a, const Vec3& b) { return (a - b).Length(); }
    static float ManathanDist(const Vec3& a, const Vec3& b)
    {
        return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
    }
    static Vec3 ComponentMin(const Vec3& a, const Vec3& b)
    {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    static Vec3 ComponentMax(const Vec3& a, const Vec3& b)
    {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }
};

constexpr Vec3 operator*(float s, const Vec3& v)
{
    return v * s;
}

inline constexpr Vec3 Vec3::Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::One{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 Vec3::Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Vec3::Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 Vec3::Max{FLT_MAX, FLT_MAX, FLT_MAX};
inline constexpr Vec3 Vec3::Min{-FLT_MAX, -FLT_MAX, -FLT_MAX};

static_assert(sizeof(Vec3) == 16, "Vec3 is stored in four 32-bit words");

} // namespace Math
