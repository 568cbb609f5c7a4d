/*
 * Gives the tests comparisons that return an AssertionResult, so a failed EXPECT_TRUE prints the
 * differing values. The Near overloads apply one absolute tolerance per component and build on
 * each other: Vec4 uses the Vec3 form and Mat3 goes through Mat4. SameRotation compares
 * quaternions by their dot product instead.
 */
#pragma once

// Tolerant comparisons shared by the maths tests.

#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Quat.h"
#include "Math/Vec3.h"
#include "Math/Vec4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace MathTest
{

constexpr float Pi = 3.14159265358979f;

inline ::testing::AssertionResult Near(const Math::Vec3& a, const Math::Vec3& b, float eps = 1e-5f)
{
    // The bound is inclusive, so eps = 0 asks for equal values. A NaN fails because its comparison
    // is false.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult Near(const Math::Vec4& a, const Math::Vec4& b, float eps = 1e-5f)
{
    if (Near(a.ToVec3(), b.ToVec3(), eps) && std::fabs(a.w - b.w) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}

inline ::testing::AssertionResult Near(const Math::Mat4& a, const Math::Mat4& b, float eps = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(a(r, c) - b(r, c)) <= eps))
                return ::testing::AssertionFailure()
                       << "element (" << r << ", " << c << "): " << a(r, c) << " vs " << b(r, c);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(const Math::Mat3& a, const Math::Mat3& b, float eps = 1e-5f)
{
    // Both sides are widened with the same zero position, so only the nine rotation elements can
    // differ.
    return Near(Math::Mat4(a, Math::Vec3::Zero), Math::Mat4(b, Math::Vec3::Zero), eps);
}

// Quaternions q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const Math::Quat& a, const Math::Quat& b, float eps = 1e-5f)
{
    // Both quaternions must have unit length. The dot product is the cosine of half the angle
    // between the rotations, so an eps of 1e-5 still accepts about 0.009 radians.
    if (std::fabs(std::fabs(a.Dot(b)) - 1.0f) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}

} // namespace MathTest
