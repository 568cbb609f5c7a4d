/*
 * Composes, inverts and applies 4×4 transforms for row vectors, with the axes in rows 0 to 2 and
 * the translation in row 3. Products therefore act from left to right. The look-at builders turn
 * two points into a unit direction, complete it to an orthonormal frame and place that frame at
 * the eye, while the projection builders fill the fourth column or row that the point and vector
 * helpers do not read in full.
 */
#include "Math/Mat4.h"

#include "EulerOrder.h"

#include "System/Failure.h"

#include <cmath>

namespace Math
{
namespace
{

Vec3 WorldAxis(int i)
{
    Vec3 axis;
    axis[i] = 1.0f;
    return axis;
}

// Unit rows of a frame whose row lookAxis is the unit direction and whose row upAxis
// lies in the plane of the direction and the reference; the third row completes a
// proper rotation (X × Y = Z). A reference parallel to the direction is replaced by
// a world axis.
Mat3 FrameAlong(const Vec3& direction, int lookAxis, const Vec3& reference, int upAxis)
{
    // The axis indices 0, 1 and 2 add up to 3, so the two given ones, which must differ, fix the
    // last: 2 and 1 leave 0.
    const int third = 3 - lookAxis - upAxis;
    const bool cyclic = (lookAxis + 1) % 3 == upAxis; // look × up = third
    const auto thirdRow = [&](const Vec3& ref)
    { return (cyclic ? direction.Cross(ref) : ref.Cross(direction)).Normalized(); };
    Vec3 t = thirdRow(reference);
    // With look axis Z and up axis Y, a direction and reference both along Y make the first cross
    // product vanish; world X then gives a third row of X × Y = Z and an up row of Y × Z = X.
    if (t == Vec3::Zero)
        t = thirdRow(WorldAxis(third));
    // Reached when the direction lies along the third axis as well; the up axis is at right angles
    // to that, so this product cannot vanish.
    if (t == Vec3::Zero)
        t = thirdRow(WorldAxis(upAxis));
    const Vec3 up = cyclic ? t.Cross(direction) : direction.Cross(t);
    Mat3 out;
    out.SetVector(lookAxis, direction);
    out.SetVector(upAxis, up);
    out.SetVector(third, t);
    return out;
}

Vec3 LookDirection(const Vec3& target, const Vec3& eye)
{
    const Vec3 d = (target - eye).Normalized();
    // A target at the eye gives no direction, and FrameAlong needs a unit one.
    return d == Vec3::Zero ? Vec3::Forward : d;
}

// The view frame looking along the direction: Z is the direction, Y the up as far as it lies across it
// and X = Z × Y. The world is right-handed and Direct3D's view space left-handed, so the frame is a
// reflection (X × Y = -Z): its X row is the screen's right in the view it gives.
Mat3 ViewFrame(const Vec3& direction, const Vec3& up)
{
    Mat3 frame = FrameAlong(direction, V3_Z, up, V3_Y);
    frame.SetVector(V3_X, -frame.GetVector(V3_X));
    return frame;
}

} // namespace

Mat4::Mat4(const Mat3& rotation, const Vec3& position)
{
    SetRotationMat(rotation);
    SetPosition(position);
}

void Mat4::SetVector(int i, const Vec3& v)
{
    m[i][0] = v.x;
    m[i][1] = v.y;
    m[i][2] = v.z;
}

Mat3 Mat4::GetRotationMat() const
{
    Mat3 out;
    for (int i = 0; i < 3; ++i)
        out.SetVector(i, GetVector(i));
    return out;
}

void Mat4::SetRotationMat(const Mat3& rotation)
{
    for (int i = 0; i < 3; ++i)
        SetVector(i, rotation.GetVector(i));
}

Mat4& Mat4::Scale(const Vec3& s)
{
    // Scaling whole rows applies s along the local axes, before the rotation already held, and
    // leaves the position row alone.
    for (int i = 0; i < 3; ++i)
        SetVector(i, GetVector(i) * s[i]);
    return *this;
}

// Overwrites three elements rather than multiplying a shear in: s.x adds y to x, s.y adds z to y
// and s.z adds x to z.
void Mat4::SetShear(const Vec3& s)
{
    m[1][0] = s.x;
    m[2][1] = s.y;
    m[0][2] = s.z;
}

Mat4 Mat4::operator*(const Mat4& b) const
{
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] =
                m[r][0] * b.m[0][c] + m[r][1] * b.m[1][c] + m[r][2] * b.m[2][c] + m[r][3] * b.m[3][c];
    return out;
}

Mat4 Mat4::Transposed() const
{
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m[c][r];
    return out;
}

