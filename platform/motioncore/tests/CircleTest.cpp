/*
 * Drives the detector with synthetic accelerations whose turn rate and radius are known, and
 * compares the smoothed outputs with them. Turn plays the motion step by step, and the tests chain
 * its calls on one detector, so each start angle decides whether the direction continues or jumps.
 * With a smoothing of 12 per second, an old value shrinks by exp(-12), about 0.000006, in one
 * second.
 */
#include "MotionDetection/Circle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr float kPi = 3.14159265358979f;

// Feeds `seconds` of an acceleration turning at `turnsPerSecond` on a circle of `radius` in `plane`.
void Turn(MotionDetection::Detector::Circle& detector, float turnsPerSecond, float radius, float seconds,
          float dt, int plane = 0, float startAngle = 0.0f)
{
    // Rounded, because a quotient such as 2 / 0.02 may fall just below 100 and truncation would
    // lose a step.
    const int steps = static_cast<int>(std::lround(seconds / dt));
    // Counting from 1 gives the acceleration at the end of each step; the start angle itself is
    // never fed.
    for (int i = 1; i <= steps; ++i)
    {
        const float angle = startAngle + 2.0f * kPi * turnsPerSecond * dt * static_cast<float>(i);
        Math::Vec3 acceleration;
        acceleration[plane] = radius * std::cos(angle);
        acceleration[(plane + 1) % 3] = radius * std::sin(angle);
        // The axis outside the plane is not looked at.
        acceleration[(plane + 2) % 3] = 7.0f;
        detector.Update(dt, acceleration, plane);
    }
}

MotionDetection::Detector::Circle TriggerDetector()
{
    MotionDetection::Detector::Circle detector;
    detector.MinMagnitude = 0.0f;
    detector.Smoothing = 12.0f;
    return detector;
}

} // namespace

TEST(CircleDetector, TwoTurnsASecondGiveFourPiEitherWay)
{
    const struct
    {
        float turns;
        float dt;
        int plane;
    } cases[] = {{2.0f, 0.02f, 0},  {-2.0f, 0.02f, 0}, {2.0f, 0.005f, 0},
                 {-2.0f, 0.04f, 0}, {2.0f, 0.02f, 1},  {-2.0f, 0.02f, 2}};
    for (const auto& c : cases)
    {
        MotionDetection::Detector::Circle detector = TriggerDetector();
        Turn(detector, c.turns, 3.0f, 2.0f, c.dt, c.plane, 0.3f);
        // Two turns a second are 2 * 2 pi, about 12.57 radians per second. Even the 0.04 s step
        // turns only about 0.5 radians, far below the half turn where the direction becomes
        // ambiguous.
        const float expected = c.turns > 0 ? 4.0f * kPi : -4.0f * kPi;
        EXPECT_NEAR(detector.GetTurnRate(), expected, 0.01f * 4.0f * kPi)
            << "turns " << c.turns << " dt " << c.dt << " plane " << c.plane;
        EXPECT_NEAR(detector.GetRadius(), 3.0f, 0.01f);
    }
}

TEST(CircleDetector, FollowsAChangeWithinHalfASecond)
{
    MotionDetection::Detector::Circle detector = TriggerDetector();
    Turn(detector, 1.0f, 2.0f, 1.0f, 0.02f);
    EXPECT_NEAR(detector.GetTurnRate(), 2.0f * kPi, 0.05f);
    // One more step, from 1 turn to 1.02 turns, which is where the reversal below starts.
    Turn(detector, 1.0f, 2.0f, 0.02f, 0.02f);
    const float before = detector.GetTurnRate();
    // Reverse: the output passes through 0 and settles on the other side.
    Turn(detector, -1.0f, 2.0f, 0.06f, 0.02f, 0, 2.0f * kPi * 1.02f);
    // Three reversed steps leave exp(-0.72), about 0.49, of the old difference, so the rate is
    // just below 0, near -0.17.
    EXPECT_LT(detector.GetTurnRate(), before);
    EXPECT_GT(detector.GetTurnRate(), -2.0f * kPi);
    // The reversal ended at 1.02 - 0.06 = 0.96 turns, the same direction as -0.04, so this call
    // continues without a jump.
    Turn(detector, -1.0f, 2.0f, 0.5f, 0.02f, 0, 2.0f * kPi * -0.04f);
    EXPECT_NEAR(detector.GetTurnRate(), -2.0f * kPi, 0.02f * 2.0f * kPi);
}

TEST(CircleDetector, AStillOrMissingAccelerationDoesNotTurn)
{
    MotionDetection::Detector::Circle detector = TriggerDetector();
    for (int i = 0; i < 50; ++i)
        detector.Update(0.02f, Math::Vec3(0.0f, -9.8f, 1.0f), 0);
    EXPECT_FLOAT_EQ(detector.GetTurnRate(), 0.0f);
    // Only x and y count in plane 0, so z = 1 does not lengthen the 9.8.
    EXPECT_NEAR(detector.GetRadius(), 9.8f, 0.01f);

    Turn(detector, 2.0f, 3.0f, 1.0f, 0.02f);
    ASSERT_GT(detector.GetTurnRate(), 12.0f);
    // A zero (or too short) acceleration has no direction: the outputs fade out.
    detector.MinMagnitude = 0.5f;
    for (int i = 0; i < 50; ++i)
        detector.Update(0.02f, Math::Vec3(0.3f, 0.0f, 0.0f), 0);
    EXPECT_NEAR(detector.GetTurnRate(), 0.0f, 0.01f);
    EXPECT_NEAR(detector.GetRadius(), 0.0f, 0.01f);
}

TEST(CircleDetector, ResetForgetsAndStepsWithoutTimeChangeNothing)
{
    MotionDetection::Detector::Circle detector = TriggerDetector();
    Turn(detector, 2.0f, 3.0f, 1.0f, 0.02f);
    const float rate = detector.GetTurnRate();
    // NaN fails every comparison, so it needs its own case beside zero and negative steps. The
    // sample points half a turn away from the last direction and would change the rate if it were
    // used.
    for (float dt : {0.0f, -0.02f, NAN})
        detector.Update(dt, Math::Vec3(-3.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(detector.GetTurnRate(), rate);

    detector.Reset();
    EXPECT_EQ(detector.GetTurnRate(), 0.0f);
    EXPECT_EQ(detector.GetRadius(), 0.0f);
    // After a reset the first sample only sets the direction, so a half turn from before is no jump.
    detector.Update(0.02f, Math::Vec3(-3.0f, 0.0f, 0.0f), 0);
    // A direction kept over the reset would measure pi / 0.02, about 157 radians per second.
    EXPECT_EQ(detector.GetTurnRate(), 0.0f);
}
