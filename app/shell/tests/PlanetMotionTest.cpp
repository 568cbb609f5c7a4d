/*
 * Checks how planets move in a step: the smoothed pointer drag, the orbit, the spin, the turn that
 * brings a selected level to the camera, and the limit on a leaning pole. A test places planets
 * through the rig, sets the pointer or raises widget events, steps, and compares the transform,
 * the angular velocity or the driven camera with values worked out by hand. The drag smoothing and
 * the active orbit speed are shared by all planets, so tests release the pointer for a fresh
 * start, and one that activates planets in a loop deactivates each again.
 */
#include "Entities/EntitiesManager.h"
#include "Math/Mat3.h"
#include "Math/Quat.h"
#include "Vorn/Planet.h"
#include "support/PlanetRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using ShellTest::PlanetRig;

// In radians a second: 3 degrees a second, a full turn in 120 seconds.
constexpr float SlowSpeed = 0.05235988f;

// The cosine is capped at 1 because rounding can push the product of two equal directions slightly
// above it, and acos would then give NaN.
float AngleBetween(const Math::Vec3& a, const Math::Vec3& b)
{
    return std::acos(std::fmin(1.0f, a.Normalized().Dot(b.Normalized())));
}

class PlanetMotionTest : public ::testing::Test
{
protected:
    // One update with the pointer there; the drag every planet reads in it.
    Math::Vec2 DragAt(const Math::Vec2& pixel, bool down)
    {
        // The pointer has to be in place before the step, since the planets read it during the
        // step. The call after it returns the drag already worked out for this update and does not
        // advance the smoothing again.
        m_Rig.SetPointer(pixel, down);
        m_Rig.Step();
        return Vorn::Planet::FilterPointerDrag(m_Rig.Pointer());
    }

    // The smoothing is one for the process: two released updates make a fresh start.
    void Release()
    {
        DragAt(Math::Vec2(0, 0), false);
        DragAt(Math::Vec2(0, 0), false);
    }

    // Replaces the planet's rotation by a turn about the z axis, so the pole leans in the x-y
    // plane by that angle while the position stays.
    void TiltPole(Vorn::Planet& planet, float radians)
    {
        Math::Mat4 transform = planet.GetTransform();
        transform.SetRotationMat(
            Math::Mat3::FromQuat(Math::Quat::FromAxisAngle(Math::Vec3(0, 0, 1), radians)));
        planet.SetTransform(transform);
    }

    PlanetRig m_Rig;
};

TEST_F(PlanetMotionTest, PointerDragIsSmoothedTwiceWithATenPixelThreshold)
{
    struct Case
    {
        const char* name;
        std::vector<Math::Vec2> positions; // the first is the press
        // The drag expected at each position: how far the twice-smoothed position moved since the
        // update before. It starts at 0 because a press sets both smoothed positions to the
        // pointer.
        std::vector<float> dragX;
    };
    // The first smoothing goes 0.4 of the way to the pointer each update. Large: S = 140, then
    // 164, so A goes from 100 to 108 and then by 0.2 x (164 - 108) to 119.2, which makes drags of
    // 8 and 11.2. Small: A moves by 0.01 x 2 = 0.02, then by 0.01 x 3.18 = 0.0318.
    const Case cases[] = {
        // Beyond 10 pixels the twice-smoothed position follows at 0.2: 108, then 119.2.
        {"large", {{100, 100}, {200, 100}, {200, 100}}, {0.0f, 8.0f, 11.2f}},
        // Within 10 pixels at 0.01: S = 102, A = 100.02; S = 103.2, A = 100.0518.
        {"small", {{100, 100}, {105, 100}, {105, 100}}, {0.0f, 0.02f, 0.0318f}},
    };
    for (const Case& c : cases)
    {
        // Without this the second case would carry on from the smoothed positions of the first.
        Release();
        for (std::size_t i = 0; i < c.positions.size(); ++i)
        {
            const Math::Vec2 drag = DragAt(c.positions[i], true);
            EXPECT_NEAR(drag.x, c.dragX[i], 1e-4f) << c.name << " update " << i;
            EXPECT_NEAR(drag.y, 0.0f, 1e-5f) << c.name << " update " << i;
        }
    }
}

TEST_F(PlanetMotionTest, PointerDragIsComputedOncePerUpdate)
{
    Release();
    DragAt(Math::Vec2(100, 100), true);
    const Math::Vec2 drag = DragAt(Math::Vec2(200, 100), true);
    // Later in the same update, the pointer moved on: the drag stays that of the update.
    m_Rig.SetPointer(Math::Vec2(400, 300), true);
    // No step lies between, so the kept value must come back. If each call advanced the smoothing,
    // the second planet to ask in an update would turn by a different amount than the first.
    const Math::Vec2 again = Vorn::Planet::FilterPointerDrag(m_Rig.Pointer());
    EXPECT_FLOAT_EQ(again.x, drag.x);
    EXPECT_FLOAT_EQ(again.y, drag.y);
}

