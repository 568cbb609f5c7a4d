// The lost-piece pass of a playing level: which box each body is judged by, the fade and its log lines,
// what becomes of a faded body, and the entry of creatures into the next mini-level's zone.
#include "Cam/CameraManager.h"
#include "Entities/EntitiesManager.h"
#include "Flatland/Object.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/VornObject.h"
#include "support/LevelBuilder.h"
#include "support/LevelCreature.h"
#include "support/LevelPlay.h"
#include "support/LevelRig.h"
#include "support/TestMiniLevelZone.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using GameTest::LevelCreature;

// Ground across two zones, zone 0 from x = -90 to -10 and zone 1 from 10 to 90 (y -20 to 60); a crate
// and two creatures in zone 0, and a crate between the zones, in no zone.
constexpr System::EntityId LostGround = 0x7E576000;
// Zone 1 has no constant of its own: its id is LostZone + 1, so 0x7E576002 must stay free when ids
// are added.
constexpr System::EntityId LostZone = 0x7E576001;
constexpr System::EntityId LostCrate = 0x7E576010;
constexpr System::EntityId StrayCrate = 0x7E576011;
constexpr System::EntityId FirstCreature = 0x7E576020;
constexpr System::EntityId SecondCreature = 0x7E576021;

// Passed to LevelPlay as the recipe of the level. Zones are given by their lower left corner and
// their size: zone 0 starts at (-90, -20) and is 80 by 80, so it ends at (-10, 60), and zone 1
// covers x from 10 to 90. StrayCrate at x = 0 falls into the gap of 20 between them.
void BuildLostPiecesLevel(GameTest::LevelBuilder& builder)
{
    builder.AddGround(LostGround, {{-90, 0, 0}, {0, 0.5f, 0}, {90, 0, 0}});
    builder.AddZone(LostZone, 0, Math::Vec2(-90.0f, -20.0f), Math::Vec2(80.0f, 80.0f), 2);
    builder.AddZone(LostZone + 1, 1, Math::Vec2(10.0f, -20.0f), Math::Vec2(80.0f, 80.0f), 2);
    builder.AddCrate(LostCrate, Math::Vec2(-60.0f, 2.0f), Math::Vec2(2.0f, 2.0f));
    builder.AddCrate(StrayCrate, Math::Vec2(0.0f, 2.0f), Math::Vec2(2.0f, 2.0f));
    builder.AddCreature(FirstCreature, Math::Vec2(-40.0f, 3.0f), 1);
    builder.AddCreature(SecondCreature, Math::Vec2(-30.0f, 3.0f), 2);
    builder.Flush();
}

// Holds a rig and a playable level on top of it. A test calls Play, prepares or moves a body,
// steps the level and then reads the body, the log or the zone.
class GameLostPiecesTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.Ok()); }

    // The cast is unchecked, so the id must be that of a dynamic body. A released entity gives
    // null, which stays null through the cast; the release checks rely on that.
    Vorn::DynamicBody* Body(System::EntityId id)
    {
        return static_cast<Vorn::DynamicBody*>(m_Rig.Manager().QueryEntity(id));
    }
    // Dereferences the lookup at once, so it is for creatures that are still in the level.
    LevelCreature& Creature(System::EntityId id) { return *static_cast<LevelCreature*>(Body(id)); }
    Vorn::Game& Game() { return m_Play.Game(); }

    // The order matters: the level is started, given one step, and then its mini-level is started.
    // Tests call this before they look up a body.
    void Play()
    {
        m_Play.Play();
        m_Play.Step();
        Game().StartMiniLevel();
    }
    // The body's objects go there at rest; its pose follows at the next entities' update.
    static void Teleport(Vorn::DynamicBody& body, const Math::Vec2& position)
    {
        body.GetMainObject()->SetPosition(position);
        // Otherwise the body would carry its old speed on from the new place and drift away from
        // the position the case is about.
        body.GetMainObject()->SetLinearVelocity(Math::Vec2(0.0f, 0.0f));
    }

    GameTest::LevelRig m_Rig;
    // Declared after m_Rig because it is built from a reference to it: members are constructed in
    // this order and destroyed in reverse.
    GameTest::LevelPlay m_Play{m_Rig, &BuildLostPiecesLevel};
};

