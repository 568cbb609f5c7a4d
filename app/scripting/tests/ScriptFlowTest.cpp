// The flow actions on the level kit: counters fire inside their windows (the creature counter's opens at
// the game's scoring creatures), the random action fires one live target with no originators, the relay
// keeps its source's originators, and timers fire one update after their time is up.
#include "Entities/EntitiesManager.h"
#include "System/Random.h"
#include "Vorn/Game.h"
#include "Vorn/SAAToggle.h"
#include "Vorn/SACounter.h"
#include "Vorn/SARandomAction.h"
#include "Vorn/SARelay.h"
#include "Vorn/SATimer.h"
#include "Vorn/SAVornCounter.h"
#include "support/LevelBuilder.h"
#include "support/LevelCreature.h"
#include "support/LevelPlay.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

#include <string>

// Named inside: the test files share one translation unit in unity builds.
namespace ScriptFlowTests
{

using ScriptTest::OriginatorEvent;
using ScriptTest::RecordingAction;
using ScriptTest::ScriptScene;
using Vorn::ScriptPiece;

// Fires flow actions and checks when, and with which source, their targets run. An event piece
// starts the chain, the action under test stands in the middle, and recording targets at the end
// note each run. Counters, the random action and the relay pass the firing on within Fire itself,
// so Firings needs no updates. A timer has to be started with the scene and then updated, which
// UpdatesUntilFired does. The pieces live under the fixed ids below, so a table row releases them
// before the next row adds its own.
constexpr System::EntityId Event = 0x5C510001;
constexpr System::EntityId Flow = 0x5C510002;
constexpr System::EntityId Guard = 0x5C510003;
constexpr System::EntityId FirstTarget = 0x5C510010;
constexpr System::EntityId Crate = 0x5C510020;
constexpr System::EntityId FirstCreature = 0x5C510030;

class ScriptFlowTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running on a scene that is not ready.
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }

    OriginatorEvent& AddEvent() { return m_Scene.Add<OriginatorEvent>(Event); }
    RecordingAction& AddTarget(int k)
    {
        return m_Scene.Add<RecordingAction>(FirstTarget + static_cast<System::EntityId>(k));
    }

    ScriptScene m_Scene;
};

// One letter per execution: 1 when the target ran.
std::string Firings(OriginatorEvent& event, RecordingAction& target, int executions)
{
    std::string fired;
    for (int k = 0; k < executions; ++k)
    {
        // Only runs made inside Fire count, as nothing is updated in between; two runs in one
        // execution would still give a single 1.
        const std::size_t before = target.Runs.size();
        event.Fire();
        fired += target.Runs.size() > before ? '1' : '0';
    }
    return fired;
}

TEST_F(ScriptFlowTest, ACounterFiresAtOnceInsideItsWindowWithItsSource)
{
    const struct
    {
        // The first execution that fires, counted from 1.
        int From;
        // How many executions fire from there on; 0 sets no end. From 3 with 2, executions 3 and 4
        // of the 6 fire: 001100.
        int Count;
        const char* Fired;
    } rows[] = {
        {1, 0, "111111"},
        {2, 0, "011111"},
        {2, 1, "010000"},
        {3, 2, "001100"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.From << ", " << row.Count);
        OriginatorEvent& event = AddEvent();
        auto& counter = m_Scene.Add<Vorn::SACounter>(Flow);
        counter.SetTriggerFrom(row.From);
        counter.SetNumTriggers(row.Count);
        RecordingAction& target = AddTarget(0);
        event.Link(&counter);
        counter.Link(&target);
        EXPECT_EQ(Firings(event, target, 6), row.Fired);
        // Counting goes on outside the window: the row that fires once still counts 6.
        EXPECT_EQ(counter.GetCount(), 6);
        EXPECT_FALSE(counter.GetRunning()) << "it never stays running";
        ASSERT_FALSE(target.Runs.empty());
        EXPECT_EQ(target.Runs.front().Source, &event) << "the source is passed on";
        for (System::EntityId id : {Event, Flow, FirstTarget})
            m_Scene.Release(id);
    }
}