TEST_F(PlanetMotionTest, TwoPlanetsDraggedInOneUpdateTurnAlike)
{
    m_Rig.Unlock(0, 1);
    m_Rig.Unlock(1, 1);
    Vorn::Planet* first = m_Rig.AddPlanet("mountains", Math::Vec3(0, 0, 0));
    Vorn::Planet* second = m_Rig.AddPlanet("ice", Math::Vec3(0, 0, 0));
    // The release steps every planet, so it comes after both are added and they stay in the same
    // state.
    Release();
    for (Vorn::Planet* planet : {first, second})
    {
        planet->SetActive(true, false);
        m_Rig.Raise("/PlanetUI/BG", UI::PointerClickEvent);
    }
    m_Rig.SetPointer(Math::Vec2(320, 240), true);
    m_Rig.Raise("/PlanetUI/BG", UI::PointerClickEvent);
    // This step takes the press as the starting point with no drag; the 100 pixel move after it
    // gives the two updates that turn the planets.
    m_Rig.Step();
    m_Rig.SetPointer(Math::Vec2(420, 240), true);
    m_Rig.Step();
    m_Rig.Step();
    // Guards the comparison below, which two planets standing still would also pass.
    ASSERT_TRUE(first->GetDragging());
    EXPECT_GT(first->GetAngularVelocity().Length(), 0.0f);
    const Math::Vec3 a = first->GetTransform().GetVector(0);
    const Math::Vec3 b = second->GetTransform().GetVector(0);
    // Both planets stand at the origin, so the camera sees them alike and an equal drag must give
    // equal axes.
    EXPECT_NEAR((a - b).Length(), 0.0f, 1e-5f);
}

TEST_F(PlanetMotionTest, TheNearSideFollowsThePointerAcrossTheScreen)
{
    // The planet's point that faces the camera, on the screen after a drag from the centre that way.
    const auto dragged = [this](const Math::Vec2& towards)
    {
        m_Rig.Unlock(0, 1);
        Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(0, 0, 0));
        planet->SetActive(true, false);
        Release();
        const Math::Vec2 centre(320, 240);
        m_Rig.SetPointer(centre, true);
        m_Rig.Raise("/PlanetUI/BG", UI::PointerClickEvent);
        // Five steps of 40 pixels take the pointer 200 pixels from the centre. Moving in steps
        // gives the smoothing time to follow.
        for (int step = 1; step <= 5; ++step)
        {
            m_Rig.SetPointer(centre + towards * (40.0f * step), true);
            m_Rig.Step();
        }
        // The point (0, 0, -100) in the planet's own space faced the camera before the drag; its
        // transform now tells where the turn has carried it.
        const Math::Vec2 pixel =
            m_Rig.ScreenOf(planet->GetTransform().TransformPoint(Math::Vec3(0, 0, -100)));
        Release();
        m_Rig.Release(planet);
        return pixel;
    };
    const Math::Vec2 right = dragged(Math::Vec2(1, 0));
    const Math::Vec2 left = dragged(Math::Vec2(-1, 0));
    // Opposite drags are compared with each other and not with the centre, because the planet's
    // own spin moves the point in both runs.
    EXPECT_GT(right.x, left.x + 20.0f);
    const Math::Vec2 down = dragged(Math::Vec2(0, 1));
    const Math::Vec2 up = dragged(Math::Vec2(0, -1));
    EXPECT_GT(down.y, up.y + 20.0f) << "pixel rows grow downwards";
}

TEST_F(PlanetMotionTest, OrbitIsSlowForTheActivePlanetAndItsLikes)
{
    Vorn::Planet* active = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
    Vorn::Planet* twin = m_Rig.AddPlanet("ice", Math::Vec3(0, 0, 600));
    Vorn::Planet* other = m_Rig.AddPlanet("space", Math::Vec3(1200, 0, 0));
    active->SetActive(true, false);
    struct Case
    {
        Vorn::Planet* planet;
        float speed;
    };
    // The active planet and "ice" share the speed of 3 degrees a second; "space" keeps the
    // ordinary one, a turn in 240 seconds.
    const Case cases[] = {{active, SlowSpeed}, {twin, SlowSpeed}, {other, 6.2831855f / 240.0f}};
    std::vector<float> before;
    for (const Case& c : cases)
        before.push_back(c.planet->GetOrbitAngle());
    m_Rig.Step();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Vorn::Planet& planet = *cases[i].planet;
        // One step lasts 0.02 seconds, so the angle grows by 0.0524 x 0.02, about 0.00105 radians,
        // for the first two planets and by half of that for the third.
        EXPECT_NEAR(planet.GetOrbitAngle() - before[i], cases[i].speed * 0.02f, 1e-7f) << planet.GetName();
        // The orbit is a circle round the origin in the x-z plane, and the position must follow
        // from the new angle.
        const Math::Vec3 expected =
            Math::Vec3(std::cos(planet.GetOrbitAngle()), 0.0f, std::sin(planet.GetOrbitAngle())) *
            planet.GetOrbitRadius();
        EXPECT_NEAR((planet.GetPosition() - expected).Length(), 0.0f, 1e-3f) << planet.GetName();
    }
    active->SetActive(false, false);
    // This speed is one value for all planets, and deactivation sets it back to 0.
    EXPECT_FLOAT_EQ(Vorn::Planet::GetActiveOrbitSpeed(), 0.0f);
}

