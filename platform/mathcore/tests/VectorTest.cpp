/*
 * Pins down the conventions of the vector and line types that callers depend on: the zero fourth
 * word of Vec3, the axis directions, the sense of rotation, and the results for zero-length input.
 * Exact comparisons are used where the result must be exact, and tolerant ones where rounding may
 * enter.
 */
#include "MathTestHelpers.h"

#include "Math/Line.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Math/Vec4.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Math;

TEST(Vec3, IsStoredInFourWordsWithZeroPadding)
{
    static_assert(sizeof(Vec3) == 16);
    // Properties compare vectors by their 16 bytes, so the padding must never differ.
    const Vec3 made = (Vec3(1, 2, 3) + Vec3(4, 5, 6)).Cross(Vec3(0, 0, 1)).Normalized() * 2.0f;
    // The sum (5, 7, 9) crossed with z is (7, -5, 0); the padding must survive all four
    // operations.
    EXPECT_EQ(0.0f, made.w);
    const Vec3 same(made.x, made.y, made.z);
    EXPECT_EQ(0, std::memcmp(&made, &same, sizeof(Vec3)));
}

TEST(Vec3, EmptyBoxCornersAreTheExtremeVectors)
{
    EXPECT_EQ(Vec3(FLT_MAX, FLT_MAX, FLT_MAX), Vec3::Max);
    // Min is the most negative float, not the tiny positive FLT_MIN, so any finite point can
    // replace it when a box grows.
    EXPECT_EQ(Vec3(-FLT_MAX, -FLT_MAX, -FLT_MAX), Vec3::Min);
    EXPECT_EQ(Vec2(FLT_MAX, FLT_MAX), Vec2::Max);
    EXPECT_EQ(Vec2(-FLT_MAX, -FLT_MAX), Vec2::Min);
}

TEST(Vec3, NamedAxesAndDistances)
{
    EXPECT_EQ(Vec3(0, 1, 0), Vec3::Up);
    EXPECT_EQ(Vec3(0, 0, 1), Vec3::Forward);
    EXPECT_EQ(Vec3::Forward, Vec3(1, 0, 0).Cross(Vec3::Up));
    EXPECT_FLOAT_EQ(5.0f, Vec3::Dist(Vec3(1, 1, 1), Vec3(4, 5, 1)));
    // The sum of the absolute differences: 3 + 4 + 0 = 7.
    EXPECT_FLOAT_EQ(7.0f, Vec3::ManathanDist(Vec3(1, 1, 1), Vec3(4, -3, 1)));
    // The height of 100 is left out: sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(5.0f, Vec3(3, 100, 4).LengthXZ());
}

TEST(Vec2, NormalizingZeroLeavesZero)
{
    Vec2 v;
    // The old length, 0, is returned and no division by it may reach the vector.
    EXPECT_EQ(0.0f, v.Normalize());
    EXPECT_EQ(Vec2::Zero, v);
    EXPECT_EQ(Vec2::Zero, Vec2::Zero.Normalized());
    EXPECT_EQ(Vec3::Zero, Vec3::Zero.Normalized());
    EXPECT_EQ(Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1).Normalized3());
}

TEST(Vec2, NormalizeReturnsOldLength)
{
    Vec2 v(3, 4);
    EXPECT_FLOAT_EQ(5.0f, v.Normalize());
    EXPECT_FLOAT_EQ(0.6f, v.x);
    EXPECT_FLOAT_EQ(0.8f, v.y);
}

TEST(Vec2, RotatedPI2TurnsCounterClockwise)
{
    EXPECT_EQ(Vec2(0, 1), Vec2(1, 0).RotatedPI2());
    EXPECT_EQ(Vec2(-1, 0), Vec2(0, 1).RotatedPI2());
    // (2, 1) turns to (-1, 2), and the cross product 2 * 2 + 1 * 1 = 5 is positive for a
    // counter-clockwise turn.
    EXPECT_GT(Vec2(2, 1).Cross(Vec2(2, 1).RotatedPI2()), 0.0f);
}

TEST(Vec4, ToVec3DropsWAndNormalized3KeepsIt)
{
    // There is no division by w, which would give (1, 2, 3).
    EXPECT_EQ(Vec3(2, 4, 6), Vec4(2, 4, 6, 2).ToVec3());
    EXPECT_TRUE(MathTest::Near(Vec4(0.6f, 0, 0.8f, 7), Vec4(3, 0, 4, 7).Normalized3()));
    EXPECT_EQ(Vec4(1, 2, 3, 1), Vec4(Vec3(1, 2, 3)));
}

TEST(Line, ClosestPointIsTheFootOfThePerpendicularForAnyDirectionLength)
{
    const Line line(Vec3(1, 2, 0), Vec3(0, -4, 0));
    // The direction has length 4, so the projection must be divided by 16: -20 / 16 = -1.25
    // directions from the origin, which is y = 7. The negative factor shows that the line runs
    // both ways.
    EXPECT_TRUE(MathTest::Near(Vec3(1, 7, 0), line.GetClosestPoint(Vec3(5, 7, 3))));
    EXPECT_TRUE(MathTest::Near(Vec3(1, -3, 0), line.GetClosestPoint(Vec3(-2, -3, 0))));
    const Line slanted(Vec3(0, 0, 0), Vec3(1, 1, 0));
    EXPECT_TRUE(MathTest::Near(Vec3(1, 1, 0), slanted.GetClosestPoint(Vec3(2, 0, 0))));
}

TEST(Line, ZeroDirectionGivesTheOrigin)
{
    // With a squared length of 0 the projection would be 0 / 0.
    const Line point(Vec3(3, -1, 2), Vec3::Zero);
    EXPECT_EQ(Vec3(3, -1, 2), point.GetClosestPoint(Vec3(10, 10, 10)));
}
