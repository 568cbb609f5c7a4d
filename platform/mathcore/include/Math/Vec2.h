#pragma once

// Two-component float vector: points and directions in the level plane.
// Plain value type, no invariant; zero-initialised by default.

#include <cfloat>
#include <cmath>

namespace Math
{

struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    static const Vec2 Zero;
    // Largest and smallest vectors: the corners of an empty box (min = Max, max = Min).
    static const Vec2 Max;
    static const Vec2 Min;

    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator+(const Vec2& v) const { return {x + v.x, y + v.y}; }
    constexpr Vec2 operator-(const Vec2& v) const { return {x - v.x, y - v.y}; }
    // Component-wise product; use Dot for the scalar product.
    constexpr Vec2 operator*(const Vec2& v) const { return {x * v.x, y * v.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& v) { return *this = *this + v; }
    Vec2& operator-=(const Vec2& v) { return *this = *this - v; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    Vec2& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const Vec2& v) const { return !(*this == v); }

    constexpr float Dot(const Vec2& v) const { return x * v.x + y * v.y; }
    // z of the 3D cross product: positive when v lies counter-clockwise of this.
    constexpr float Cross(const Vec2& v) const { return x * v.y - y * v.x; }
    constexpr float LengthSq() const { return Dot(*this); }
    float Length() const { return std::sqrt(LengthSq()); }

    // Makes the vector unit length and returns its old length; a zero vector stays zero.
    float Normalize()
    {
        const float length = Length();
        if (length > 0.0f)
            *this /= length;
        return length;
    }
    Vec2 Normalized() const
    {
        Vec2 v = *this;
        v.Normalize();
        return v;
    }
    // Counter-clockwise quarter turn.
    constexpr Vec2 RotatedPI2() const { return {-y, x}; }
};

constexpr Vec2 operator*(float s, const Vec2& v)
{
    return v * s;
}

inline constexpr Vec2 Vec2::Zero{0.0f, 0.0f};
inline constexpr Vec2 Vec2::Max{FLT_MAX, FLT_MAX};
inline constexpr Vec2 Vec2::Min{-FLT_MAX, -FLT_MAX};

static_assert(sizeof(Vec2) == 8, "Vec2 is two floats");

} // namespace Math
