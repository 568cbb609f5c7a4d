// Firing actions: the nesting limit, guards, the one-update delay of a plain action, originators along a
// chain, re-triggering, updates without a game and under the pauses, and the AI controller lookup.
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/AIController.h"
#include "Vorn/SAAToggle.h"
#include "Vorn/SAActivator.h"
#include "Vorn/ScriptAction.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace ScriptActionTests
{

using ScriptTest::FiringAction;
using ScriptTest::OriginatorEvent;
using ScriptTest::RecordingAction;
using ScriptTest::ScriptScene;
using Vorn::ScriptAction;

// Links events, actions and guards in a bare scene, fires them, and checks what the actions
// counted or saw. A firing passes from a piece to its linked targets, either at once or in a later
// Update, which most tests here call by hand. Start puts an action in a game; until then a pending
// firing is not passed on. The pause test goes through whole rig steps instead, because there the
// manager decides which actions are updated.
constexpr System::EntityId Event = 0x5C100001;
constexpr System::EntityId First = 0x5C100002;
constexpr System::EntityId Second = 0x5C100003;
constexpr System::EntityId Third = 0x5C100004;
constexpr System::EntityId CrateA = 0x5C100010;
constexpr System::EntityId CrateB = 0x5C100011;
constexpr System::EntityId Guard = 0x5C100020;
// Compared with the whole captured log, so it has to match the logged text letter for letter,
// including its spelling and final line break.
const char* const NestingError =
    "ERROR> ScriptAction check counter has reach its maximum value. Please ensure you "
    "do not have a loop between actions.\n";

class ScriptActionTest : public testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, so no test works on a
    // scene that did not come up.
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }

    ScriptScene m_Scene;
    // Declared after m_Scene, so the capture is constructed once the scene stands and is destroyed
    // before it.
    TestSupport::LogCapture m_Log;
};

TEST_F(ScriptActionTest, TwentyNestedTriggersRunTheTwentyFirstIsRefusedAndTheNextFiringRunsAgain)
{
    auto& event = m_Scene.Add<OriginatorEvent>(Event);
    auto& first = m_Scene.Add<FiringAction>(First);
    auto& second = m_Scene.Add<FiringAction>(Second);
    event.Link(&first);
    first.Link(&second);
    // Closes the loop: without a limit, one firing would go round between the two actions forever.
    second.Link(&first);

    // Runs alternate between the actions, ten each, and the twenty-first trigger, due to go to
    // first again, is refused with one log line. The counters add up over both passes to 40 and
    // 20, which holds only if the nesting count is back at zero after a refusal.
    for (int firing = 1; firing <= 2; ++firing)
    {
        m_Log.Clear();
        event.Fire();
        EXPECT_EQ(first.Executions + second.Executions, 20 * firing);
        EXPECT_EQ(first.Executions, 10 * firing);
        EXPECT_EQ(m_Log.Text(), NestingError);
    }
}

TEST_F(ScriptActionTest, AFailingGuardStopsTheActionAndItsTargets)
{
    auto& event = m_Scene.Add<OriginatorEvent>(Event);
    auto& first = m_Scene.Add<FiringAction>(First);
    auto& second = m_Scene.Add<RecordingAction>(Second);
    auto& guard = m_Scene.Add<Vorn::SAAToggle>(Guard);
    event.Link(&first);
    first.Link(&second);
    // The link runs from the guard to the guarded action, the opposite of a target link.
    guard.Link(&first);

    event.Fire();
    EXPECT_EQ(first.Executions, 0);
    // second has no guard of its own; it stays idle because first does not pass the firing on.
    EXPECT_TRUE(second.Runs.empty());

    guard.Trigger(nullptr); // on
    event.Fire();
    EXPECT_EQ(first.Executions, 1);
    EXPECT_EQ(second.Runs.size(), 1u);
}

TEST_F(ScriptActionTest, APlainActionPassesTheFiringOnOneUpdateLaterAndOnlyInAGame)
{
    auto& event = m_Scene.Add<OriginatorEvent>(Event);
    auto& plain = m_Scene.Add<ScriptAction>(First);
    auto& last = m_Scene.Add<RecordingAction>(Second);
    event.Link(&plain);
    plain.Link(&last);

    // The firing stays pending through the Update outside a game and survives Start. The first
    // Update after Start hands it to last and ends the running state, and the one after that finds
    // nothing left to pass on.
    event.Fire();
    EXPECT_TRUE(plain.GetRunning());
    plain.Update(20.0f);
    EXPECT_TRUE(last.Runs.empty()) << "without a game nothing advances";
    EXPECT_TRUE(plain.GetRunning());

    m_Scene.Start(plain);
    EXPECT_TRUE(last.Runs.empty()) << "not in the step it was fired";
    plain.Update(20.0f);
    ASSERT_EQ(last.Runs.size(), 1u);
    EXPECT_EQ(last.Runs[0].Source, &plain);
    EXPECT_FALSE(plain.GetRunning());
    plain.Update(20.0f);
    EXPECT_EQ(last.Runs.size(), 1u) << "fired once";
}

TEST_F(ScriptActionTest, ARunningActionFiresItsTargetsAtTheFirstUpdateItNoLongerRuns)
{
    auto& busy = m_Scene.Add<RecordingAction>(First);
    auto& last = m_Scene.Add<RecordingAction>(Second);
    busy.Link(&last);
    m_Scene.Start(busy);
    // Setting Running by hand keeps the action busy through two updates, so the test decides when
    // it ends. Its target waits for the first Update after the flag is cleared.
    busy.Running = true;
    busy.Trigger(nullptr);
    busy.Update(20.0f);
    busy.Update(20.0f);
    EXPECT_TRUE(last.Runs.empty());
    busy.Running = false;
    busy.Update(20.0f);
    EXPECT_EQ(last.Runs.size(), 1u);
}

