// Doors on the channel of their colour in a real game over the level kit: the latch, the open band, the
// openness bounds, resting open, the pass-through time and the colourless door.
#include "Entities/EntitiesManager.h"
#include "Vorn/Door.h"
#include "Vorn/Game.h"
#include "support/HazardScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace DoorTests
{

using Vorn::Door;

constexpr System::EntityId DoorId = 0x4D0D0001;
constexpr System::EntityId CrateId = 0x4D0D0002;

// The door reads its channel during a step, so tests set a value and step through the Step helper,
// then look at the door.
class DoorTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }
    void TearDown() override
    {
        if (m_Play)
            m_Play->Stop();
    }

    // A door in mini-level 0 of the kit's level, one step into play.
    Door& Play(const char* color, bool restOpen = false)
    {
        // The builder lambda captures nothing and reads these statics. The colour is kept as a
        // bare pointer, so the caller's string has to live until the level is built; the tests
        // pass literals.
        static const char* s_Color = nullptr;
        static bool s_RestOpen = false;
        s_Color = color;
        s_RestOpen = restOpen;
        HazardTest::SetExtras(
            [](GameTest::LevelBuilder& builder)
            {
                auto* door = static_cast<Door*>(Door::Inst());
                door->SetColor(s_Color);
                door->SetRestState(s_RestOpen);
                door->SetShapeType(Vorn::ST_Rect);
                door->SetSize(Math::Vec2(2.0f, 10.0f));
                door->SetGravityApplies(false);
                door->SetFixed(true);
                door->SetCollisionMask(GameTest::LevelBuilder::BodyMask(DoorId));
                HazardTest::GiveCues(*door, {"opens", "closes"});
                builder.AddPiece(door, DoorId, Math::Vec2(-40.0f, 10.0f));
                // The crate floats well away from the door and never meets it by itself, so the
                // tests alone decide when the door is asked about it.
                auto& crate = builder.AddCrate(CrateId, Math::Vec2(-20.0f, 30.0f), Math::Vec2(1.0f, 1.0f));
                crate.SetGravityApplies(false);
            });
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        return *static_cast<Door*>(Entities::EntitiesManager::Inst().QueryEntity(DoorId));
    }

    // One step with the red channel at `value`.
    void Step(float value, float dt = GameTest::LevelPlay::StepMs)
    {
        m_Play->Game().AddPlayerValue(1, 0, value);
        m_Play->Step(dt);
    }

    HazardTest::HazardScene m_Scene;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

TEST_F(DoorTest, TheLatchGoesOnAboveAQuarterAndOffBelowAOneTwentieth)
{
    Door& door = Play("Red");
    const struct
    {
        // The order of the rows matters, as the latch remembers. The value 0.2 appears twice: it
        // stays latched after 0.2501 and stays unlatched after 0.0499. Both limits are strict, so
        // 0.25 does not latch and 0.05 does not release.
        float Value;
        bool Latched;
    } rows[] = {{0.25f, false}, {0.2501f, true},  {0.2f, true},
                {0.05f, true},  {0.0499f, false}, {0.2f, false}};
    for (const auto& row : rows)
    {
        Step(row.Value);
        EXPECT_EQ(door.IsLatched(), row.Latched) << row.Value;
        // The trigger has no memory: at 0.2 it is already off while the latch is still on.
        EXPECT_EQ(door.IsTriggered(), row.Value > 0.25f) << row.Value;
    }
}

TEST_F(DoorTest, TheOpenFlagFollowsTheOpennessWithItsBandAndPlaysItsSounds)
{
    Door& door = Play("Red");
    m_Play->Step();
    bool wasOpen = false;
    int opens = 0;
    int closes = 0;
    for (int step = 0; step < 60; ++step)
    {
        // The channel is full for 30 steps, 600 ms, and then empty for as long, enough for one
        // full opening and one full closing.
        Step(step < 30 ? 1.0f : 0.0f);
        const float openness = door.GetOpenness();
        ASSERT_GE(openness, 0.0f);
        ASSERT_LE(openness, 1.0f);
        if (door.IsOpen() != wasOpen)
        {
            // The flag may change only once the openness is past the limit for that direction.
            // Between the two limits it keeps its value, so it cannot flicker, and each sound
            // plays once per movement.
            EXPECT_TRUE(door.IsOpen() ? openness > Door::OpenAbove : openness < Door::CloseBelow) << openness;
            (door.IsOpen() ? opens : closes) += 1;
        }
        else if (door.IsOpen())
        {
            EXPECT_GE(openness, Door::CloseBelow);
        }
        else
        {
            EXPECT_LE(openness, Door::OpenAbove);
        }
        wasOpen = door.IsOpen();
    }
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(m_Scene.CountPlays(door, "opens"), 1);
    EXPECT_EQ(m_Scene.CountPlays(door, "closes"), 1);
    EXPECT_FALSE(door.GetStopForceField() && door.IsOpen());
}

