// The tilt a cursor's drag makes: gravity at rest, the drag's direction kept at gravity's length, the last
// tilt while the drag has no direction, and the stick as a quarter screen per unit.
#include "Vorn/CursorTilt.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CursorTiltTests
{

using Vorn::CursorTilt;

constexpr float Tolerance = 1e-4f;

void ExpectTilt(const Math::Vec4& tilt, float x, float y)
{
    EXPECT_NEAR(tilt.x, x, Tolerance);
    EXPECT_NEAR(tilt.y, y, Tolerance);
    EXPECT_EQ(tilt.z, 0.0f);
    EXPECT_EQ(tilt.w, 1.0f);
}

TEST(CursorTiltTest, ADragFromThePressPointTiltsByItsDirectionAtGravitysLength)
{
    const float g = CursorTilt::Gravity;
    const float half = g / std::sqrt(2.0f);
    const Math::Vec2 press(0.5f, 0.5f);
    const struct
    {
        Math::Vec2 Pointer;
        Math::Vec2 Stick;
        float X, Y;
    } rows[] = {
        {{0.5f, 0.5f}, {0.0f, 0.0f}, 0.0f, g},      // held still
        {{0.75f, 0.5f}, {0.0f, 0.0f}, half, half},  // a quarter screen right: 45 degrees
        {{0.25f, 0.5f}, {0.0f, 0.0f}, -half, half}, // and left
        {{0.5f, 0.25f}, {0.0f, 0.0f}, 0.0f, g},     // up: still straight, longer before scaling
        {{0.5f, 1.0f}, {0.0f, 0.0f}, 0.0f, -g},     // half a screen down turns it over
        {{0.5f, 0.5f}, {1.0f, 0.0f}, half, half},   // the stick's full right is a quarter screen
        {{0.5f, 0.5f}, {0.0f, -1.0f}, 0.0f, g},     // the stick's up points up
        {{0.25f, 0.5f}, {1.0f, 0.0f}, 0.0f, g},     // drag and stick add up
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.Pointer.x << "," << row.Pointer.y << " stick " << row.Stick.x
                                        << "," << row.Stick.y);
        CursorTilt tilt;
        tilt.Update(true, press, Math::Vec2(0.0f, 0.0f));
        ExpectTilt(tilt.Update(true, row.Pointer, row.Stick), row.X, row.Y);
    }
}

TEST(CursorTiltTest, AtRestGravityPointsDownAndTheNextPressStartsAfresh)
{
    CursorTilt tilt;
    ExpectTilt(tilt.Update(false, Math::Vec2(0.9f, 0.1f), Math::Vec2(1.0f, 1.0f)), 0.0f, CursorTilt::Gravity);
    tilt.Update(true, Math::Vec2(0.2f, 0.2f), Math::Vec2(0.0f, 0.0f));
    tilt.Update(true, Math::Vec2(0.45f, 0.2f), Math::Vec2(0.0f, 0.0f));
    ExpectTilt(tilt.Update(false, Math::Vec2(0.45f, 0.2f), Math::Vec2(0.0f, 0.0f)), 0.0f,
               CursorTilt::Gravity);
    // The press point is where the button went down this time.
    ExpectTilt(tilt.Update(true, Math::Vec2(0.7f, 0.7f), Math::Vec2(0.0f, 0.0f)), 0.0f, CursorTilt::Gravity);
}

TEST(CursorTiltTest, ADragWithoutDirectionKeepsTheLastTilt)
{
    CursorTilt tilt;
    tilt.Update(true, Math::Vec2(0.5f, 0.5f), Math::Vec2(0.0f, 0.0f));
    const Math::Vec4 right = tilt.Update(true, Math::Vec2(0.75f, 0.5f), Math::Vec2(0.0f, 0.0f));
    // 1 + 4 dy = 0 and dx = 0: v is the zero vector.
    const Math::Vec4 kept = tilt.Update(true, Math::Vec2(0.5f, 0.75f), Math::Vec2(0.0f, 0.0f));
    ExpectTilt(kept, right.x, right.y);
}

TEST(CursorTiltTest, ACircleRoundThePressPointTurnsTheTiltRound)
{
    CursorTilt tilt;
    const Math::Vec2 press(0.5f, 0.5f);
    tilt.Update(true, press, Math::Vec2(0.0f, 0.0f));
    float previous = 0.0f;
    float turned = 0.0f;
    for (int step = 0; step <= 64; ++step)
    {
        const float angle = 2.0f * 3.14159265f * static_cast<float>(step) / 64.0f;
        // A circle of a third of a screen, counter-clockwise as the player sees it (screen y runs down).
        const Math::Vec4 a =
            tilt.Update(true, Math::Vec2(press.x + std::cos(angle) / 3.0f, press.y - std::sin(angle) / 3.0f),
                        Math::Vec2(0.0f, 0.0f));
        EXPECT_NEAR(std::sqrt(a.x * a.x + a.y * a.y), CursorTilt::Gravity, Tolerance);
        const float direction = std::atan2(a.y, a.x);
        if (step > 0)
            turned += std::remainder(direction - previous, 2.0f * 3.14159265f);
        previous = direction;
    }
    EXPECT_NEAR(turned, 2.0f * 3.14159265f, 1e-3f) << "once round, counter-clockwise";
}

} // namespace CursorTiltTests
