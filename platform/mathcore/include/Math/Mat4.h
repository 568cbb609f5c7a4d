#pragma once

// 4×4 transform in row-vector convention: a point p goes to p × M, A × B applies A
// first. Stored row-major as m[4][4]; rows 0 to 2 are the frame's X, Y and Z axes
// (scaled by the frame's scale) and row 3 is the translation. The world is right-handed;
// views and projections are Direct3D's: left-handed view space looking along +z with x to
// the right, clip depth 0 to 1. Identity by default.

#include "Math/Mat3.h"
#include "Math/Quat.h"
#include "Math/Vec3.h"
#include "Math/Vec4.h"

#include <cstdint>

namespace Math
{

struct Mat4
{
    float m[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f},
                     {0.0f, 1.0f, 0.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}};

    constexpr Mat4() = default;
    constexpr Mat4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                   float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }
    // The rotation part from rotation, the translation row from position.
    Mat4(const Mat3& rotation, const Vec3& position);

    static const Mat4 Identity;

    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }

    // Row i (0 to 3) without its fourth element; row 3 is the position.
    Vec3 GetVector(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
    Vec4 GetVector4(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
    // Writes the first three elements of row i; its fourth is kept.
    void SetVector(int i, const Vec3& v);
    Vec3 GetPosition() const { return GetVector(3); }
    void SetPosition(const Vec3& position) { SetVector(3, position); }

    // The upper 3×3 block as it stands (scale included); Get3x3Mat is the same.
    Mat3 GetRotationMat() const;
    Mat3 Get3x3Mat() const { return GetRotationMat(); }
    // Replaces the upper 3×3 block; the translation row and the fourth column stay.
    void SetRotationMat(const Mat3& rotation);

    // Scales the axis rows 0, 1, 2 by s.x, s.y, s.z (a scale in the frame's own space,
    // applied before the rest); the translation stays. Returns *this.
    Mat4& Scale(const Vec3& s);
    Mat4& Scale(float s) { return Scale(Vec3(s, s, s)); }
    // Writes the shear elements: x leans with y by s.x (m[1][0]), y with z by s.y
    // (m[2][1]) and z with x by s.z (m[0][2]).
    void SetShear(const Vec3& s);

    Mat4 operator*(const Mat4& b) const;
    Mat4 Transposed() const;
    // General inverse; a singular matrix gives the identity.
    Mat4 Inversed() const;
    // Inverse of a rotation and translation (the 3×3 part must be orthonormal).
    Mat4 InversedRotTrans() const;

    // p × M with the translation row.
    Vec3 TransformPoint(const Vec3& p) const;
    // v × the 3×3 block, without translation.
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 RotateVector(const Vec3& v) const { return TransformVector(v); }

    static Mat4 GetScaleMat(const Vec3& s);

    // The view frame at eye whose Z axis looks at target, X = Z × up and Y = X × Z (all
    // unit); its translation is eye. The transpose of its rotation, with the translation row
    // (-X·eye, -Y·eye, -Z·eye), is the Direct3D view matrix, which shows X to the right and
    // Y up: an eye on +z looking down at the x-y plane with up +y sees +x on its right. The
    // frame is a reflection (X × Y = -Z), as it takes the right-handed world into the
    // left-handed view space. When target equals eye the frame looks along +z; an up parallel
    // to the view is replaced by another axis.
    static Mat4 MakeLookat(const Vec3& target, const Vec3& eye, const Vec3& up);
    // A frame with row lookAxis (V3_X, V3_Y or V3_Z) pointing from eye to target. V3_Z
    // gives the view frame above with the world Y axis as up. V3_X and V3_Y give rotations
    // (X × Y = Z) that place a model along the direction, their other rows kept as close as
    // can be to the world axes: the world Y axis is the up reference for a look axis X,
    // the world Z axis for a look axis Y.
    static Mat4 MakeLookat(const Vec3& target, const Vec3& eye, Vec3Axis lookAxis);
    // Direct3D left-handed perspective: vertical field of view in radians, aspect = width
    // / height; depth 0 at zNear and 1 at zFar.
    static Mat4 MakeProj(float fovY, float aspect, float zNear, float zFar);
    // Direct3D left-handed off-centre orthographic projection: x from left to right and
    // y from bottom to top map to -1 to 1, z from zNear to zFar to 0 to 1.
    static Mat4 MakeOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // Shoemake's Euler-angle matrix ("Euler Angle Conversion", Graphics Gems IV) with the
    // order code of Mat3::ToEuler, his elements stored as they are, so that ToEuler reads
    // the angles back; out becomes that rotation with no translation. Returns out. Being
    // his column-vector matrix, it turns row vectors by the opposite angles: (0, 0, a)
    // takes +x to (cos a, -sin a, 0) and -x towards +y.
    static Mat4& FromEuler(Mat4& out, const Vec3& angles, uint32_t order);
    static Mat4 FromEuler(const Vec3& angles, uint32_t order);
    // FromEuler with order 0 (static X, Y, Z).
    static Mat4 MakeRotation(const Vec3& angles);
    // Scale, then rotation (Mat3::FromQuat), then translation.
    static Mat4 FromTRS(const Vec3& translation, const Quat& rotation, const Vec3& scale);
};

inline constexpr Mat4 Mat4::Identity{};

// Row vector times matrix, all four components.
Vec4 operator*(const Vec4& v, const Mat4& m);

static_assert(sizeof(Mat4) == 64, "Mat4 is sixteen floats");

} // namespace Math
