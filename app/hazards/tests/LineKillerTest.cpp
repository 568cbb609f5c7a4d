// Flame throwers in play on the level kit: the uncoloured cycle and its timers, the flame cut by a wall,
// the coloured flame's length and thresholds, the kill wait, a second trigger, the last sweep and the
// flame box's far corner.
#include "Entities/EntitiesManager.h"
#include "Msg/Message.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Game.h"
#include "Vorn/ICreature.h"
#include "Vorn/LineKiller.h"
#include "Vorn/StaticBody.h"
#include "Vorn/VornObject.h"
#include "support/HazardScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelCreature.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace LineKillerTests
{

using Vorn::LineKiller;

constexpr System::EntityId ThrowerId = 0x6C110001;
constexpr System::EntityId FirstVictim = 0x6C110010;
constexpr System::EntityId Wall = 0x6C110020;
// In mini-level 0 of the kit's level, above its ground; the flame runs to the left.
const Math::Vec2 Nozzle(-20.0f, 30.0f);

// Keeps the loop sound's state instead of playing it.
class LoopRecordingThrower : public LineKiller
{
public:
    void PlayLoopSound(const System::TString& cue, float volume, float /*pitch*/) override
    {
        Cue = cue;
        Volume = volume;
        Playing = true;
    }
    void StopLoopSound() override { Playing = false; }

    System::TString Cue;
    float Volume = 0.0f;
    bool Playing = false;
};

void AddThrower(GameTest::LevelBuilder& builder, const std::function<void(LineKiller&)>& setup)
{
    auto* thrower = new LoopRecordingThrower();
    thrower->SetShapeType(Vorn::ST_Rect);
    thrower->SetSize(Math::Vec2(2.0f, 2.0f));
    thrower->SetFixed(true);
    thrower->SetGravityApplies(false);
    thrower->SetCollisionMask(GameTest::LevelBuilder::BodyMask(ThrowerId));
    thrower->SetAttacked(Vorn::ICreature::ClassId);
    thrower->SetAttackEffect("flame");
    thrower->SetAttackHitEffect("flame_hit");
    if (setup)
        setup(*thrower);
    builder.AddPiece(thrower, ThrowerId, Nozzle);
}

void AddVictim(GameTest::LevelBuilder& builder, int k, const Math::Vec2& offset)
{
    HazardTest::AddFloatingCreature(builder, FirstVictim + static_cast<System::EntityId>(k), Nozzle + offset);
}

// A wall whose near face lies `distance` to the left of the nozzle.
void AddWallAt(GameTest::LevelBuilder& builder, float distance)
{
    builder.AddStaticBox(Wall, Nozzle + Math::Vec2(-distance - 0.5f, 0.0f), Math::Vec2(1.0f, 10.0f))
        .SetIsStaticForRaycast(true);
}

Msg::Message Special(const char* label)
{
    Msg::Message message(Vorn::Animated::SpecialMessage);
    message.SetScriptLabel(System::TString(label));
    return message;
}

class LineKillerTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }
    void TearDown() override { Stop(); }
    void Stop()
    {
        if (m_Play)
            m_Play->Stop();
        m_Play.reset();
        m_Scene.Rig().Sounds().Calls.clear();
    }

    // Plays the kit's level with the pieces `extras` adds, one step in.
    void Play(std::function<void(GameTest::LevelBuilder&)> extras)
    {
        HazardTest::SetExtras(std::move(extras));
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        m_Play->Step();
    }

    template <class T> static T& Get(System::EntityId id)
    {
        return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
    }
    LoopRecordingThrower& Thrower() { return Get<LoopRecordingThrower>(ThrowerId); }
    GameTest::LevelCreature& Creature(int k = 0)
    {
        return Get<GameTest::LevelCreature>(FirstVictim + static_cast<System::EntityId>(k));
    }
    void Deliver(const char* label) { Thrower().ProcessMessage(0, Special(label)); }
    // The channel of red in mini-level 0 reads `value` in the next step.
    void StepWithRed(float value)
    {
        m_Play->Game().AddPlayerValue(1, 0, value);
        m_Play->Step();
    }
    bool Visible(std::uint32_t effect)
    {
        const auto& effects = Thrower().GetAttachedEffects();
        const auto found = effects.find(effect);
        return found != effects.end() && found->second.Visible;
    }

    HazardTest::HazardScene m_Scene;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