TEST_F(PlanetMotionTest, SpinsATurnInTenSecondsOrWithTheOrbitWhileDrivingACamera)
{
    struct Case
    {
        bool drivesCamera;
        float spin;
    };
    // 0.6283 is a full turn divided by 10 seconds, so one step turns 0.0126 radians; with a driven
    // camera it is only 0.00105.
    for (const Case c : {Case{false, 0.62831855f}, Case{true, SlowSpeed}})
    {
        Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
        // Both cases have a camera set, but a planet drives it only while active, so the
        // activation below is what makes the difference.
        planet->SetControlledCamera(&m_Rig.CameraMode());
        planet->SetActive(c.drivesCamera, false);
        const Math::Vec3 before = planet->GetTransform().GetVector(0);
        m_Rig.Step();
        const Math::Vec3 after = planet->GetTransform().GetVector(0);
        // The first row is an axis at right angles to the pole, so it swings by the whole spin
        // angle.
        EXPECT_NEAR(AngleBetween(before, after), c.spin * 0.02f, 2e-5f) << c.drivesCamera;
        // Resets the shared orbit speed before the planet goes, so that the next case starts
        // without an active planet.
        planet->SetActive(false, false);
        m_Rig.Release(planet);
    }
}

TEST_F(PlanetMotionTest, DrivenCameraLooksAtThePlanetFromCameraDistInward)
{
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
    planet->SetCameraDistProperty(150.0f);
    planet->SetControlledCamera(&m_Rig.CameraMode());
    planet->SetActive(true, false);
    m_Rig.Step();
    // Read after the step, because the orbit has moved the planet and the camera is placed from
    // the new position.
    const Math::Vec3 position = planet->GetPosition();
    const Math::Vec3 offset = m_Rig.CameraMode().GetPosition() - position;
    EXPECT_NEAR(offset.Length(), 150.0f, 1e-3f);
    // Towards the centre, a little up and to the side.
    const Math::Vec3 inward = (-position).Normalized();
    const Math::Vec3 side = Math::Vec3::Up.Cross(inward).Normalized();
    // The direction has length sqrt(1 + 0.04 + 0.04) = 1.039, so scaling it to 150 puts the camera
    // about 144 units inward and 29 units each to the side and up.
    const Math::Vec3 expected = (inward - side * 0.2f + Math::Vec3::Up * 0.2f).Normalized() * 150.0f;
    EXPECT_NEAR((offset - expected).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR((m_Rig.CameraMode().GetLookat() - position).Length(), 0.0f, 1e-4f);
}

TEST_F(PlanetMotionTest, TurnBringsTheSelectedLevelToTheCameraInTheLastStep)
{
    // Two levels on the equator, the second half a radian round from where the camera will be.
    m_Rig.AddPlanetMesh("equator",
                        {{"LV01", Math::Vec3(100, 0, 0)}, {"LV02", Math::Vec3(-87.76f, 0, 47.94f)}}, 100.0f);
    m_Rig.Unlock(0, 2);
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0), "equator");
    planet->SetControlledCamera(&m_Rig.CameraMode());
    planet->SetActive(true, false);
    planet->selectLevel_(2);
    // The angle, seen from the planet's centre, between level 2 and the point the turn aims at, 10
    // units above the camera. Everything is read afresh, since planet and camera both move in each
    // step.
    const auto angleToCamera = [&]
    {
        const Math::Vec3 centre = planet->GetPosition();
        const Math::Vec3 spot = planet->GetTransform().TransformPoint(planet->GetLevels()[1].Position);
        const Math::Vec3 target = m_Rig.CameraMode().GetPosition() + Math::Vec3(0, 10, 0);
        return AngleBetween(spot - centre, target - centre);
    };
    int steps = 0;
    do
    {
        m_Rig.Step();
        ++steps;
    } while (planet->GetTransitionTime() > 0.02f && steps < 60);
    // The step that leaves no more than its own length turns the whole remaining angle; only that step's
    // slow spin (0.02 x 3 degrees a second) is left between the level and the camera.
    EXPECT_GE(steps, 49);
    // The turn lasts one second, 50 steps of 0.02. Rounding in the summed time may end the loop
    // one step sooner.
    EXPECT_LE(steps, 50);
    EXPECT_GT(angleToCamera(), 0.0f);
    // The slow spin of one step is 0.0524 x 0.02 = 0.00105 radians, just under this bound. An
    // unfinished turn would leave far more.
    EXPECT_LT(angleToCamera(), 0.0012f);
    // Rounding can leave a sliver of time, which one more step uses up.
    if (planet->GetTransitionTime() > 0.0f)
        m_Rig.Step();
    EXPECT_LE(planet->GetTransitionTime(), 0.0f);
    // The turn must not leave the planet spinning on from its own motion.
    EXPECT_FLOAT_EQ(planet->GetAngularVelocity().Length(), 0.0f);
}

