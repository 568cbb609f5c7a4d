#pragma once

// 3×3 rotation or basis matrix in row-vector convention (v' = v × M, A × B applies A
// first). Its rows are the frame's axes; each row is padded to four floats, so the
// matrix is twelve floats (48 bytes). Identity by default.

#include "Math/Quat.h"
#include "Math/Vec3.h"

#include <cstdint>

namespace Math
{

struct Mat3
{
    float m[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};

    constexpr Mat3() = default;

    static const Mat3 Identity;

    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }

    // Sets the nine elements row by row.
    void Set(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
             float m22);
    // Writes the nine elements row by row: m00, m01, m02, m10, ..., m22.
    void Get(float out[9]) const;

    // Row i (0 to 2): the frame's X, Y or Z axis.
    Vec3 GetVector(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
    void SetVector(int i, const Vec3& v);

    Mat3 operator*(const Mat3& b) const;
    Mat3 Transposed() const;
    // Gram-Schmidt on the rows: X normalised, Y made perpendicular to X, Z = X × Y.
    Mat3 Orthonormalized() const;

    // Rotation matrix of a quaternion (normalised first; a zero quaternion gives the identity).
    static Mat3 FromQuat(const Quat& q);
    // Shoemake's Euler-angle extraction ("Euler Angle Conversion", Graphics Gems IV) with
    // his order code: bit 0 frame (1 rotating), bit 1 repetition, bit 2 odd parity, bits 3-4
    // first axis. Reads the elements in Get order. Returns out.
    static Vec3& ToEuler(Vec3& out, const Mat3& rotation, uint32_t order);
};

inline constexpr Mat3 Mat3::Identity{};

// Row vector times matrix.
Vec3 operator*(const Vec3& v, const Mat3& m);

static_assert(sizeof(Mat3) == 48, "Mat3 is twelve floats");

} // namespace Math
