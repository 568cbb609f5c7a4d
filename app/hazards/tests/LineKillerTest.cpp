// Flame throwers in play on the level kit: the uncoloured cycle and its timers, the flame cut by a wall,
// the coloured flame's length and thresholds, the kill wait, a second trigger, the last sweep and the
// flame box's far corner.
#include "Entities/EntitiesManager.h"
#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Game.h"
#include "Vorn/ICreature.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LineKiller.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/StaticBody.h"
#include "Vorn/VornObject.h"
#include "support/HazardModels.h"
#include "support/HazardScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelCreature.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace LineKillerTests
{

using Vorn::LineKiller;

// Victims take the ids FirstVictim, FirstVictim + 1 and so on, so a level has room for 16 of them
// (0x10 to 0x1F in the last byte) before they would meet the wall's id.
constexpr System::EntityId ThrowerId = 0x6C110001;
constexpr System::EntityId FirstVictim = 0x6C110010;
constexpr System::EntityId Wall = 0x6C110020;
constexpr System::EntityId Crate = 0x6C110030;
// In mini-level 0 of the kit's level, above its ground; the flame runs to the left.
const Math::Vec2 Nozzle(-20.0f, 30.0f);

// A touch event built by hand, so that a test can pick the toucher and the contact flag without
// bringing two bodies together. A null toucher stands for a static piece, and a contact of 0 for a
// touch without the flag.
Msg::Message Touch(Vorn::RigidBody* toucher, int contact)
{
    Msg::Message touch(Vorn::Animated::TouchEvent);
    touch.SetEvent(true);
    touch.SetVoidData(toucher);
    touch.SetIntData(contact);
    return touch;
}

// Keeps the loop sound's state instead of playing it, and counts its hit reactions.
class LoopRecordingThrower : public LineKiller
{
public:
    // The base is not called, so no sound is started. Cue and Volume keep their last values after
    // a stop; Playing alone tells whether the loop is on.
    void PlayLoopSound(const System::TString& cue, float volume, float /*pitch*/) override
    {
        Cue = cue;
        Volume = volume;
        Playing = true;
    }
    void StopLoopSound() override { Playing = false; }
    // Counts first and then hands the hit on to LineKiller, so the thrower reacts as it would
    // without the recording.
    void Damage(const Math::Vec2& direction, const Math::Vec2& position, const System::TString& fromAbove,
                const HitTable& upper, const HitTable& lower) override
    {
        ++Hits;
        LastFromAbove = fromAbove;
        LineKiller::Damage(direction, position, fromAbove, upper, lower);
    }

    System::TString Cue;
    float Volume = 0.0f;
    bool Playing = false;
    int Hits = 0;
    System::TString LastFromAbove;
};

// The setup runs after the defaults below and before the piece joins the level, so it can override
// each of them and the level is built with the final values. An empty setup is skipped. No colour
// is set here: a thrower stays uncoloured unless its setup names one.
void AddThrower(GameTest::LevelBuilder& builder, const std::function<void(LineKiller&)>& setup)
{
    auto* thrower = new LoopRecordingThrower();
    thrower->SetShapeType(Vorn::ST_Rect);
    thrower->SetSize(Math::Vec2(2.0f, 2.0f));
    thrower->SetFixed(true);
    thrower->SetGravityApplies(false);
    thrower->SetCollisionMask(GameTest::LevelBuilder::BodyMask(ThrowerId));
    // Creatures are what the flame looks for, and a touch by one of them does not count as a hit.
    // A crate is no creature, so it can cause the hit reaction.
    thrower->SetAttacked(Vorn::ICreature::ClassId);
    thrower->SetAttackEffect("flame");
    thrower->SetAttackHitEffect("flame_hit");
    if (setup)
        setup(*thrower);
    builder.AddPiece(thrower, ThrowerId, Nozzle);
}

// The offset is measured from the nozzle. As the flame runs to the left, a negative x lies ahead
// of it.
void AddVictim(GameTest::LevelBuilder& builder, int k, const Math::Vec2& offset)
{
    HazardTest::AddFloatingCreature(builder, FirstVictim + static_cast<System::EntityId>(k), Nozzle + offset);
}

// A wall whose near face lies `distance` to the left of the nozzle.
void AddWallAt(GameTest::LevelBuilder& builder, float distance)
{
    // The wall is 1 wide, so its centre goes half a unit past the near face. For a distance of 10
    // the centre is at x = -20 - 10.5 = -30.5 and the near face at -30.
    builder.AddStaticBox(Wall, Nozzle + Math::Vec2(-distance - 0.5f, 0.0f), Math::Vec2(1.0f, 10.0f))
        .SetIsStaticForRaycast(true);
}

// A label as the thrower's animation would send it. The tests send these themselves to move the
// thrower on: "Enterattack" takes it from Attacking to Flaming, "Backtoidle" from GoingBack to
// Idle.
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
    // Also ends the play when a failed ASSERT leaves a test before its own Stop.
    void TearDown() override { Stop(); }
    void Stop()
    {
        // Tests with several rows stop after each one, so TearDown can arrive here with no play
        // left.
        if (m_Play)
            m_Play->Stop();
        m_Play.reset();
        // The rig outlives each play, so its recorded sound calls are dropped here and do not run
        // on into the next one.
        m_Scene.Rig().Sounds().Calls.clear();
    }

    // Plays the kit's level with the pieces `extras` adds, one step in.
    void Play(std::function<void(GameTest::LevelBuilder&)> extras)
    {
        // BuildWithExtras is passed as a plain function and cannot carry the pieces itself, so
        // they have to be set before the play is made and started.
        HazardTest::SetExtras(std::move(extras));
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        // The thrower's first search has run when this returns, so a test can check for Attacking
        // straight away.
        m_Play->Step();
    }

    // Neither the lookup nor the cast is checked: the id must belong to a piece of the running
    // level and T must be its class. Fetch the reference again after each Play, since every row
    // builds its own level.
    template <class T> static T& Get(System::EntityId id)
    {
        return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
    }
    LoopRecordingThrower& Thrower() { return Get<LoopRecordingThrower>(ThrowerId); }
    GameTest::LevelCreature& Creature(int k = 0)
    {
        return Get<GameTest::LevelCreature>(FirstVictim + static_cast<System::EntityId>(k));
    }
    // Calls the thrower directly, so the label has taken effect on return and no time has passed
    // on the timers.
    void Deliver(const char* label) { Thrower().ProcessMessage(0, Special(label)); }
    // The channel of red in mini-level 0 reads `value` in the next step.
    void StepWithRed(float value)
    {
        // The value must be in before the step, because the update inside that step reads it.
        m_Play->Game().AddPlayerValue(1, 0, value);
        m_Play->Step();
    }
    // An effect that is not attached counts as hidden. The wall test relies on this when no hit
    // effect was made and its id is 0.
    bool Visible(std::uint32_t effect)
    {
        const auto& effects = Thrower().GetAttachedEffects();
        const auto found = effects.find(effect);
        return found != effects.end() && found->second.Visible;
    }

    HazardTest::HazardScene m_Scene;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

// The speed scale divides both waits. At speed 1 they are 500 and 1000 ms, which is 25 and 50
// steps; at speed 2 they are 250 and 500 ms, which is 12.5 rounded up to 13 steps, and 25.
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
        // The victim 10 ahead does not shorten the flame, which keeps its full length of 15.
        EXPECT_EQ(thrower.GetFlameLength(), 15.0f);
        EXPECT_FALSE(thrower.Playing);
        Deliver("Enterattack");
        ASSERT_EQ(thrower.GetState(), LineKiller::Flaming);
        EXPECT_TRUE(Visible(thrower.GetFlameEffectId()));
        EXPECT_EQ(thrower.Cue, "flamme");
        EXPECT_FLOAT_EQ(thrower.Volume, 0.6f);
        EXPECT_TRUE(thrower.Playing);
        // No step has run since the label, so both timers still hold their full values.
        EXPECT_FLOAT_EQ(thrower.GetAttackTimer(), 1000.0f / speed);
        EXPECT_FLOAT_EQ(thrower.GetKillTimer(), 500.0f / speed);
        // The first update at which a timer is 0 or below, in 20 ms steps.
        const auto stepsFor = [speed](float ms) { return static_cast<int>(std::ceil(ms / speed / 20.0f)); };
        int step = 0;
        // The limit only keeps a creature that never dies from hanging the test; the later of the
        // two expected deaths comes at step 25.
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
        // The count goes on from the death instead of restarting, because both timers started
        // together at the label. The flame therefore ends 50 steps after it at speed 1, not 75.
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

// A wall leaves the flame its distance less 5, and never less than 0: a wall at 10 gives 5, a wall
// at 4 gives 0. The victims behind the walls stand 13 and 7 ahead, within the uncut 15, so only
// the wall can spare them.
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
        // With the channel at 1 the flame would have its full reach, so any shortening comes from
        // the wall.
        StepWithRed(1.0f);
        ASSERT_EQ(thrower.GetState(), LineKiller::Attacking);
        Deliver("Enterattack");
        // One update is enough: with a kill wait of 0 the flame is lethal in the first update
        // after the label.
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

// The two thresholds differ on purpose of the check: an attack starts only above 0.5 and a burning
// flame ends only below 0.2. Between them the thrower keeps its state, as 0.3 shows here by
// leaving it Flaming.
TEST_F(LineKillerTest, AColouredFlameFollowsItsChannelDownToPointTwo)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddThrower(builder,
                       [](LineKiller& k)
                       {
                           k.SetColor("Red");
                           // Without the wait the flame is lethal from the first update, so its
                           // length follows the channel in the very next step.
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
    // "Backtoidle" was not delivered, so this attack starts from GoingBack and not from Idle.
    StepWithRed(0.6f);
    EXPECT_EQ(thrower.GetState(), LineKiller::Attacking) << "going back, a new attack plays at once";
}

// No victim is placed, since a coloured thrower is set off by its channel alone. Two steps of 20
// ms bring the kill timer from 500 to 460; a restart by the second label would show as 500 again.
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

// The 100 ms of the attack last five updates of 20 ms. Four leave 20 ms on the timer; the fifth
// brings it to 0 and ends the flame, yet still sweeps, which makes five kills. A sixth step adds
// none.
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
    // Half the creature's box is 0.75 by 1.25. At (-15.6, 2.6) its near corner is at (-14.85,
    // 1.35), inside the flame box by 0.15 each way. At x = -15.9 the corner is at -15.15, just
    // past the end of the box, and nothing is found.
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

// The first row meets every condition, and each later row breaks a single one, so a row that fails
// points at the condition behind it.
TEST_F(LineKillerTest, OnlyAHardHitOfAnotherClassOnAWaitingUnscriptedThrowerPlaysTheHitReaction)
{
    enum Toucher
    {
        HardCrate,
        SoftCrate,
        DeafCrate, // its body answers no contact
        Victim,
        Nothing, // a static piece arrives as no piece
    };
    const struct
    {
        const char* Case;
        Toucher By;
        bool HasDamage;
        int Contact;
        bool Attacking; // a victim in its line
        bool Scripted;
        int Hits;
    } rows[] = {
        {"a hard hit", HardCrate, true, 1, false, false, 1},
        {"without HasDamage", HardCrate, false, 1, false, false, 0},
        {"too soft", SoftCrate, true, 1, false, false, 0},
        {"no contact flag", HardCrate, true, 0, false, false, 0},
        {"a victim", Victim, true, 1, false, false, 0},
        {"a static piece", Nothing, true, 1, false, false, 0},
        {"a crate that answers no contact", DeafCrate, true, 1, false, false, 0},
        {"attacking", HardCrate, true, 1, true, false, 0},
        {"scripted", HardCrate, true, 1, false, true, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        Play(
            [&row](GameTest::LevelBuilder& builder)
            {
                AddThrower(builder,
                           [&row](LineKiller& k)
                           {
                               k.SetHasDamage(row.HasDamage);
                               k.SetAnimDamage(1.0f);
                           });
                // Above the nozzle, out of the flame's line.
                Vorn::DynamicBody& crate =
                    builder.AddCrate(Crate, Nozzle + Math::Vec2(0.0f, 4.0f), Math::Vec2(2.0f, 2.0f));
                crate.SetGravityApplies(false);
                crate.SetDensity(5.0f);
                // Either 10 ahead in the flame's line, which sets the thrower attacking, or 8
                // above it. There the creature's box starts at 6.75, well clear of the flame's
                // half width of 1.5, and the thrower stays idle.
                AddVictim(builder, 0, row.Attacking ? Math::Vec2(-10.0f, 0.0f) : Math::Vec2(0.0f, 8.0f));
            });
        LoopRecordingThrower& thrower = Thrower();
        ASSERT_EQ(thrower.GetState(), row.Attacking ? LineKiller::Attacking : LineKiller::Idle);
        // Set only after the state check, so the script alone is what sets this row apart from the
        // first.
        if (row.Scripted)
            thrower.SetScriptedAction(new Vorn::ScriptedSequence(), false);
        Vorn::RigidBody& crate = Get<Vorn::RigidBody>(Crate);
        // No step runs between here and the touch, so the crate does not move. Its velocity serves
        // only to make the hit hard (40 downwards) or soft (0.1).
        crate.SetLinearVelocity(Math::Vec2(0.0f, row.By == SoftCrate ? -0.1f : -40.0f), 0);
        crate.GetMainObject()->SetRespondsToContacts(row.By != DeafCrate);
        // The victim comes down as fast as the hard crate, so its row cannot pass merely because
        // the touch was too soft.
        Creature().SetLinearVelocity(Math::Vec2(0.0f, -40.0f), 0);
        Vorn::RigidBody* toucher = row.By == Victim    ? static_cast<Vorn::RigidBody*>(&Creature())
                                   : row.By == Nothing ? nullptr
                                                       : &crate;
        thrower.ProcessMessage(0, Touch(toucher, row.Contact));
        EXPECT_EQ(thrower.Hits, row.Hits);
        if (row.Hits > 0)
        {
            // The crate lies above the thrower and moves down onto it.
            EXPECT_EQ(thrower.LastFromAbove, "hit_high");
        }
        Stop();
    }
}

TEST_F(LineKillerTest, TheReachArrowStartsAtTheNozzleTagInTheAppliedColourAndScrollsWithTheUpdates)
{
    // The nozzle's spot lies 3 left of and 0.5 above the piece's origin.
    Math::Mat4 nozzle = Math::Mat4::Identity;
    nozzle.SetPosition(Math::Vec3(-3.0f, 0.5f, 0.0f));
    // The model has to be written before Play, as the thrower names it in its setup and takes the
    // nozzle from the tag while the level is built.
    HazardTest::WriteTaggedModel(m_Scene.Rig().Meshes(), "thrower", {System::FourCC("BODY")},
                                 {{System::FourCC("ATTK"), nozzle}});
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddThrower(builder,
                       [](LineKiller& k)
                       {
                           k.SetModel(System::TString("thrower"));
                           k.SetColor("Red");
                           k.SetReach(20.0f);
                       });
        });
    LoopRecordingThrower& thrower = Thrower();
    const Math::Vec3 at = thrower.GetPosition();
    const Math::Vec2 origin = Math::Vec2(at.x, at.y) + Math::Vec2(-3.0f, 0.5f);
    EXPECT_NEAR(thrower.GetFlameOrigin().x, origin.x, 1e-4f);
    EXPECT_NEAR(thrower.GetFlameOrigin().y, origin.y, 1e-4f);
    // Play has already run one step, so these four make five updates: -5 x 20 ms x 0.001 = -0.1.
    m_Play->Steps(4);
    EXPECT_FLOAT_EQ(thrower.GetArrowChronometer(), -5.0f * 20.0f * 0.001f) << "five updates of 20 ms";
    using Colored = New3D::DXDefaultVertices::Colored;
    Vorn::ColoredDrawBatch batch(64, 8, 0);
    Vorn::LevelContext context;
    context.ColoredBatch = &batch;
    Vorn::LevelContext* own = thrower.GetContext();
    // The thrower draws into the test's own batch, which then holds nothing but the arrow.
    thrower.SetContext(&context);
    // Asks the batch for no vertices at all, which gives its current write position. One call
    // before the drawing and one after it enclose just what the arrow added.
    const auto cursor = [&batch]()
    {
        return batch.AddPrimitives(0x7E57, 0, &Math::Mat4::Identity, New3D::PrimitiveType::PointList, 0,
                                   nullptr, false);
    };
    Colored* first = cursor();
    thrower.DrawHelpers(m_Scene.Rig().Camera(), 0, true);
    const std::vector<Colored> vertices(first, cursor());
    // Put back before the first ASSERT below, which could leave the test while the thrower still
    // pointed at the local context.
    thrower.SetContext(own);
    ASSERT_EQ(vertices.size(), 6u);
    // Pairs at the nozzle, at the reach (20 to the left) and at the head's end (2 further).
    const float along[] = {origin.x, origin.x - 20.0f, origin.x - 22.0f};
    // The two vertices of a pair lie on either side of the arrow's middle line, so their mean is
    // compared with that line.
    for (unsigned pair = 0; pair < 3; ++pair)
    {
        SCOPED_TRACE(pair);
        EXPECT_NEAR((vertices[2 * pair].x + vertices[2 * pair + 1].x) / 2, along[pair], 1e-3f);
        EXPECT_NEAR((vertices[2 * pair].y + vertices[2 * pair + 1].y) / 2, origin.y, 1e-3f);
    }
    EXPECT_NEAR(std::fabs(vertices[0].y - vertices[1].y), 2.5f, 1e-4f) << "the gurth is the half width";
    EXPECT_FLOAT_EQ(vertices[0].v, thrower.GetArrowChronometer());
    const Math::Color& red = thrower.GetAppliedColor();
    // The alpha is the top byte of the packed colour: 0.8 x 255 = 204. Red is the byte below it,
    // rounded to the nearest whole number by the added 0.5.
    EXPECT_EQ(vertices[0].color >> 24, 204u) << "alpha 0.8";
    EXPECT_EQ((vertices[0].color >> 16) & 0xFF, static_cast<unsigned>(red.r * 255.0f + 0.5f));
}

} // namespace LineKillerTests
