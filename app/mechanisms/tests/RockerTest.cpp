// Rockers in play on the real physics: the hinge's stops either side of the level-start angle, the widest
// swing a stored 70 gives, the free rocker's spin loss and resting motor, the servo that follows the change
// of tilt, the throw-off speed limit, the frozen tilt reading after an implausible one, and control taken
// two updates after a grab.
#include "Entities/EntitiesManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/MyApp.h"
#include "Vorn/Rocker.h"
#include "Vorn/VornObject.h"
#include "support/LevelPlay.h"
#include "support/MechanismRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace RockerTests
{

using Vorn::Rocker;

constexpr System::EntityId RockerId = 0x4B0E2001;
constexpr System::EntityId Load = 0x4B0E2002;
const Math::Vec2 Placed(-40.0f, 30.0f);
// Only the length of the made-up controller readings. Tilt splits it into x and y, so its readings
// are 9.8 long at any angle.
constexpr float Gravity = 9.8f;

Rocker& FindRocker()
{
    // Neither the type nor the result of the lookup is checked, so this may only be called while a
    // level holding the rocker is in play.
    return *static_cast<Rocker*>(Entities::EntitiesManager::Inst().QueryEntity(RockerId));
}

Vorn::DynamicBody& FindBody(System::EntityId id)
{
    return *static_cast<Vorn::DynamicBody*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

// A 20 by 1 platform turning about its middle at Placed.
Rocker& AddRocker(GameTest::LevelBuilder& builder)
{
    auto* rocker = static_cast<Rocker*>(Rocker::Inst());
    rocker->SetShapeType(Vorn::ST_Rect);
    rocker->SetSize(Math::Vec2(20.0f, 1.0f));
    rocker->SetDensity(1.0f);
    rocker->SetControllable(true);
    rocker->SetCollisionMask(GameTest::LevelBuilder::BodyMask(RockerId));
    builder.AddPiece(rocker, RockerId, Placed);
    return *rocker;
}

// The controller tilted by that angle from upright (positive: pointer dragged right).
void Tilt(Vorn::Game& game, float angle)
{
    // The angle is measured from the y axis, so the sine goes to x: 0 gives (0, 9.8) and 0.3 gives
    // about (2.90, 9.36).
    game.SetCursorAcceleration(0, Gravity * std::sin(angle), Gravity * std::cos(angle), 0.0f, 1.0f);
}

// Each test hands its pieces to Play or PlayRocker, looks the rocker up by id once the level runs,
// and then drives it through the game or calls its methods directly. m_Play is built on the rig
// and declared after it, so it is destroyed first.
class RockerTest : public testing::Test
{
protected:
    // A failed assertion here skips the test body but not TearDown, which is why TearDown allows
    // for an m_Play that was never made.
    void SetUp() override { ASSERT_TRUE(m_Rig.Ok()); }

    void Play(std::function<void(GameTest::LevelBuilder&)> extras)
    {
        // LevelPlay gets the address of a build function, so a test's own capturing lambda has to
        // be stored here before the level is played.
        MechanismTest::SetExtras(std::move(extras));
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Rig.Rig(), &MechanismTest::BuildWithExtras);
        m_Play->Play();
    }

    void PlayRocker(std::function<void(Rocker&)> setUp)
    {
        // The caller's settings come after those of AddRocker and so replace them, but they are
        // still made while the level is being built, before the rocker's level start reads them.
        Play([setUp](GameTest::LevelBuilder& builder) { setUp(AddRocker(builder)); });
    }

    void StopPlay()
    {
        // Tests that loop over rows need the level cleared as well, because the next row adds a
        // rocker under the same id. The final reset leaves m_Play null, so TearDown does not stop
        // it a second time.
        m_Play->Stop();
        m_Rig.Rig().ClearLevel();
        m_Play.reset();
    }

    void TearDown() override
    {
        if (m_Play)
            m_Play->Stop();
    }

    MechanismTest::MechanismRig m_Rig;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
    TestSupport::LogCapture m_Log;
};

TEST_F(RockerTest, TheHingeStopsLieEitherSideOfTheLevelStartAngleByTheOffset)
{
    // The first three rows fit Low = -2 * MaxAngle * Offset and High = 2 * MaxAngle * (1 -
    // Offset): the swing stays 2 * MaxAngle wide and the offset only shifts it. With 0.5 and
    // offset 0 that is 0 to 1. In the last row the 70 is lowered first, and the same sum then
    // gives the widest angle on both sides.
    const struct
    {
        float MaxAngle;
        float Offset;
        float Low;
        float High;
    } rows[] = {
        {0.5f, 0.5f, -0.5f, 0.5f},
        {0.5f, 0.0f, 0.0f, 1.0f},
        {0.5f, 1.0f, -1.0f, 0.0f},
        {70.0f, 0.5f, -Rocker::WidestAngle, Rocker::WidestAngle},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.MaxAngle << " offset " << row.Offset);
        PlayRocker(
            [&row](Rocker& rocker)
            {
                rocker.SetMaxAngle(row.MaxAngle);
                rocker.SetAngleLimitOffset(row.Offset);
            });
        Rocker& rocker = FindRocker();
        ASSERT_NE(rocker.GetHinge(), nullptr);
        EXPECT_NEAR(dJointGetHingeParam(rocker.GetHinge(), dParamLoStop), row.Low, 1e-5f);
        EXPECT_NEAR(dJointGetHingeParam(rocker.GetHinge(), dParamHiStop), row.High, 1e-5f);
        EXPECT_LE(rocker.GetMaxAngle(), Rocker::WidestAngle);
        StopPlay();
    }
}