TEST_F(DoorTest, OpennessStaysWithinItsBoundsOverLongSteps)
{
    Door& door = Play("Red");
    // A step of 5 seconds would carry the openness far past its end, so the exact 1 and 0 show
    // that it is clamped.
    Step(1.0f, 5000.0f);
    EXPECT_EQ(door.GetOpenness(), 1.0f);
    EXPECT_TRUE(door.IsOpen());
    Step(0.0f, 5000.0f);
    EXPECT_EQ(door.GetOpenness(), 0.0f);
    EXPECT_FALSE(door.IsOpen());
}

TEST_F(DoorTest, ADoorThatRestsOpenOpensAtItsFirstStepAndAFullChannelClosesIt)
{
    Door& door = Play("Red", true);
    // The openness starts at 1 while the flag is still off. The first step brings the flag into
    // line and plays the opening sound along with it.
    EXPECT_FALSE(door.IsOpen());
    EXPECT_EQ(door.GetOpenness(), 1.0f);
    m_Play->Step();
    EXPECT_TRUE(door.IsOpen());
    EXPECT_EQ(m_Scene.CountPlays(door, "opens"), 1);
    // Resting open reverses the channel's effect: 20 full steps, 400 ms, take the openness from 1
    // down to 0.
    for (int step = 0; step < 20; ++step)
        Step(1.0f);
    EXPECT_FALSE(door.IsOpen());
    EXPECT_EQ(door.GetOpenness(), 0.0f);
}

TEST_F(DoorTest, APieceThatPassedKeepsPassingUntilItsTimeHasFallenBelowZero)
{
    Door& door = Play("Red");
    auto& crate = *static_cast<Vorn::RigidBody*>(Entities::EntitiesManager::Inst().QueryEntity(CrateId));
    EXPECT_TRUE(door.AcceptsContactWith(&crate)) << "closed";
    // One long step opens the door fully, so the pass time starts from a known moment.
    Step(1.0f, 1000.0f);
    ASSERT_TRUE(door.IsOpen());
    // The crate is nowhere near the door, so it is this question, asked while the door is open,
    // that starts its pass time.
    EXPECT_FALSE(door.AcceptsContactWith(&crate)) << "open: it passes";
    EXPECT_TRUE(door.IsPassingThrough(CrateId));
    // 25 steps of 20 ms use up the 500 ms exactly. A time of 0 still lets the crate through, so it
    // takes the 26th step, below, to end it.
    for (int step = 0; step < 25; ++step)
        Step(0.0f);
    EXPECT_FALSE(door.IsOpen()) << "closed again after 500 ms";
    // Asking at a closed door must not renew the time, or the next step could not end it.
    EXPECT_FALSE(door.AcceptsContactWith(&crate)) << "its time is exactly 0: one more step";
    Step(0.0f);
    EXPECT_TRUE(door.AcceptsContactWith(&crate));
    // With this off, the open door stays solid for the crate and no new pass begins.
    crate.SetCanPassThroughOpenDoor(false);
    Step(1.0f, 1000.0f);
    EXPECT_TRUE(door.AcceptsContactWith(&crate)) << "a piece that may not pass meets the open door";
}

TEST_F(DoorTest, ADoorWithoutColourNeverMoves)
{
    Door& door = Play("No color");
    // Channels 1 to 5 belong to the colours and are all full, so a door that listened to any of
    // them would start to open.
    for (int channel = 1; channel <= 5; ++channel)
        m_Play->Game().AddPlayerValue(channel, 0, 1.0f);
    m_Play->Steps(10);
    EXPECT_EQ(door.GetOpenness(), 0.0f);
    EXPECT_FALSE(door.IsOpen());
    EXPECT_FALSE(door.IsTriggered());
}

} // namespace DoorTests