TEST_F(LineKillerTest, AVictimInTheLineIsBurntAfterTheKillWaitAndTheFlameEndsAfterTheAttackDuration)
{
    for (float speed : {1.0f, 2.0f})
    {
        SCOPED_TRACE(speed);
        Play(
            [speed](GameTest::LevelBuilder& builder)
            {
                AddThrower(builder, [speed](LineKiller& k) { k.SetSpeedScale(speed); });
                AddVictim(builder, 0, Math::Vec2(-10.0f, 0.0f));
            });
        LoopRecordingThrower& thrower = Thrower();
        ASSERT_EQ(thrower.GetState(), LineKiller::Attacking) << "found at the first search";
        EXPECT_EQ(thrower.GetFlameLength(), 15.0f);
        EXPECT_FALSE(thrower.Playing);
        Deliver("Enterattack");
        ASSERT_EQ(thrower.GetState(), LineKiller::Flaming);
        EXPECT_TRUE(Visible(thrower.GetFlameEffectId()));
        EXPECT_EQ(thrower.Cue, "flamme");
        EXPECT_FLOAT_EQ(thrower.Volume, 0.6f);
        EXPECT_TRUE(thrower.Playing);
        EXPECT_FLOAT_EQ(thrower.GetAttackTimer(), 1000.0f / speed);
        EXPECT_FLOAT_EQ(thrower.GetKillTimer(), 500.0f / speed);
        // The first update at which a timer is 0 or below, in 20 ms steps.
        const auto stepsFor = [speed](float ms) { return static_cast<int>(std::ceil(ms / speed / 20.0f)); };
        int step = 0;
        while (Creature().IsAlive() && step < 100)
        {
            m_Play->Step();
            ++step;
        }
        EXPECT_EQ(step, stepsFor(500.0f)) << "dies at the update the kill wait ends";
        ASSERT_EQ(Creature().Kills.size(), 1u);
        const GameTest::TestCreature::KillCall& kill = Creature().Kills[0];
        EXPECT_EQ(kill.Kind, 3);
        EXPECT_EQ(kill.Animation, "death_blow");
        EXPECT_EQ(kill.Direction, Math::Vec2(-1.0f, 0.0f));
        EXPECT_FALSE(kill.Forced);
        while (thrower.GetState() == LineKiller::Flaming && step < 200)
        {
            m_Play->Step();
            ++step;
        }
        EXPECT_EQ(step, stepsFor(1000.0f));
        EXPECT_EQ(thrower.GetState(), LineKiller::GoingBack);
        EXPECT_FALSE(thrower.Playing);
        EXPECT_FALSE(Visible(thrower.GetFlameEffectId()));
        Deliver("Backtoidle");
        EXPECT_EQ(thrower.GetState(), LineKiller::Idle);
        Stop();
    }
}

TEST_F(LineKillerTest, AWallCutsTheFlameShortOfItAndSparesWhatIsBehind)
{
    // Within the penalty the flame is 0 from the level's load on: no length change, so no hit effect.
    const struct
    {
        float Distance;
        float Length;
        bool HitShown;
    } rows[] = {{10.0f, 5.0f, true}, {4.0f, 0.0f, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Distance);
        Play(
            [&row](GameTest::LevelBuilder& builder)
            {
                AddThrower(builder,
                           [](LineKiller& k)
                           {
                               k.SetColor("Red");
                               k.SetKillWait(0.0f);
                           });
                AddWallAt(builder, row.Distance);
                AddVictim(builder, 0, Math::Vec2(-row.Distance - 3.0f, 0.0f));
                AddVictim(builder, 1, Math::Vec2(-2.0f, 0.0f));
            });
        LoopRecordingThrower& thrower = Thrower();
        StepWithRed(1.0f);
        ASSERT_EQ(thrower.GetState(), LineKiller::Attacking);
        Deliver("Enterattack");
        StepWithRed(1.0f);
        EXPECT_NEAR(thrower.GetFlameLength(), row.Length, 1e-4f);
        EXPECT_EQ(thrower.IsHitEffectShown(), row.HitShown);
        EXPECT_EQ(thrower.GetHitEffectId() != 0, row.HitShown);
        EXPECT_EQ(Visible(thrower.GetHitEffectId()), row.HitShown) << "shown once lethal";
        EXPECT_TRUE(Creature(0).IsAlive()) << "behind the wall";
        EXPECT_EQ(Creature(1).IsAlive(), row.Length == 0.0f) << "2 ahead of the nozzle";
        Stop();
    }
}