TEST_F(RockerTest, AStoredSeventyIsKeptInTheEditorAndLoweredOnlyAtLevelStart)
{
    auto* rocker = static_cast<Rocker*>(Rocker::Inst());
    EXPECT_EQ(rocker->GetMaxAngle(), 70.0f);
    // This rocker was never added to a level, so the test destroys it itself.
    rocker->Destruct(true);
    PlayRocker([](Rocker&) {});
    // ODE measures hinge stops in radians; 1.520796 is 0.05 short of a quarter turn (1.570796).
    EXPECT_FLOAT_EQ(FindRocker().GetMaxAngle(), 1.520796f);
}

TEST_F(RockerTest, AFreeRockerLosesAHundredthOfItsSpinEachUpdateAndItsMotorRests)
{
    PlayRocker([](Rocker& rocker) { rocker.SetMaxAngle(0.0f); });
    Rocker& rocker = FindRocker();
    Vorn::VornObject* body = rocker.GetMainObject();
    body->SetAngularVelocity(2.0f);
    // Update is called directly, with no physics step in between, so the change of spin comes from
    // it alone: 2.0 * 0.99 = 1.98.
    rocker.Update(20.0f);
    EXPECT_NEAR(body->GetAngularVelocity(), 1.98f, 1e-5f);
    // In ODE a motor with target speed 0 and a limited force acts as friction: it resists turning
    // up to that force and never drives.
    EXPECT_EQ(dJointGetAMotorParam(rocker.GetFrictionMotor(), dParamVel), 0.0f);
    EXPECT_EQ(dJointGetAMotorParam(rocker.GetFrictionMotor(), dParamFMax), Rocker::FrictionForce);
    EXPECT_EQ(rocker.GetInteractionType(), 3);
    EXPECT_TRUE(rocker.GetIsAnchored()) << "the game keeps only anchored pieces on a cursor";
    rocker.SetControllable(false);
    EXPECT_EQ(rocker.GetInteractionType(), 0);
    EXPECT_FALSE(rocker.GetIsAnchored());
}

