#pragma once

// Rotation quaternion (x, y, z, w), w being the scalar part; identity by default.
// Its matrix (Mat3::FromQuat) agrees with Mat4::FromEuler: the rotation of angle a about
// z gives the same matrix as the Euler angles (0, 0, a), and for a unit direction d
// turned towards a unit target e, d × FromQuat(FromAxisAngle(e × d, angle between)) = e.

#include "Math/Vec3.h"

namespace Math
{

struct Mat3;

struct Quat
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quat Identity;

    // Rotation of angle radians about axis (need not be unit length); the identity when
    // the axis is shorter than FLT_EPSILON.
    static Quat FromAxisAngle(const Vec3& axis, float angle);
    // Quaternion of a rotation matrix (the inverse of Mat3::FromQuat).
    static Quat FromMat3(const Mat3& m);
    // Spherical interpolation along the shorter arc: t = 0 gives a, t = 1 gives b or -b.
    static Quat Slerp(const Quat& a, const Quat& b, float t);

    constexpr float Dot(const Quat& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    constexpr Quat operator-() const { return {-x, -y, -z, -w}; }
    constexpr bool operator==(const Quat& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    constexpr bool operator!=(const Quat& q) const { return !(*this == q); }
};

inline constexpr Quat Quat::Identity{0.0f, 0.0f, 0.0f, 1.0f};

} // namespace Math