TEST_F(PlanetMotionTest, APoleLeaningTooFarComesBackToTheLimit)
{
    struct Case
    {
        const char* name;
        float tilt;
        bool withCamera;
    };
    // The limit is 0.4 radians, about 23 degrees. Leans of 0.52 and 2.6 are brought to 0.4 within
    // one step, while 0.3 is left as it is.
    const Case cases[] = {
        {"30 degrees", 0.5235988f, false},
        {"30 degrees, camera ahead", 0.5235988f, true},
        {"upside down", 2.6f, false},
        {"within the limit", 0.3f, false},
    };
    for (const Case& c : cases)
    {
        Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
        if (c.withCamera)
        {
            // The camera straight ahead along the lean: no sideways part to take away.
            m_Rig.CameraMode().SetPosition(Math::Vec3(900, 0, 0));
            planet->SetControlledCamera(&m_Rig.CameraMode());
        }
        // Negated so that the pole leans towards +x, the side where the camera of the second case
        // stands.
        TiltPole(*planet, -c.tilt);
        m_Rig.Step();
        const Math::Vec3 pole = planet->GetTransform().GetVector(1);
        EXPECT_NEAR(pole.Length(), 1.0f, 1e-5f) << c.name;
        // The pole has length 1, so the arc cosine of its y part is its angle from straight up.
        EXPECT_NEAR(std::acos(pole.y), std::fmin(c.tilt, 0.4f), 1e-4f) << c.name;
        m_Rig.Release(planet);
    }
}

TEST_F(PlanetMotionTest, MotionKeepsThePlanetsScale)
{
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
    planet->ScaleOver();
    // The step rebuilds the rotation. If it put back plain unit axes, the hover scale of 1.2 would
    // be lost here.
    m_Rig.Step();
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(planet->GetTransform().GetVector(row).Length(), 1.2f, 1e-5f) << row;
}

TEST_F(PlanetMotionTest, DragDoesNotTurnAPlanetThatMayNotRotateAndItsSpinStillDecays)
{
    m_Rig.Unlock(0, 1);
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(0, 0, 0));
    planet->SetActive(true, false);
    Release();
    m_Rig.SetPointer(Math::Vec2(320, 240), true);
    m_Rig.Raise("/PlanetUI/BG", UI::PointerClickEvent);
    m_Rig.Step();
    m_Rig.SetPointer(Math::Vec2(420, 240), true);
    m_Rig.Step();
    m_Rig.Step();
    const float spinning = planet->GetAngularVelocity().Length();
    ASSERT_GT(spinning, 0.0f);
    // Forbidden in the middle of a drag: the pointer stays down and moves another 100 pixels,
    // which must no longer add to the spin.
    planet->SetCanRotate(false);
    const Math::Vec3 before = planet->GetTransform().GetVector(1);
    m_Rig.SetPointer(Math::Vec2(520, 240), true);
    m_Rig.Step();
    const float decayed = planet->GetAngularVelocity().Length();
    // Each step takes away the share 0.05 / (speed + 1), so a slow spin loses nearly 5 percent and
    // a spin of 1 loses 2.5 percent. Matching this exactly shows that the drag added nothing.
    EXPECT_NEAR(decayed, spinning * (1.0f - 0.05f / (spinning + 1.0f)), 1e-6f);
    // Only the free spin turned it, not the drag.
    const float turned = AngleBetween(before, planet->GetTransform().GetVector(1));
    // The pole can move by no more than the angle the planet turned, and by less when the spin
    // axis lies close to it, so this is an upper bound and not an equality.
    EXPECT_LE(turned, decayed + 1e-4f);
}

} // namespace
