/*
 * Makes quaternions from an axis and angle or from a rotation matrix, and interpolates between two
 * of them. FromMat3 reads the signs that Mat3::FromQuat writes, so the two must change together.
 */
#include "Math/Quat.h"

#include "Math/Mat3.h"

#include <cfloat>
#include <cmath>

namespace Math
{

Quat Quat::FromAxisAngle(const Vec3& axis, float angle)
{
    const float length = axis.Length();
    if (length < FLT_EPSILON)
        return Identity;
    // Dividing by the length normalises the axis: (0, 0, 2) with angle pi gives (0, 0, 1, 0).
    const float s = std::sin(angle * 0.5f) / length;
    return Quat(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

Quat Quat::FromMat3(const Mat3& m)
{
    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        const float k = 0.5f / s;
        return Quat((m(2, 1) - m(1, 2)) * k, (m(0, 2) - m(2, 0)) * k, (m(1, 0) - m(0, 1)) * k, s * 0.5f);
    }
    // Start from the largest diagonal element so that the square root stays well away from 0.
    int i = m(1, 1) > m(0, 0) ? 1 : 0;
    if (m(2, 2) > m(i, i))
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    // A half turn about X has the diagonal (1, -1, -1), so i is 0, s is 2 and the result is (1, 0,
    // 0, 0).
    const float s = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0f);
    const float f = 0.5f / s;
    float q[3];
    q[i] = s * 0.5f;
    q[j] = (m(i, j) + m(j, i)) * f;
    q[k] = (m(i, k) + m(k, i)) * f;
    return Quat(q[0], q[1], q[2], (m(k, j) - m(j, k)) * f);
}

Quat Quat::Slerp(const Quat& a, const Quat& b, float t)
{
    float c = a.Dot(b);
    // b and -b are the same rotation; the flip takes the shorter arc, so t = 1 may return -b.
    const Quat to = c < 0.0f ? -b : b;
    c = std::fabs(c);
    float s0 = 1.0f - t;
    float s1 = t;
    // Nearly equal rotations: the sine ratio loses all precision, lerp is as good.
    if (1.0f - c >= FLT_EPSILON)
    {
        const float omega = std::acos(c);
        const float sinOmega = std::sin(omega);
        s0 = std::sin((1.0f - t) * omega) / sinOmega;
        s1 = std::sin(t * omega) / sinOmega;
    }
    return Quat(s0 * a.x + s1 * to.x, s0 * a.y + s1 * to.y, s0 * a.z + s1 * to.z, s0 * a.w + s1 * to.w);
}

} // namespace Math