Mat4 Mat4::Inversed() const
{
    // Cofactors by 2×2 sub-determinants of the two top and the two bottom rows, in double
    // so that near-singular transforms keep what precision they have.
    double a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] = m[r][c];
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero, an infinity or a NaN ends here, and the caller cannot tell this Identity
    // from a real inverse. A tiny determinant still goes through and gives large elements.
    if (det == 0.0 || !std::isfinite(det))
        return Identity;
    const double k = 1.0 / det;
    const double inv[4][4] = {
        {(a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3), (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3),
         (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3), (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3)},
        {(-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1), (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1),
         (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1), (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1)},
        {(a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0), (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0),
         (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0), (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0)},
        {(-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0), (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0),
         (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0), (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0)}};
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = static_cast<float>(inv[r][c] * k);
    return out;
}

// Valid only while the three axis rows are orthonormal, since the transpose undoes them only then;
// a matrix with scale or shear needs Inversed.
Mat4 Mat4::InversedRotTrans() const
{
    const Mat3 rotation = GetRotationMat().Transposed();
    return Mat4(rotation, -(GetPosition() * rotation));
}

// Ignores the fourth column and does not divide by w, so a perspective matrix has to be applied
// through the Vec4 operator.
Vec3 Mat4::TransformPoint(const Vec3& p) const
{
    return TransformVector(p) + GetPosition();
}

Vec3 Mat4::TransformVector(const Vec3& v) const
{
    return GetVector(0) * v.x + GetVector(1) * v.y + GetVector(2) * v.z;
}

Mat4 Mat4::GetScaleMat(const Vec3& s)
{
    return Mat4(Identity).Scale(s);
}

// The result carries the frame out into the world; its inverse takes world points into the view.
Mat4 Mat4::MakeLookat(const Vec3& target, const Vec3& eye, const Vec3& up)
{
    return Mat4(ViewFrame(LookDirection(target, eye), up), eye);
}

Mat4 Mat4::MakeLookat(const Vec3& target, const Vec3& eye, Vec3Axis lookAxis)
{
    VORN_ASSERT(lookAxis >= V3_X && lookAxis <= V3_Z);
    const Vec3 direction = LookDirection(target, eye);
    // Only the Z case yields the reflected view frame; the Y and X cases yield proper rotations.
    if (lookAxis == V3_Z)
        return Mat4(ViewFrame(direction, Vec3::Up), eye);
    if (lookAxis == V3_Y)
        return Mat4(FrameAlong(direction, V3_Y, Vec3::Forward, V3_Z), eye);
    return Mat4(FrameAlong(direction, V3_X, Vec3::Up, V3_Y), eye);
}

Mat4 Mat4::MakeProj(float fovY, float aspect, float zNear, float zFar)
{
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    // Takes zNear to depth 0 and zFar to 1 once divided by w, which is the view z. With planes at
    // 1 and 101, q is 1.01, and z = 101 gives 102.01 - 1.01 = 101, over 101 is 1. Equal planes
    // would divide by zero.
    const float q = zFar / (zFar - zNear);
    return Mat4(xScale, 0.0f, 0.0f, 0.0f, //
                0.0f, yScale, 0.0f, 0.0f, //
                0.0f, 0.0f, q, 1.0f,      //
                0.0f, 0.0f, -q * zNear, 0.0f);
}

Mat4 Mat4::MakeOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // The last row centres each range: left 0 and right 800 take x = 800 to 2 - 1 = 1. Depth runs
    // from 0 at zNear to 1 at zFar.
    return Mat4(2.0f / (right - left), 0.0f, 0.0f, 0.0f, //
                0.0f, 2.0f / (top - bottom), 0.0f, 0.0f, //
                0.0f, 0.0f, 1.0f / (zFar - zNear), 0.0f, //
                (left + right) / (left - right), (top + bottom) / (bottom - top), zNear / (zNear - zFar),
                1.0f);
}

Mat4& Mat4::FromEuler(Mat4& out, const Vec3& angles, uint32_t order)
{
    out = Mat4(EulerToMat3(angles, order), Vec3::Zero);
    return out;
}

Mat4 Mat4::FromEuler(const Vec3& angles, uint32_t order)
{
    Mat4 out;
    return FromEuler(out, angles, order);
}

Mat4 Mat4::MakeRotation(const Vec3& angles)
{
    return FromEuler(angles, 0);
}

// A point is scaled, then rotated, then moved: x = 1 with scale 2, no rotation and translation 10
// lands at 12, not 22.
Mat4 Mat4::FromTRS(const Vec3& translation, const Quat& rotation, const Vec3& scale)
{
    return Mat4(Mat3::FromQuat(rotation), translation).Scale(scale);
}

Vec4 operator*(const Vec4& v, const Mat4& m)
{
    Vec4 out;
    for (int c = 0; c < 4; ++c)
        out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + v.w * m.m[3][c];
    return out;
}

} // namespace Math