TEST_F(GameLostPiecesTest, EveryBodyIsJudgedByItsOwnBox)
{
    enum class Before
    {
        Nothing,
        NotKillable,
        Attached,   // hung on another entity
        Saved,      // for its mini-level
        NarrowView, // zone 0's camera bounds end at y = -5, above the bottom of its rectangle
    };
    // The places are chosen against the boxes. Zone 0 ends at y = -20, so y = -40 is out of its
    // view, and the two stray rows put the lower edge of the death box between y = -200 and y =
    // -300. The attached crate goes to -300, beyond both, so that only its parent can explain why
    // it does not fade.
    const struct
    {
        const char* Name;
        System::EntityId Id;
        Before Prepare;
        Math::Vec2 To;
        bool Fades;
        // Null means that no line may name a box, even where the body fades: the two bodies that
        // leave the death box log the first line alone.
        const char* Line; // besides the first one
    } cases[] = {
        {"a crate out of its zone's view",
         LostCrate,
         Before::Nothing,
         {-60, -40},
         true,
         "Death AABB from piece mini-level 0\n"},
        {"a crate that cannot be killed", LostCrate, Before::NotKillable, {-60, -40}, false, nullptr},
        {"a crate attached to another entity", LostCrate, Before::Attached, {-60, -300}, false, nullptr},
        {"a crate in its zone but out of its view",
         LostCrate,
         Before::NarrowView,
         {-60, -10},
         true,
         "Death AABB from piece mini-level 0\n"},
        {"a crate of no zone inside the death box", StrayCrate, Before::Nothing, {0, -200}, false, nullptr},
        {"a crate of no zone out of the death box", StrayCrate, Before::Nothing, {0, -300}, true, nullptr},
        {"a creature out of its mini-level's view",
         FirstCreature,
         Before::Nothing,
         {-40, -40},
         true,
         "Death AABB from current mini-level 0\n"},
        {"a saved creature travels on", FirstCreature, Before::Saved, {-40, -40}, false, nullptr},
        {"a saved creature out of the death box", FirstCreature, Before::Saved, {-40, -300}, true, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Play();
        Vorn::DynamicBody& body = *Body(c.Id);
        if (c.Prepare == Before::NotKillable)
            body.SetKillable(false);
        if (c.Prepare == Before::Attached)
            body.SetParent(StrayCrate);
        if (c.Prepare == Before::Saved)
            Creature(c.Id).SaveForMiniLevel();
        // The zone's rectangle still reaches down to -20, so a crate at y = -10 is inside it; the
        // raised lower edge at -5 is what leaves it out.
        if (c.Prepare == Before::NarrowView)
            static_cast<GameTest::TestMiniLevelZone*>(m_Rig.Manager().QueryEntity(LostZone))
                ->CameraBounds.min.y = -5.0f;
        // Opened after the preparation, so lines logged while the level starts or the case is set
        // up do not count.
        TestSupport::LogCapture log;
        Teleport(body, c.To);
        // The steps leave room for the pose to follow the teleport and for the fade to bring alpha
        // under 1.
        m_Play.Steps(3);
        // Alpha and the log are checked against the same flag, so a body that fades silently, or
        // is logged without fading, fails the case.
        EXPECT_EQ(body.GetAlpha() < 1.0f, c.Fades);
        EXPECT_EQ(log.Contains("because it is out of DeathAABB...\n"), c.Fades);
        EXPECT_EQ(log.Contains("Death AABB from "), c.Line != nullptr);
        if (c.Line)
        {
            EXPECT_TRUE(log.Contains(c.Line));
        }
        m_Play.Stop();
    }
}

TEST_F(GameLostPiecesTest, AFadedBodyIsRespawnedOrKilledAndReleased)
{
    // The third row sets the flag and still expects a release: RespawnAfterDestruction keeps a
    // crate in the level, but not a creature.
    const struct
    {
        const char* Name;
        System::EntityId Id;
        bool Respawns; // RespawnAfterDestruction set
        bool Released;
    } cases[] = {
        {"a crate", LostCrate, false, true},
        {"a crate that respawns", LostCrate, true, false},
        {"a creature that would respawn", FirstCreature, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Play();
        Vorn::DynamicBody& body = *Body(c.Id);
        body.SetRespawnAfterDestruction(c.Respawns);
        // Sets the end of the fade directly. The body has not left its box, so its alpha of 0 is
        // all the pass has to act on.
        body.SetAlpha(0.0f);
        TestSupport::LogCapture log;
        m_Play.Step();
        EXPECT_TRUE(log.Contains("because it has completely fade out...\n"));
        // Looked at between the two steps: after the first the creature still exists with its kill
        // recorded, after the second it is gone.
        if (c.Id == FirstCreature)
        {
            const LevelCreature& creature = Creature(FirstCreature);
            EXPECT_TRUE(creature.IsLost()) << "no close-up of its death";
            ASSERT_EQ(creature.Kills.size(), 1u);
            const auto& kill = creature.Kills[0];
            EXPECT_EQ(kill.Kind, 0);
            EXPECT_FALSE(kill.Remove) << "the game releases it";
            EXPECT_TRUE(kill.Forced);
            EXPECT_EQ(kill.Direction, Math::Vec2(0.0f, 1.0f));
            EXPECT_EQ(Game().GetLastKilledCreature(), nullptr);
        }
        m_Play.Step();
        // Looked up by id again, because the reference taken above may belong to a released body.
        EXPECT_EQ(Body(c.Id) == nullptr, c.Released);
        m_Play.Stop();
    }
}

TEST_F(GameLostPiecesTest, AFadeOnceStartedRunsOnAndIsLoggedOnlyFromFullOpacity)
{
    Play();
    Vorn::DynamicBody& crate = *Body(LostCrate);
    {
        // Half faded already when it leaves: no line, but the fade speed is set again.
        crate.SetAlpha(0.5f);
        // Set to 0 so that the 10 read below must have been written by the pass.
        crate.SetFadeSpeed(0.0f);
        TestSupport::LogCapture log;
        Teleport(crate, Math::Vec2(-60.0f, -40.0f));
        m_Play.Steps(2);
        EXPECT_EQ(crate.GetFadeSpeed(), 10.0f);
        EXPECT_FALSE(log.Contains("out of DeathAABB"));
    }
    // Back in its box it goes on fading out, and is released.
    Teleport(crate, Math::Vec2(-60.0f, 2.0f));
    // Enough steps for the rest of the fade and for the release. The crate reference is dead after
    // them, hence the lookup by id.
    m_Play.Steps(8);
    EXPECT_EQ(Body(LostCrate), nullptr);
}

TEST_F(GameLostPiecesTest, TheNextZoneOpensWhenItsFirstCreatureIsWhollyInside)
{
    Play();
    Game().SetPlayerFlag(1, 0, true);
    ASSERT_TRUE(Game().GetPlayerFlag(1, 0));
    Creature(FirstCreature).SaveForMiniLevel();
    Creature(SecondCreature).SaveForMiniLevel();
    // With both creatures saved, mini-level 1 is requested; the step below makes its zone the
    // current one.
    ASSERT_EQ(Game().GetRequestedMiniLevelId(), 1);
    m_Play.Step();
    Vorn::IMiniLevelZone& zone = *Game().GetCurrentZone();
    ASSERT_EQ(zone.GetZoneId(), 1);
    Vorn::AutomaticCameraMode* automatic = m_Rig.Page().GetReplayCameraMode();
    Vorn::GameCameraMode* scroll = m_Rig.Page().GetGameCameraMode();
    Cam::CameraManager& cameras = m_Rig.Page().GetCameras();
    ASSERT_EQ(cameras.GetPendingMode(), automatic) << "the automatic camera shows the way";
    ASSERT_TRUE(automatic->GetExclusiveMode());

    // Inside the zone's rectangle, but within 1.2 half sizes of its border: not in yet.
    Game().SetSpeedFactor(2.0f);
    LevelCreature& first = Creature(FirstCreature);
    // The zone starts at x = 10, so the centre is only 0.5 inside.
    Teleport(first, Math::Vec2(10.5f, 3.0f));
    m_Play.Steps(3);
    EXPECT_FALSE(zone.IsActive());
    EXPECT_EQ(first.GetMiniLevelId(), 0);

    Teleport(first, Math::Vec2(30.0f, 3.0f));
    m_Play.Steps(3);
    ASSERT_TRUE(zone.IsActive());
    EXPECT_EQ(first.GetMiniLevelId(), 1);
    EXPECT_EQ(first.GetDestinationMiniLevelId(), 1);
    EXPECT_FALSE(Game().GetPlayerFlag(1, 1)) << "the player values start again";
    EXPECT_EQ(cameras.GetPendingMode(), scroll) << "back to the scroll camera";
    EXPECT_FALSE(automatic->GetExclusiveMode());
    EXPECT_EQ(Game().GetSpeedFactor(), 1.0f);

    // The second creature only joins the mini-level.
    Game().SetSpeedFactor(2.0f);
    // Speed factor and flag are moved off their starting values again. Had the second entry
    // repeated the opening, they would read 1 and false afterwards.
    Game().SetPlayerFlag(1, 1, true);
    LevelCreature& second = Creature(SecondCreature);
    Teleport(second, Math::Vec2(50.0f, 3.0f));
    m_Play.Steps(3);
    EXPECT_EQ(second.GetMiniLevelId(), 1);
    EXPECT_EQ(Game().GetSpeedFactor(), 2.0f);
    EXPECT_TRUE(Game().GetPlayerFlag(1, 1));
    // Once in, the creature is held to the zone's view.
    Teleport(second, Math::Vec2(50.0f, -40.0f));
    // y = -40 is below the zone's lower edge at -20. A saved creature on its way may be that low
    // without fading; one that has joined the mini-level may not.
    m_Play.Steps(3);
    EXPECT_LT(second.GetAlpha(), 1.0f);
}

} // namespace