TEST_F(ScriptFlowTest, AnExecutionItsGuardRefusesIsNotCounted)
{
    OriginatorEvent& event = AddEvent();
    auto& counter = m_Scene.Add<Vorn::SACounter>(Flow);
    counter.SetTriggerFrom(2);
    counter.SetNumTriggers(1);
    auto& guard = m_Scene.Add<Vorn::SAAToggle>(Guard);
    RecordingAction& target = AddTarget(0);
    event.Link(&counter);
    counter.Link(&target);
    counter.AddActivator(&guard);
    // The toggle starts off: refused.
    EXPECT_EQ(Firings(event, target, 1), "0");
    EXPECT_EQ(counter.GetCount(), 0);
    guard.Execute(nullptr);
    // These are counted as 1 to 3, and the second fires. Had the refused execution been counted
    // too, the first of these would fire instead: 100.
    EXPECT_EQ(Firings(event, target, 3), "010");
}

TEST_F(ScriptFlowTest, TheCreatureCounterOpensAtTheGamesScoringCreaturesCountedWhenAsked)
{
    for (bool fifth : {false, true})
    {
        SCOPED_TRACE(fifth ? "a fifth added before the fourth execution" : "four creatures");
        GameTest::LevelPlay play(m_Scene.Rig(),
                                 [](GameTest::LevelBuilder& builder)
                                 {
                                     // Four creatures at x = 0, 10, 20 and 30, so the window would
                                     // open at the fourth execution.
                                     for (int k = 0; k < 4; ++k)
                                         builder.AddCreature(FirstCreature + static_cast<System::EntityId>(k),
                                                             Math::Vec2(10.0f * static_cast<float>(k), 2.0f),
                                                             1);
                                     builder.Flush();
                                 });
        play.Play();
        EXPECT_EQ(play.Game().GetNumVorns(), 4);
        OriginatorEvent& event = AddEvent();
        auto& counter = m_Scene.Add<Vorn::SAVornCounter>(Flow);
        RecordingAction& target = AddTarget(0);
        // The counter asks this game for its number of creatures, which is why it is started with
        // the played game and not the scene's.
        counter.OnGameStart(&play.Game());
        event.Link(&counter);
        counter.Link(&target);
        std::string fired = Firings(event, target, 3);
        if (fifth)
        {
            // The page hands a piece made during play to the game.
            m_Scene.AddCreature(FirstCreature + 4, Math::Vec2(50.0f, 2.0f));
            EXPECT_EQ(play.Game().GetNumVorns(), 5);
        }
        // With four creatures execution 4 fires, giving 000111. With a fifth added after execution
        // 3, number 4 falls short and 5 fires: 000011. A number taken once at the start would give
        // 000111 in both rows.
        fired += Firings(event, target, 3);
        EXPECT_EQ(fired, fifth ? "000011" : "000111");

        // A death lowers the creatures alive, not the count the window opens at.
        auto* first = static_cast<Vorn::Piece*>(Entities::EntitiesManager::Inst().QueryEntity(FirstCreature));
        ASSERT_NE(first, nullptr);
        static_cast<GameTest::LevelCreature*>(first)->Kill(1, "", false, Math::Vec2(0.0f, 1.0f), true);
        play.Step();
        EXPECT_EQ(play.Game().GetNumAlive(), fifth ? 4 : 3);
        EXPECT_EQ(play.Game().GetNumVorns(), fifth ? 5 : 4);
        EXPECT_EQ(Firings(event, target, 1), "1");
        play.Stop();
    }
}

