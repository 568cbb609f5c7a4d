/*
 * Checks quaternions against relations that need no recorded data: agreement with the Euler
 * matrices, the round trip through a matrix, and interpolation between turns about one shared
 * axis, where the expected angle is plain arithmetic. Angles are in radians. Most quaternions are
 * compared through SameRotation, because q and -q describe the same turn, and matrices and vectors
 * through the tolerant Near.
 */
#include "MathTestHelpers.h"

#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Quat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace Math;
using MathTest::Near;
using MathTest::Pi;
using MathTest::SameRotation;

TEST(Quat, AxisAngleMatchesTheEulerConvention)
{
    // The third axis has length 3, so a pass also shows that only the axis's direction counts, not
    // its length.
    const struct
    {
        Vec3 axis, angles;
    } cases[] = {{{1, 0, 0}, {0.7f, 0, 0}}, {{0, 1, 0}, {0, 0.7f, 0}}, {{0, 0, 3}, {0, 0, 0.7f}}};
    for (const auto& c : cases)
        EXPECT_TRUE(Near(Mat4::FromEuler(c.angles, 0).GetRotationMat(),
                         Mat3::FromQuat(Quat::FromAxisAngle(c.axis, 0.7f))));
    // A quaternion stores the sine and cosine of half the angle: 0.7 / 2 = 0.35.
    EXPECT_TRUE(
        SameRotation(Quat(0, 0, std::sin(0.35f), std::cos(0.35f)), Quat::FromAxisAngle(Vec3::Forward, 0.7f)));
}

TEST(Quat, ShortAxisGivesIdentity)
{
    EXPECT_EQ(Quat::Identity, Quat::FromAxisAngle(Vec3(0, FLT_EPSILON * 0.5f, 0), 1.0f));
    EXPECT_EQ(Quat::Identity, Quat::FromAxisAngle(Vec3::Zero, 1.0f));
}

TEST(Quat, TurningByTheCrossOfTargetAndDirectionBringsTheDirectionToTheTarget)
{
    // Row vectors: a × R(b × a, asin |b × a|) = b for unit a and b less than a quarter turn apart.
    const Vec3 a = Vec3(1, 0.2f, 0).Normalized();
    const Vec3 b = Vec3(0.5f, 1, 0.3f).Normalized();
    // The order matters: a.Cross(b) would flip the axis and turn a away from b.
    const Vec3 w = b.Cross(a);
    const Mat3 r = Mat3::FromQuat(Quat::FromAxisAngle(w, std::asin(w.Length())));
    // asin cannot tell an angle from its supplement, so the pair must be less than a quarter turn
    // apart; here it is about 54 degrees.
    ASSERT_GT(a.Dot(b), 0.0f);
    EXPECT_TRUE(Near(b, a * r));
}

TEST(Quat, MatrixRoundTrips)
{
    // Includes half turns, where the matrix trace is -1 and each diagonal branch is taken.
    const struct
    {
        Vec3 axis;
        float angle;
    } cases[] = {{{1, 0, 0}, 0.0f}, {{1, 2, 3}, 0.8f}, {{-1, 0.5f, 2}, 2.9f}, {{1, 0, 0}, Pi},
                 {{0, 1, 0}, Pi},   {{0, 0, 1}, Pi},   {{1, 1, 0}, 3.1f},     {{0.2f, -1, 0.1f}, -2.5f}};
    for (const auto& c : cases)
    {
        const Quat q = Quat::FromAxisAngle(c.axis, c.angle);
        const Mat3 m = Mat3::FromQuat(q);
        EXPECT_TRUE(SameRotation(q, Quat::FromMat3(m))) << c.angle;
        // A pure rotation times its transpose is the identity; scale or skew would show up here.
        EXPECT_TRUE(Near(Mat3::Identity, m * m.Transposed()));
    }
}

TEST(Quat, FromQuatNormalizesFirst)
{
    const Quat q = Quat::FromAxisAngle(Vec3(1, 2, 3), 0.8f);
    EXPECT_TRUE(Near(Mat3::FromQuat(q), Mat3::FromQuat(Quat(q.x * 3, q.y * 3, q.z * 3, q.w * 3))));
    // A quaternion of length 0 cannot be normalized and must give the identity, not NaN.
    EXPECT_TRUE(Near(Mat3::Identity, Mat3::FromQuat(Quat(0, 0, 0, 0))));
}

TEST(Quat, SlerpEndsAndMiddle)
{
    const Quat a = Quat::FromAxisAngle(Vec3::Forward, 0.2f);
    const Quat b = Quat::FromAxisAngle(Vec3::Forward, 1.4f);
    EXPECT_TRUE(SameRotation(a, Quat::Slerp(a, b, 0.0f)));
    EXPECT_TRUE(SameRotation(b, Quat::Slerp(a, b, 1.0f)));
    // A quarter of the way in angle: 0.2 + 0.25 * (1.4 - 0.2) = 0.5.
    EXPECT_TRUE(SameRotation(Quat::FromAxisAngle(Vec3::Forward, 0.5f), Quat::Slerp(a, b, 0.25f)));
    // Constant angular speed: the result stays unit length.
    const Quat mid = Quat::Slerp(a, b, 0.5f);
    EXPECT_NEAR(1.0f, mid.Dot(mid), 1e-6f);
}

TEST(Quat, SlerpTakesTheShorterArc)
{
    const Quat a = Quat::FromAxisAngle(Vec3::Up, 0.3f);
    const Quat b = -Quat::FromAxisAngle(Vec3::Up, 0.9f); // same rotation, other hemisphere
    // Without choosing the nearer sign of b, the middle would land half a turn off, at 0.6 - pi.
    EXPECT_TRUE(SameRotation(Quat::FromAxisAngle(Vec3::Up, 0.6f), Quat::Slerp(a, b, 0.5f)));
    // Equal ends have no angle between them, where a division by its sine would fail.
    EXPECT_TRUE(SameRotation(a, Quat::Slerp(a, a, 0.7f)));
}