TEST_F(LineKillerTest, AColouredFlameFollowsItsChannelDownToPointTwo)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddThrower(builder,
                       [](LineKiller& k)
                       {
                           k.SetColor("Red");
                           k.SetKillWait(0.0f);
                       });
        });
    LoopRecordingThrower& thrower = Thrower();
    StepWithRed(0.5f);
    EXPECT_EQ(thrower.GetState(), LineKiller::Idle) << "0.5 is not above 0.5";
    StepWithRed(0.51f);
    ASSERT_EQ(thrower.GetState(), LineKiller::Attacking);
    EXPECT_FLOAT_EQ(thrower.GetFlameLength(), 15.0f * 0.51f);
    Deliver("Enterattack");
    StepWithRed(0.3f);
    EXPECT_EQ(thrower.GetState(), LineKiller::Flaming);
    EXPECT_FLOAT_EQ(thrower.GetFlameLength(), 15.0f * 0.3f) << "Reach x the channel at each lethal update";
    EXPECT_FALSE(thrower.IsHitEffectShown());
    StepWithRed(0.2f);
    EXPECT_EQ(thrower.GetState(), LineKiller::Flaming) << "0.2 is not below 0.2";
    StepWithRed(0.19f);
    EXPECT_EQ(thrower.GetState(), LineKiller::GoingBack);
    EXPECT_FALSE(thrower.Playing);
    StepWithRed(0.6f);
    EXPECT_EQ(thrower.GetState(), LineKiller::Attacking) << "going back, a new attack plays at once";
}

TEST_F(LineKillerTest, ASecondTriggerWhileFlamingRestartsNothing)
{
    Play([](GameTest::LevelBuilder& builder)
         { AddThrower(builder, [](LineKiller& k) { k.SetColor("Red"); }); });
    LoopRecordingThrower& thrower = Thrower();
    StepWithRed(1.0f);
    Deliver("Enterattack");
    StepWithRed(1.0f);
    StepWithRed(1.0f);
    EXPECT_EQ(thrower.GetState(), LineKiller::Flaming);
    EXPECT_FLOAT_EQ(thrower.GetKillTimer(), 500.0f - 40.0f) << "the timers run on";
    Deliver("Enterattack");
    EXPECT_FLOAT_EQ(thrower.GetKillTimer(), 500.0f - 40.0f);
}

TEST_F(LineKillerTest, TheUpdateInWhichTheFlameEndsSweepsOnceMore)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddThrower(builder,
                       [](LineKiller& k)
                       {
                           k.SetAttackDuration(100.0f);
                           k.SetKillWait(0.0f);
                       });
            AddVictim(builder, 0, Math::Vec2(-10.0f, 0.0f));
        });
    LoopRecordingThrower& thrower = Thrower();
    // Protected, it survives the unforced kills and keeps each of them.
    Creature().Protected = true;
    Deliver("Enterattack");
    m_Play->Steps(4);
    ASSERT_EQ(thrower.GetState(), LineKiller::Flaming);
    EXPECT_EQ(Creature().Kills.size(), 4u) << "one sweep at each lethal update";
    m_Play->Step();
    EXPECT_EQ(thrower.GetState(), LineKiller::GoingBack);
    EXPECT_EQ(Creature().Kills.size(), 5u) << "and one in the update the flame ended";
    m_Play->Step();
    EXPECT_EQ(Creature().Kills.size(), 5u);
}

TEST_F(LineKillerTest, AVictimOnlyInTheFlameBoxsFarCornerIsFound)
{
    for (bool inCorner : {true, false})
    {
        SCOPED_TRACE(inCorner);
        // The box runs 15 to the left, 1.5 either side; the creature's box is 1.5 by 2.5.
        const Math::Vec2 at = inCorner ? Math::Vec2(-15.6f, 2.6f) : Math::Vec2(-15.9f, 2.6f);
        Play(
            [at](GameTest::LevelBuilder& builder)
            {
                AddThrower(builder, nullptr);
                AddVictim(builder, 0, at);
            });
        EXPECT_EQ(Thrower().GetState(), inCorner ? LineKiller::Attacking : LineKiller::Idle);
        Stop();
    }
}

} // namespace LineKillerTests