TEST_F(ScriptFlowTest, WithoutAConcreteGameTheCreatureCounterCountsAndFiresNothing)
{
    OriginatorEvent& event = AddEvent();
    auto& counter = m_Scene.Add<Vorn::SAVornCounter>(Flow);
    RecordingAction& target = AddTarget(0);
    // Starts the counter in the scene's game, which gives it no number of creatures: executions
    // are counted, but no window opens.
    m_Scene.Start(counter);
    event.Link(&counter);
    counter.Link(&target);
    EXPECT_EQ(Firings(event, target, 3), "000");
    EXPECT_EQ(counter.GetCount(), 3);
}

TEST_F(ScriptFlowTest, TheRandomActionFiresOneLiveTargetWithItselfAsSourceAndNoOriginators)
{
    OriginatorEvent& event = AddEvent();
    m_Scene.AddCrate(Crate);
    event.Originators = {Crate};
    auto& random = m_Scene.Add<Vorn::SARandomAction>(Flow);
    event.Link(&random);
    for (int k = 0; k < 3; ++k)
        random.Link(&AddTarget(k));
    // The middle one of three linked targets goes, after the links were made, so the action has to
    // find out by itself.
    m_Scene.Release(FirstTarget + 1);
    const std::uint32_t seed = 0x5EED1234;
    for (int draw = 0; draw < 4; ++draw)
    {
        SCOPED_TRACE(draw);
        // Seeded twice with the same value: the first draw predicts, the second is left to the
        // action. The remainder is taken by 2, not 3, so the dead target has to be dropped before
        // the draw; 0 means the first target, 1 the last.
        Tsrand(seed + static_cast<std::uint32_t>(draw), 0);
        const std::uint32_t expected = Trand(0) % 2;
        Tsrand(seed + static_cast<std::uint32_t>(draw), 0);
        auto& first =
            *static_cast<RecordingAction*>(Entities::EntitiesManager::Inst().QueryEntity(FirstTarget));
        auto& last =
            *static_cast<RecordingAction*>(Entities::EntitiesManager::Inst().QueryEntity(FirstTarget + 2));
        first.Runs.clear();
        last.Runs.clear();
        event.Fire();
        RecordingAction& chosen = expected == 0 ? first : last;
        RecordingAction& other = expected == 0 ? last : first;
        ASSERT_EQ(chosen.Runs.size(), 1u) << "the deleted target is not among the choices";
        EXPECT_TRUE(other.Runs.empty());
        // Unlike the counter and the relay, the random action names itself as the source, so the
        // event's crate does not reach the target.
        EXPECT_EQ(chosen.Runs.front().Source, &random);
        EXPECT_TRUE(chosen.Runs.front().Originators.empty());
    }
    EXPECT_EQ(random.GetTargetIds().size(), 2u) << "the deleted target's id was dropped";
}

TEST_F(ScriptFlowTest, ARandomActionWithoutLiveTargetsFiresNothing)
{
    OriginatorEvent& event = AddEvent();
    auto& random = m_Scene.Add<Vorn::SARandomAction>(Flow);
    event.Link(&random);
    random.Link(&AddTarget(0));
    m_Scene.Release(FirstTarget);
    event.Fire();
    // The released id is dropped on firing, and the action still ends at once with nothing to
    // fire.
    EXPECT_TRUE(random.GetTargetIds().empty());
    EXPECT_FALSE(random.GetRunning());
}

