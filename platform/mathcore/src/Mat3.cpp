/*
 * Builds, combines and decomposes 3×3 rotations stored as rows. A vector multiplies from the left,
 * so row i is where axis i lands, and the conversions from quaternions and Euler angles fill the
 * matrix in that layout. EulerToMat3 and ToEuler decode the same order value through EulerOrder
 * and must agree on signs and index positions, or angles no longer survive the round trip.
 */
#include "Math/Mat3.h"

#include "EulerOrder.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace Math
{

void Mat3::Set(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
               float m22)
{
    SetVector(0, Vec3(m00, m01, m02));
    SetVector(1, Vec3(m10, m11, m12));
    SetVector(2, Vec3(m20, m21, m22));
}

void Mat3::Get(float out[9]) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = m[r][c];
}

void Mat3::SetVector(int i, const Vec3& v)
{
    m[i][0] = v.x;
    m[i][1] = v.y;
    m[i][2] = v.z;
}

// Each result row is this matrix's row carried through b, so v * (A * B) equals (v * A) * B and
// the left factor acts first.
Mat3 Mat3::operator*(const Mat3& b) const
{
    Mat3 out;
    for (int r = 0; r < 3; ++r)
        out.SetVector(r, GetVector(r) * b);
    return out;
}

Mat3 Mat3::Transposed() const
{
    Mat3 out;
    out.Set(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
    return out;
}

// Gram-Schmidt in row order: row 0 keeps its direction, row 1 loses its part along row 0, and row
// 2 is rebuilt as their cross product. The old row 2 is ignored, so a reflection comes out as a
// proper rotation.
Mat3 Mat3::Orthonormalized() const
{
    const Vec3 x = GetVector(0).Normalized();
    const Vec3 y0 = GetVector(1);
    const Vec3 y = (y0 - x * x.Dot(y0)).Normalized();
    Mat3 out;
    out.SetVector(0, x);
    out.SetVector(1, y);
    out.SetVector(2, x.Cross(y));
    return out;
}

Mat3 Mat3::FromQuat(const Quat& q)
{
    const float norm = q.Dot(q);
    if (norm <= 0.0f)
        return Identity;
    // norm is the squared length, so this factor makes a quaternion of other than unit length act
    // as a unit one: (0, 0, 1, 1) gives norm 2, s 1 and a first row of (0, -1, 0).
    const float s = 2.0f / norm;
    const float xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
    const float xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
    const float wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
    Mat3 out;
    out.Set(1.0f - (yy + zz), xy - wz, xz + wy, //
            xy + wz, 1.0f - (xx + zz), yz - wx, //
            xz - wy, yz + wx, 1.0f - (xx + yy));
    return out;
}

Mat3 EulerToMat3(const Vec3& angles, uint32_t order)
{
    const EulerOrder o(order);
    float ti = angles.x, tj = angles.y, th = angles.z;
    if (o.rotating)
        std::swap(ti, th);
    if (o.oddParity)
    {
        ti = -ti;
        tj = -tj;
        th = -th;
    }
    const float ci = std::cos(ti), cj = std::cos(tj), ch = std::cos(th);
    const float si = std::sin(ti), sj = std::sin(tj), sh = std::sin(th);
    const float cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    const int i = o.i, j = o.j, k = o.k;
    Mat3 out;
    if (o.repetition)
    {
        out(i, i) = cj;
        out(i, j) = sj * si;
        out(i, k) = sj * ci;
        out(j, i) = sj * sh;
        out(j, j) = -cj * ss + cc;
        out(j, k) = -cj * cs - sc;
        out(k, i) = -sj * ch;
        out(k, j) = cj * sc + cs;
        out(k, k) = cj * cc - ss;
    }
    else
    {
        out(i, i) = cj * ch;
        out(i, j) = sj * sc - cs;
        out(i, k) = sj * cc + ss;
        out(j, i) = cj * sh;
        out(j, j) = sj * ss + cc;
        out(j, k) = sj * cs - sc;
        out(k, i) = -sj;
        out(k, j) = cj * si;
        out(k, k) = cj * ci;
    }
    return out;
}

Vec3& Mat3::ToEuler(Vec3& out, const Mat3& rotation, uint32_t order)
{
    const EulerOrder o(order);
    const int i = o.i, j = o.j, k = o.k;
    float e[9];
    rotation.Get(e);
    const auto M = [&e](int r, int c) { return e[r * 3 + c]; };
    const float epsilon = 16.0f * FLT_EPSILON;
    float x, y, z;
    if (o.repetition)
    {
        const float sy = std::sqrt(M(i, j) * M(i, j) + M(i, k) * M(i, k));
        y = std::atan2(sy, M(i, i));
        if (sy > epsilon)
        {
            x = std::atan2(M(i, j), M(i, k));
            z = std::atan2(M(j, i), -M(k, i));
        }
        else
        {
            // The middle angle is 0 or pi here, so the outer two turn about the same line and only
            // their sum or difference can be read; x takes all of it.
            x = std::atan2(-M(j, k), M(j, j));
            z = 0.0f;
        }
    }
    else
    {
        // The root is never negative, which keeps y between -90 and 90 degrees.
        const float cy = std::sqrt(M(i, i) * M(i, i) + M(j, i) * M(j, i));
        y = std::atan2(-M(k, i), cy);
        // The test is on sin(cy), not on cy: for a rotation both pick the same branch; a scaled
        // matrix whose cy lies near a multiple of pi takes the second one.
        if (std::fabs(std::sin(cy)) > epsilon)
        {
            x = std::atan2(M(k, j), M(k, k));
            z = std::atan2(M(j, i), M(i, i));
        }
        else
        {
            // At y = 90 degrees the elements depend only on ti - th, so angles of 50 and 20 come
            // back as 30 and 0: the same rotation, not the same numbers.
            x = std::atan2(-M(j, k), M(j, j));
            z = 0.0f;
        }
    }
    if (o.oddParity)
    {
        x = -x;
        y = -y;
        z = -z;
    }
    if (o.rotating)
        std::swap(x, z);
    out = Vec3(x, y, z);
    return out;
}

Vec3 operator*(const Vec3& v, const Mat3& m)
{
    return m.GetVector(0) * v.x + m.GetVector(1) * v.y + m.GetVector(2) * v.z;
}

} // namespace Math
