/*
 * Checks the angle helpers by themselves, with no level or physics: the heading of a vector, an
 * upright frame built from an up vector, the wrap into one turn, and a spring that swings an angle
 * toward a target. The expected values are worked out by hand from the formulas. The spring
 * changes the angle, speed and acceleration passed to it, so a caller has to keep the angle and
 * speed from one step to the next.
 */
#include "Vorn/FacingAngles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

constexpr float AnglesPi = 3.14159265358979f;

// Forward is +z and +x is a quarter turn to the positive side, so x = 1, z = 1 gives pi / 4
// whatever y is.
TEST(FacingAngles, HeadingIsTheTurnAboutTheVerticalFromForward)
{
    struct Row
    {
        Math::Vec3 Vector;
        float Expected;
    };
    const Row rows[] = {
        {{0.0f, 0.0f, 1.0f}, 0.0f},
        {{1.0f, 0.0f, 0.0f}, 0.5f * AnglesPi},
        {{-1.0f, 5.0f, 0.0f}, -0.5f * AnglesPi},
        {{0.0f, 0.0f, -1.0f}, AnglesPi},
        // The height plays no part.
        {{1.0f, -3.0f, 1.0f}, 0.25f * AnglesPi},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Expected);
        EXPECT_NEAR(Vorn::HeadingAngle(row.Vector), row.Expected, 1e-6f);
    }
}

TEST(FacingAngles, TheUprightFrameHasTheUpAsItsSecondRowAndForwardAsItsThird)
{
    const Math::Mat4 frame = Vorn::MatrixFromUp({0.0f, 2.0f, 0.0f}, {1.0f, 2.0f, 3.0f});
    const Math::Vec3 x = frame.GetVector(0);
    EXPECT_FLOAT_EQ(x.x, 1.0f) << "up x forward, normalised";
    EXPECT_FLOAT_EQ(x.y, 0.0f);
    EXPECT_FLOAT_EQ(frame.GetVector(1).y, 2.0f) << "the up as given";
    EXPECT_FLOAT_EQ(frame.GetVector(2).z, 1.0f);
    EXPECT_FLOAT_EQ(frame.GetPosition().z, 3.0f);

    // (1, 1, 0) x (0, 0, 1) = (1, -1, 0), which has length sqrt(2). Normalised, its parts are
    // sqrt(0.5) and -sqrt(0.5).
    const Math::Mat4 tilted = Vorn::MatrixFromUp({1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(tilted.GetVector(0).Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(tilted.GetVector(0).x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(tilted.GetVector(0).y, -std::sqrt(0.5f), 1e-6f);
}

// The range includes -pi but not pi: pi comes back as -pi, while -pi stays. No number of turns
// brings an infinity into the range, so it is returned unchanged.
TEST(FacingAngles, TheInPlaceWrapKeepsOneTurnAndLeavesNonFiniteAnglesAlone)
{
    struct Row
    {
        float Angle;
        float Expected;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        {0.5f, 0.5f},
        {AnglesPi, AnglesPi - 6.2831855f},
        {-AnglesPi, -AnglesPi},
        {1.5f * AnglesPi, -0.5f * AnglesPi},
        {-2.5f * AnglesPi, -0.5f * AnglesPi},
        {infinity, infinity},
        {-infinity, -infinity},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Angle);
        float angle = row.Angle;
        Vorn::WrapAngleInPlace(angle);
        // Infinity minus infinity is NaN, which would fail any nearness check, so infinities are
        // compared for equality.
        if (std::isfinite(row.Expected))
            EXPECT_NEAR(angle, row.Expected, 4e-6f);
        else
            EXPECT_EQ(angle, row.Expected);
    }
    float nan = std::numeric_limits<float>::quiet_NaN();
    Vorn::WrapAngleInPlace(nan);
    EXPECT_TRUE(std::isnan(nan));
}

TEST(FacingAngles, TheSpringStepsTowardItsTargetAndLandsOnItWhenItWouldPassIt)
{
    struct Row
    {
        const char* Case;
        float Angle, Target, Speed, Dt;
        float ExpectedAngle, ExpectedSpeed, ExpectedAcceleration;
    };
    // The damped row has a = 1 x 250 - 2 x 15 = 220. Landing on the target sets the speed to 0 but
    // still reports the acceleration of that step, 3 x 250 = 750.
    const Row rows[] = {
        // a = -1 x 250 - 0 x 15; v = (0 - 250 x 0.02) x 0.9999; the step is v x 0.02.
        {"one step", 1.0f, 0.0f, 0.0f, 0.02f, 1.0f - 4.9995f * 0.02f, -4.9995f, -250.0f},
        {"damped", 0.0f, 1.0f, 2.0f, 0.01f, 0.0f + (2.0f + 220.0f * 0.01f) * 0.9999f * 0.01f,
         (2.0f + 220.0f * 0.01f) * 0.9999f, 250.0f - 30.0f},
        {"a large step lands on the target", 0.0f, 3.0f, 0.0f, 1.0f, 3.0f, 0.0f, 750.0f},
        {"at the target it stays", 0.5f, 0.5f, 0.0f, 0.02f, 0.5f, 0.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Case);
        float angle = row.Angle;
        float speed = row.Speed;
        float acceleration = 0.0f;
        Vorn::SpringToAngle(angle, row.Target, speed, acceleration, row.Dt, 250.0f, 15.0f, 314.15927f);
        EXPECT_NEAR(angle, row.ExpectedAngle, 1e-5f);
        EXPECT_NEAR(speed, row.ExpectedSpeed, 1e-4f);
        EXPECT_NEAR(acceleration, row.ExpectedAcceleration, 1e-3f);
    }
}

TEST(FacingAngles, TheSpringKeepsItsSpeedAndWrapsAnAnglePastTheTurn)
{
    // The target across the wrap pulls the short way, downwards through -pi.
    float angle = -3.0f;
    float speed = -100.0f;
    float acceleration = 0.0f;
    // Damping takes about 15 x 100 x 0.01 = 15 off the speed, which leaves it well past the limit
    // of 50. The step is therefore -50 x 0.01 = -0.5.
    Vorn::SpringToAngle(angle, 3.0f, speed, acceleration, 0.01f, 250.0f, 15.0f, 50.0f);
    EXPECT_FLOAT_EQ(speed, -50.0f) << "held at the largest speed";
    EXPECT_NEAR(angle, -3.5f + 2.0f * AnglesPi, 1e-5f) << "-3.5 wraps to the positive side";

    // Ending above pi wraps to the negative side.
    angle = 3.1f;
    speed = 10.0f;
    // With no stiffness and no damping, just the 0.9999 decay touches the speed: 3.1 + 0.09999 is
    // past pi and comes back as about -3.083.
    Vorn::SpringToAngle(angle, -3.1f, speed, acceleration, 0.01f, 0.0f, 0.0f, 314.15927f);
    EXPECT_LT(angle, 0.0f);
    EXPECT_NEAR(angle, 3.1f + 10.0f * 0.9999f * 0.01f - 2.0f * AnglesPi, 1e-5f);
}

} // namespace