TEST_F(ScriptFlowTest, TheRelayFiresEveryTargetAtOnceWithItsSourceSoItsOriginatorsPassThrough)
{
    OriginatorEvent& event = AddEvent();
    m_Scene.AddCrate(Crate);
    event.Originators = {Crate};
    auto& relay = m_Scene.Add<Vorn::SARelay>(Flow);
    event.Link(&relay);
    RecordingAction& first = AddTarget(0);
    RecordingAction& second = AddTarget(1);
    // This target takes its relationships from its source's originators, so the crate arrives only
    // if the relay passes on the event and not itself.
    second.SetRunOnOriginators(true);
    relay.Link(&first);
    relay.Link(&second);
    relay.Link(&m_Scene.AddCrate(Crate + 1));
    EXPECT_TRUE(relay.GetRelationshipIds().empty()) << "a relay takes no relationships";
    event.Fire();
    ASSERT_EQ(first.Runs.size(), 1u);
    ASSERT_EQ(second.Runs.size(), 1u);
    EXPECT_EQ(first.Runs.front().Source, &event);
    EXPECT_EQ(first.Runs.front().Originators, std::vector<System::EntityId>({Crate}));
    EXPECT_EQ(second.Runs.front().Relationships, std::vector<System::EntityId>({Crate}));
    EXPECT_FALSE(relay.GetRunning());
}

// The updates after the execution until the target ran (0: not within the limit).
int UpdatesUntilFired(Vorn::SATimer& timer, RecordingAction& target, int limit)
{
    const std::size_t before = target.Runs.size();
    for (int update = 1; update <= limit; ++update)
    {
        // Updates the timer alone, by 20 ms, so the target's run must be recorded from within this
        // call.
        timer.Update(20.0f);
        if (target.Runs.size() > before)
            return update;
    }
    return 0;
}

TEST_F(ScriptFlowTest, ATimerFiresTheUpdateAfterItsTimeIsUp)
{
    const struct
    {
        float Seconds;
        int Updates;
    } rows[] = {{1.0f, 51}, {0.0f, 1}, {-1.0f, 1}, {0.05f, 4}};
    // 1 s is 1000 ms: 50 updates bring it to 0 and the 51st fires. 0.05 s goes from 50 over 30 and
    // 10 to -10 in three updates and fires in the fourth. Zero or less is up from the start and
    // fires in the first.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Seconds);
        auto& timer = m_Scene.Add<Vorn::SATimer>(Flow);
        timer.SetTime(row.Seconds);
        RecordingAction& target = AddTarget(0);
        timer.Link(&target);
        m_Scene.Start(timer);
        timer.Trigger(nullptr);
        EXPECT_EQ(UpdatesUntilFired(timer, target, 100), row.Updates);
        EXPECT_FALSE(timer.GetRunning());
        EXPECT_EQ(UpdatesUntilFired(timer, target, 60), 0) << "once";
        EXPECT_LT(timer.GetRemaining(), 0.0f) << "it keeps counting below zero while idle";
        for (System::EntityId id : {Flow, FirstTarget})
            m_Scene.Release(id);
    }
}

TEST_F(ScriptFlowTest, ATimerExecutedAgainRestartsFromTheFullTimeAndFiresOnce)
{
    auto& timer = m_Scene.Add<Vorn::SATimer>(Flow);
    RecordingAction& target = AddTarget(0);
    timer.Link(&target);
    m_Scene.Start(timer);
    timer.Trigger(nullptr);
    // 30 updates use 600 of the 1000 ms. Without a restart the timer would fire 21 updates later;
    // 51 show that the full time is counted again.
    EXPECT_EQ(UpdatesUntilFired(timer, target, 30), 0);
    timer.Trigger(nullptr);
    EXPECT_EQ(UpdatesUntilFired(timer, target, 100), 51);
    EXPECT_EQ(target.Runs.size(), 1u);
}

TEST_F(ScriptFlowTest, OutsidePlayATimerNeverCounts)
{
    auto& timer = m_Scene.Add<Vorn::SATimer>(Flow);
    RecordingAction& target = AddTarget(0);
    timer.Link(&target);
    // Triggered without m_Scene.Start: after 2000 ms of updates the default 1000 ms are untouched
    // and the timer still waits.
    timer.Trigger(nullptr);
    EXPECT_EQ(UpdatesUntilFired(timer, target, 100), 0);
    EXPECT_FLOAT_EQ(timer.GetRemaining(), 1000.0f);
    EXPECT_TRUE(timer.GetRunning());
}

} // namespace ScriptFlowTests
