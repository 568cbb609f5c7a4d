#include "Vorn/Angles.h"
#include "Vorn/RigidBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

constexpr float Pi = 3.14159265358979f;

// How far apart two angles are as turns, whatever whole turns lie between them.
float Gap(float a, float b)
{
    return static_cast<float>(std::fabs(std::remainder(static_cast<double>(a) - b, 2.0 * M_PI)));
}

TEST(Angles, WrapAngleBringsEveryFiniteAngleIntoOneTurn)
{
    struct Row
    {
        float Angle;
        float Expected;
    };
    const Row rows[] = {
        {1.5f * Pi, -0.5f * Pi},
        {-1.5f * Pi, 0.5f * Pi},
        {7.0f * Pi, -Pi},
        {0.5f, 0.5f},
        {Pi, -Pi},
        {-Pi, -Pi},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Angle);
        const float wrapped = Vorn::WrapAngle(row.Angle);
        EXPECT_GE(wrapped, -Pi);
        EXPECT_LT(wrapped, Pi);
        // 7 pi lands a rounding step from -pi, on either side of it.
        EXPECT_LT(Gap(wrapped, row.Expected), 4e-6f);
    }
    // Angles the loops handle keep exactly the loops' result.
    EXPECT_EQ(Vorn::WrapAngle(0.5f), 0.5f);
    EXPECT_EQ(Vorn::WrapAngle(Pi), Pi - 6.2831855f);
}

TEST(Angles, HugeAnglesEndInRangeAndNonFiniteAnglesComeBack)
{
    for (float angle : {1e10f, -1e10f, 3e38f, 134217728.0f * 6.2831855f})
    {
        SCOPED_TRACE(angle);
        const float wrapped = Vorn::WrapAngle(angle);
        EXPECT_GE(wrapped, -Pi);
        EXPECT_LT(wrapped, Pi);
    }
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Vorn::WrapAngle(infinity), infinity);
    EXPECT_EQ(Vorn::WrapAngle(-infinity), -infinity);
    EXPECT_TRUE(std::isnan(Vorn::WrapAngle(std::nanf(""))));
}

TEST(Angles, DifferenceTakesTheShorterTurn)
{
    EXPECT_NEAR(Vorn::AngleDifference(-3.0f, 3.0f), -6.0f + 2.0f * Pi, 1e-6f);
    EXPECT_NEAR(Vorn::AngleDifference(1.0f, 0.5f), 0.5f, 1e-7f);
}

// A row-vector frame turned by the angle: x goes to (cos a, sin a).
Math::Mat4 Turned(float angle)
{
    Math::Mat4 m;
    m.SetVector(0, Math::Vec3(std::cos(angle), std::sin(angle), 0));
    m.SetVector(1, Math::Vec3(-std::sin(angle), std::cos(angle), 0));
    return m;
}

TEST(Angles, PlanarAngleOfATurnAndOfItsFlippedPiece)
{
    for (float angle : {0.0f, 0.7f, -2.0f})
    {
        SCOPED_TRACE(angle);
        Math::Mat4 residual;
        const float a = Vorn::RigidBody::ExtractPlanarAngle(Turned(angle), &residual);
        // The body takes -a: the turn of the frame's x axis.
        EXPECT_NEAR(-a, angle, 1e-5f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(residual(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
        // A piece flipped over (half a turn about y, its z axis below the plane) reports the turn its
        // drawn x axis shows.
        Math::Mat4 flipped = Turned(angle);
        for (int row = 0; row < 3; ++row)
        {
            flipped(row, 0) = -flipped(row, 0);
            flipped(row, 2) = -flipped(row, 2);
        }
        const float shown = std::atan2(flipped(0, 1), flipped(0, 0));
        EXPECT_LT(Gap(-Vorn::RigidBody::ExtractPlanarAngle(flipped, nullptr), shown), 1e-5f);
    }
}

} // namespace