TEST_F(RockerTest, ControlStartsTwoUpdatesAfterTheGrabAndNeverWhenReleasedSooner)
{
    PlayRocker([](Rocker&) {});
    Rocker& rocker = FindRocker();
    // For cursor 0 the control value climbs from -200 by 100 an update, and control begins when it
    // reaches the cursor's own number.
    rocker.OnGrabbed(0);
    EXPECT_EQ(rocker.GetControlCursor(), -200);
    EXPECT_EQ(m_Play->Game().GetHoldingFlag(), 2);
    m_Play->Step();
    EXPECT_EQ(rocker.GetControlCursor(), -100);
    m_Play->Step();
    EXPECT_EQ(rocker.GetControlCursor(), 0);
    rocker.OnGrabReleased();
    EXPECT_EQ(rocker.GetControlCursor(), Rocker::NoCursor);

    // Released at -100, after one update. The three further steps would carry the value to 0 if
    // the release did not cancel the climb.
    rocker.OnGrabbed(0);
    m_Play->Step();
    rocker.OnGrabReleased();
    m_Play->Steps(3);
    EXPECT_EQ(rocker.GetControlCursor(), Rocker::NoCursor);
}

TEST_F(RockerTest, TheServoFollowsSmallTiltChangesSlowlyAndLargeOnesWhole)
{
    const struct
    {
        float Change;
        float Target;
    } rows[] = {{0.05f, 0.1625f * 0.05f}, {0.3f, 0.3f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Change);
        PlayRocker(
            [](Rocker& rocker)
            {
                rocker.SetDirectControl(true);
                rocker.SetMaxAngle(0.5f);
            });
        Rocker& rocker = FindRocker();
        Vorn::Game& game = m_Play->Game();
        // The controller is level when control begins, so the starting target is exactly 0 and the
        // single step after the next Tilt shows the whole effect of one change: 0.05 moves the
        // target by 0.1625 * 0.05 = 0.008125, while 0.3 moves it by 0.3.
        Tilt(game, 0.0f);
        rocker.OnGrabbed(0);
        m_Play->Steps(2);
        ASSERT_EQ(rocker.GetControlCursor(), 0);
        EXPECT_EQ(rocker.GetPreviousTarget(), 0.0f);
        Tilt(game, row.Change);
        m_Play->Step();
        EXPECT_NEAR(rocker.GetPreviousTarget(), row.Target, 1e-5f);
        // The motor that only rubs on a free rocker now drives it, with its own force limit.
        EXPECT_EQ(dJointGetAMotorParam(rocker.GetFrictionMotor(), dParamFMax), 200000.0f);
        StopPlay();
    }
}

TEST_F(RockerTest, ASteeredRockerTurnsTheWayTheControllerTilts)
{
    for (bool direct : {false, true})
    {
        SCOPED_TRACE(direct ? "servo" : "torque");
        PlayRocker(
            [direct](Rocker& rocker)
            {
                rocker.SetDirectControl(direct);
                rocker.SetMaxAngle(0.5f);
            });
        Rocker& rocker = FindRocker();
        Vorn::Game& game = m_Play->Game();
        Tilt(game, 0.0f);
        rocker.OnGrabbed(0);
        m_Play->Steps(2);
        // The tilt lies inside the max angle of 0.5, and a negative one must give a negative body
        // angle in both ways of steering. The lower bound of -0.55 leaves 0.05 for the body to
        // press past 0.5.
        Tilt(game, -0.3f);
        m_Play->Steps(60);
        EXPECT_LT(rocker.GetBodyAngle(), -0.2f);
        EXPECT_GT(rocker.GetBodyAngle(), -0.55f) << "within the stop";
        StopPlay();
    }
}