TEST_F(ScriptActionTest, OriginatorsTravelThroughAPlainActionAndAreSeenOnlyWhileTriggered)
{
    auto& event = m_Scene.Add<OriginatorEvent>(Event);
    auto& plain = m_Scene.Add<ScriptAction>(First);
    // With RunOnOriginators set, the originators of a firing are added to the action's own
    // relationships while it runs: CrateA from the link, then CrateB from the event.
    auto& last = m_Scene.Add<RecordingAction>(
        Second, Math::Vec2(0.0f, 0.0f), [](RecordingAction& action) { action.SetRunOnOriginators(true); });
    auto& own = m_Scene.AddCrate(CrateA);
    // CrateB is linked to nothing and reaches last only as the event's originator, by way of
    // plain.
    m_Scene.AddCrate(CrateB);
    last.Link(&own);
    event.Originators = {CrateB};
    event.Link(&plain);
    plain.Link(&last);
    m_Scene.Start(plain);

    event.Fire();
    EXPECT_EQ(plain.GetOriginatorIds(), Vorn::ScriptPiece::IdList({CrateB}));
    plain.Update(20.0f);
    ASSERT_EQ(last.Runs.size(), 1u);
    EXPECT_EQ(last.Runs[0].Relationships, std::vector<System::EntityId>({CrateA, CrateB}));
    EXPECT_EQ(last.Runs[0].Originators, std::vector<System::EntityId>({CrateB}));
    EXPECT_TRUE(plain.GetOriginatorIds().empty()) << "cleared once passed on";

    Vorn::ScriptPiece::PieceList later;
    last.GetRelationships(later);
    ASSERT_EQ(later.size(), 1u) << "outside Trigger only its own";
    EXPECT_EQ(later[0]->GetId(), CrateA);
}

TEST_F(ScriptActionTest, ARunningActionTriggeredAgainRunsAgainWithTheNewOriginators)
{
    // Both of these are events. Third is merely a free id for the second one, while First names
    // the action.
    auto& first = m_Scene.Add<OriginatorEvent>(Event);
    auto& second = m_Scene.Add<OriginatorEvent>(Third);
    auto& action = m_Scene.Add<RecordingAction>(First);
    m_Scene.AddCrate(CrateA);
    m_Scene.AddCrate(CrateB);
    first.Originators = {CrateA};
    second.Originators = {CrateB};
    first.Link(&action);
    second.Link(&action);
    // Still running when the second event fires, the action is not skipped: it runs again, and its
    // stored originators are replaced, leaving {CrateB} and not {CrateA, CrateB}.
    action.Running = true;

    first.Fire();
    second.Fire();
    ASSERT_EQ(action.Runs.size(), 2u);
    EXPECT_EQ(action.Runs[1].Originators, std::vector<System::EntityId>({CrateB}));
    EXPECT_EQ(action.GetOriginatorIds(), Vorn::ScriptPiece::IdList({CrateB}));
}

TEST_F(ScriptActionTest, UpdateWhenPausedKeepsAnActionUpdatingUnderTheGamePauseButNotTheMasterPause)
{
    auto& paused = m_Scene.Add<RecordingAction>(
        First, Math::Vec2(0.0f, 0.0f), [](RecordingAction& action) { action.SetUpdateWhenPaused(true); });
    auto& plain = m_Scene.Add<RecordingAction>(Second);
    EXPECT_TRUE(paused.UpdateWhenGamePaused());
    EXPECT_FALSE(plain.UpdateWhenGamePaused());
    Entities::EntitiesManager& manager = m_Scene.Rig().Manager();
    const auto step = [&]
    {
        m_Scene.Rig().BeginStep(20.0f);
        m_Scene.Rig().EndStep(20.0f);
    };
    // A step without any pause comes first. It shows that plain is updated at all, so its
    // unchanged count later can be put down to the pause.
    step();
    const int pausedBefore = paused.Updates;
    const int plainBefore = plain.Updates;
    EXPECT_GT(plainBefore, 0);

    manager.SetGamePause(true);
    step();
    EXPECT_EQ(paused.Updates, pausedBefore + 1);
    EXPECT_EQ(plain.Updates, plainBefore);

    // Set on top of the game pause, which is still on: the option that carried the action through
    // that one does not help here.
    manager.SetMasterPause(true);
    step();
    EXPECT_EQ(paused.Updates, pausedBefore + 1);
    EXPECT_EQ(plain.Updates, plainBefore);
    // The pauses are state of the manager, not of the actions, so both are lifted before the test
    // ends.
    manager.SetMasterPause(false);
    manager.SetGamePause(false);
    step();
}

TEST_F(ScriptActionTest, FindAIControllerTakesTheLastAIController)
{
    // Registration comes before the table is built, so that the table can take in the new class.
    Vorn::AIController::RegClass();
    CF::ClassFactory::Inst().BuildInheritanceTable();
    auto& crate = m_Scene.AddCrate(CrateA);
    // Neither a crate without controllers nor a null piece is an error: both give null.
    EXPECT_EQ(Vorn::FindAIController(&crate), nullptr);
    EXPECT_EQ(Vorn::FindAIController(nullptr), nullptr);
    auto* first = static_cast<Vorn::AIController*>(Vorn::AIController::Inst());
    auto* last = static_cast<Vorn::AIController*>(Vorn::AIController::Inst());
    crate.AddController(first, false);
    crate.AddController(last, false);
    EXPECT_EQ(Vorn::FindAIController(&crate), last);
}

} // namespace ScriptActionTests
