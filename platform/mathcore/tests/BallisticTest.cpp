/*
 * Checks the ballistic solvers against the flight equation and their edge cases. One solver keeps
 * the launch speed and looks for directions, the other keeps the direction and looks for the
 * speed. The first is verified by flying both of its answers to the target's x and comparing
 * heights, so the expected values do not depend on the solver's own formula. Failure cases also
 * check that outputs keep their earlier values.
 */
#include "Math/Ballistic.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Math;

namespace
{

// The height of the flight of `launch` under `gravity` (downward) where it reaches x.
float HeightAt(const Vec2& launch, float gravity, float x)
{
    // Needs a launch with a horizontal part; a negative x works when launch.x is negative too, as
    // the time is then positive.
    const float t = x / launch.x;
    return launch.y * t - 0.5f * gravity * t * t;
}

struct Reach
{
    const char* Name;
    Vec2 Velocity;
    float Gravity;
    Vec2 Offset;
};

} // namespace

TEST(BallisticTest, BothSolutionsKeepTheSpeedAndPassThroughTheTarget)
{
    // Every offset has a non-zero x, which HeightAt and the slope comparison below depend on. The
    // velocity matters only through its length: the second case throws right at a target on the
    // left.
    const Reach cases[] = {
        {"forward and up", Vec2(20, 5), 9.81f, Vec2(20, 3)},
        {"backward and down", Vec2(15, 0), 9.81f, Vec2(-12, -4)},
        {"upward gravity", Vec2(0, 18), -9.81f, Vec2(10, -2)},
        {"strong gravity", Vec2(30, 30), 50.0f, Vec2(8, 1)},
    };
    for (const Reach& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Vec2 first;
        Vec2 second;
        ASSERT_TRUE(Ballistic::AdjustDirection(c.Velocity, c.Gravity, c.Offset, first, second));
        for (const Vec2& s : {first, second})
        {
            EXPECT_NEAR(s.Length(), c.Velocity.Length(), 1e-3f);
            EXPECT_NEAR(HeightAt(s, c.Gravity, c.Offset.x), c.Offset.y, 1e-3f);
        }
        // The first solution is the flatter one (the steeper flies the higher arc).
        EXPECT_LE(std::fabs(first.y / first.x), std::fabs(second.y / second.x) + 1e-6f);
    }
}

TEST(BallisticTest, SpecialCasesOfDirection)
{
    Vec2 first(7, 7);
    Vec2 second(7, 7);
    // On level ground speed 5 carries at most 25 / 9.81, about 2.5 units, far short of 100.
    EXPECT_FALSE(Ballistic::AdjustDirection(Vec2(3, 4), 9.81f, Vec2(100, 0), first, second))
        << "out of reach at speed 5";
    EXPECT_EQ(first, Vec2(7, 7)) << "untouched on failure";
    EXPECT_FALSE(Ballistic::AdjustDirection(Vec2(0.00005f, 0), 9.81f, Vec2(1, 0), first, second));

    // An offset this small counts as none, so both solutions are the given velocity rather than a
    // failure.
    ASSERT_TRUE(Ballistic::AdjustDirection(Vec2(3, 4), 9.81f, Vec2(0.00001f, 0), first, second));
    EXPECT_EQ(first, Vec2(3, 4)) << "no offset keeps the velocity";
    EXPECT_EQ(second, Vec2(3, 4));

    // Without gravity the path is a straight line, so there is one answer, returned twice: speed 5
    // turned to point down.
    ASSERT_TRUE(Ballistic::AdjustDirection(Vec2(3, 4), 0.0f, Vec2(0, -2), first, second));
    EXPECT_NEAR(first.x, 0.0f, 1e-6f) << "no gravity: straight at the point";
    EXPECT_NEAR(first.y, -5.0f, 1e-6f);
    EXPECT_EQ(first, second);

    // Straight above at x = 0: the flat solution is straight up, reaching the height needs speed.
    ASSERT_TRUE(Ballistic::AdjustDirection(Vec2(10, 0), 9.81f, Vec2(0, 3), first, second));
    // Speed 10 can rise 100 / 19.62, about 5.1 units, so a height of 3 is within reach.
    EXPECT_NEAR(first.x, 0.0f, 1e-4f);
    EXPECT_NEAR(first.y, 10.0f, 1e-4f);
    EXPECT_FALSE(Ballistic::AdjustDirection(Vec2(5, 0), 9.81f, Vec2(0, 3), first, second))
        << "5 units/s rise only 1.27 units";
}

TEST(BallisticTest, TheDistanceFactorIsRelativeToTheSolution)
{
    EXPECT_FLOAT_EQ(Ballistic::GetVelocityDistFactor(Vec2(3, 4), Vec2(3, 4)), 0.0f);
    // The difference (3, -4) has length 5 and is divided by the length of the second argument, 4;
    // dividing by the first would give 5 / 3.
    EXPECT_FLOAT_EQ(Ballistic::GetVelocityDistFactor(Vec2(3, 0), Vec2(0, 4)), 5.0f / 4.0f);
    EXPECT_FLOAT_EQ(Ballistic::GetVelocityDistFactor(Vec2(1, 0), Vec2(0, 0)), 1.0f / 0.001f)
        << "a zero solution divides by 0.001";
}

TEST(BallisticTest, AdjustLengthKeepsTheDirectionAndGivesTheFlightTime)
{
    Vec2 result;
    // A negative start value shows that the time was really written.
    float time = -1.0f;
    ASSERT_TRUE(Ballistic::AdjustLength(Vec2(1, 1), 10.0f, Vec2(10, 0), result, time));
    // 45 degrees over 10 units at g 10: speed 10, 1.414 s.
    EXPECT_NEAR(result.x, 10.0f / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(result.y, result.x, 1e-6f);
    EXPECT_NEAR(time, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(HeightAt(result, 10.0f, 10.0f), 0.0f, 1e-4f);

    // Values no solution here would produce, so that the checks after the four failing calls
    // notice a write by any of them.
    const Vec2 untouched(9, 9);
    result = untouched;
    time = 5.0f;
    EXPECT_FALSE(Ballistic::AdjustLength(Vec2(-1, 1), 10.0f, Vec2(10, 0), result, time)) << "facing away";
    EXPECT_FALSE(Ballistic::AdjustLength(Vec2(1, 0), 10.0f, Vec2(10, 2), result, time))
        << "a flat throw never climbs";
    EXPECT_FALSE(Ballistic::AdjustLength(Vec2(0, 0), 10.0f, Vec2(10, 0), result, time));
    // The squared speed needed is proportional to gravity, so without gravity it comes out as 0,
    // which is refused.
    EXPECT_FALSE(Ballistic::AdjustLength(Vec2(1, 1), 0.0f, Vec2(10, 0), result, time)) << "S² of 0";
    EXPECT_EQ(result, untouched);
    EXPECT_FLOAT_EQ(time, 5.0f);
}