TEST_F(RockerTest, APieceLeavingFasterThanTheLimitFliesOnAtTheLimitAndASlowerOneIsLeft)
{
    const struct
    {
        float Speed;
        float After;
    } rows[] = {{80.0f, 60.0f}, {50.0f, 50.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Speed);
        Play(
            [](GameTest::LevelBuilder& builder)
            {
                AddRocker(builder);
                // Without gravity and clear of the platform, nothing but the rocker's throw-off
                // force can change the crate's speed.
                builder.AddCrate(Load, Placed + Math::Vec2(0.0f, 20.0f), Math::Vec2(2.0f, 2.0f))
                    .SetGravityApplies(false);
            });
        Vorn::DynamicBody& crate = FindBody(Load);
        // This direction has length 1, so row.Speed is the crate's true speed: at 80 it starts
        // with (48, 64) and should end with (36, 48).
        const Math::Vec2 direction(0.6f, 0.8f);
        crate.SetLinearVelocity(direction * row.Speed, Vorn::PR_None);
        // Called in place of a real parting of the two bodies. It only applies a force, so the
        // crate's velocity changes in the step that follows.
        FindRocker().OnAvoidCollisionEnded(&crate);
        // The force is worked out for the program's fixed step.
        m_Play->Step(MyApp::GetStep());
        const Math::Vec2 v = crate.GetLinearVelocity();
        EXPECT_NEAR(v.Length(), row.After, 0.05f);
        EXPECT_NEAR(v.Normalized().Dot(direction), 1.0f, 1e-4f);
        StopPlay();
    }
}

TEST_F(RockerTest, AnImplausibleReadingOrAJumpFreezesTheTiltForTwoReadings)
{
    PlayRocker([](Rocker&) {});
    Vorn::Game& game = m_Play->Game();
    // The game takes a cursor's new acceleration at its next step.
    const auto read = [this, &game](float x, float y, float z, bool reset)
    {
        game.SetCursorAcceleration(0, x, y, z, 1.0f);
        m_Play->Step();
        return Rocker::ComputeTiltAngle(game, 0, reset);
    };
    const auto tilted = [&read](float angle, bool reset)
    { return read(Gravity * std::sin(angle), Gravity * std::cos(angle), 0.0f, reset); };
    EXPECT_NEAR(tilted(0.2f, true), 0.2f, 1e-5f) << "a reset takes the reading as it is";
    EXPECT_NEAR(tilted(0.3f, false), 0.3f, 1e-5f);

    m_Log.Clear();
    // From 0.3 to 1.5 is a jump of 1.2. The old angle is returned for this reading and the next,
    // and the third is then accepted although it is still 1.2 away from the frozen angle.
    EXPECT_NEAR(tilted(1.5f, false), 0.3f, 1e-5f) << "a jump above 1 rad";
    EXPECT_EQ(m_Log.Count("Movement too fast\n"), 1);
    EXPECT_NEAR(tilted(1.5f, false), 0.3f, 1e-5f) << "and the reading after it";
    EXPECT_NEAR(tilted(1.5f, false), 1.5f, 1e-5f);

    m_Log.Clear();
    // The reading is sqrt(30 * 30 + 7 * 7) = 30.8 long; the logged 21.0 matches that less 9.8. The
    // last good angle, 1.5, is held for this reading and one more.
    EXPECT_NEAR(read(0.0f, 30.0f, 7.0f, false), 1.5f, 1e-5f);
    EXPECT_EQ(m_Log.Count("Acceleration out of range length=21.0 z=7.0\n"), 1);
    EXPECT_NEAR(tilted(1.4f, false), 1.5f, 1e-5f);
    EXPECT_NEAR(tilted(1.4f, false), 1.4f, 1e-5f);
    EXPECT_NEAR(tilted(-0.5f, true), -0.5f, 1e-5f) << "a reset reads a jump as it is";
    // The log was cleared before the out-of-range reading, so this covers both that reading and
    // the reset from 1.4 to -0.5: neither is reported as a jump.
    EXPECT_EQ(m_Log.Count("Movement too fast"), 0);
}

} // namespace RockerTests
