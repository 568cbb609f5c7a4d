// The player-control action in the real game on the level kit: control is removed and restored once each
// way, the skip widget follows at the step's watch while a mini-level is in play, and Page Down starts the
// game's skip on its rising edge.
#include "Input/IKeyboard.h"
#include "Input/InputEvent.h"
#include "Input/InputManager.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/Game.h"
#include "Vorn/MyApp.h"
#include "Vorn/SAPlayerControl.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

#include <memory>

// Named inside: the test files share one translation unit in unity builds.
namespace ScriptPlayerControlTests
{

using Vorn::SAPlayerControl;

constexpr System::EntityId Remove = 0x5C520001;
constexpr System::EntityId Restore = 0x5C520002;
constexpr System::EntityId Second = 0x5C520003;

// The level starts empty, because SetUp adds the actions itself once play has begun.
void BuildNothing(GameTest::LevelBuilder& /*builder*/) {}

class ScriptPlayerControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Scene.Ok());
        m_App = std::make_unique<MyApp>("Skip", 640, 480, 0, nullptr, nullptr);
        UI::WidgetManager& widgets = *UI::WidgetManager::Inst();
        // The parent comes before its child. The last slash splits each path: "/GameUI/Skip" gives
        // the name "Skip" under "/GameUI", and "/GameUI" gives the name "GameUI" under an empty
        // parent path.
        for (const char* path : {"/GameUI", "/GameUI/Skip"})
        {
            const System::TString full(path);
            auto* widget = static_cast<UI::Widget*>(UI::Widget::Inst());
            widget->SetName(full.substr(full.rfind('/') + 1));
            widget->SetParentPath(full.substr(0, full.rfind('/')));
            widget->SetCreatedByCode(true);
            ASSERT_TRUE(widgets.AddWidget(widget));
        }
        m_Play.Play();
        // The remover is added before the restorer and so is updated first in a step. The test of
        // the step's watch depends on this order.
        m_Remove = &Add(Remove, Vorn::PCA_Remove);
        m_Restore = &Add(Restore, Vorn::PCA_Restore);
        // A level's action starts with control on.
        EXPECT_TRUE(SAPlayerControl::GetControl());
        m_Skip().SetVisible(false);
    }
    // Play stops while the app still exists. The key is then let go because the input manager is
    // shared, and a held Page Down would carry over into the next test.
    void TearDown() override
    {
        m_Play.Stop();
        SetPageDown(false);
        m_App.reset();
    }

    // The action kind is set before the piece is handed the game. OnGameStart is called by hand
    // since the level is already running when pieces are added here.
    SAPlayerControl& Add(System::EntityId id, Vorn::PlayerControlAction action)
    {
        auto& piece = m_Scene.AddCopy<SAPlayerControl>(id);
        piece.SetAction(action);
        piece.OnGameStart(&m_Play.Game());
        return piece;
    }
    // A function in spite of its name: it looks the widget up at each call and dereferences the
    // result, so it works only after SetUp has added the widgets.
    static UI::Widget& m_Skip() { return *UI::WidgetManager::Inst()->FindWidget("/GameUI/Skip"); }
    static bool SkipShown() { return m_Skip().GetVisible(); }
    static void SetPageDown(bool down)
    {
        // As the frame loop applies a frame's input and ends its step.
        Input::InputManager& input = Input::InputManager::Inst();
        input.ApplyFrame(Input::InputFrame{20.0f, {Input::InputEvent::Key(Input::Key::PageDown, down)}});
        input.GetKeyboard().Read();
        input.EndStep();
    }
    // The start of play: the game gives control back and arms the actions.
    void StartMiniLevel() { m_Play.Game().StartMiniLevel(); }

    // The order of the members matters: m_Play is built from m_Scene's rig, so the scene has to be
    // declared first.
    ScriptTest::ScriptScene m_Scene;
    std::unique_ptr<MyApp> m_App;
    GameTest::LevelPlay m_Play{m_Scene.Rig(), &BuildNothing};
    SAPlayerControl* m_Remove = nullptr;
    SAPlayerControl* m_Restore = nullptr;
};

TEST_F(ScriptPlayerControlTest, ACopyStartsWithControlOnAndTheWidgetHiddenAndPrototypesTouchNothing)
{
    StartMiniLevel();
    m_Remove->Trigger(nullptr);
    m_Play.Step();
    ASSERT_TRUE(SkipShown());
    // Adding a copy while control is removed resets what the actions share: control is on again
    // and the widget hidden. That is why the remover has to be triggered again before the
    // prototype is tried.
    Add(Second, Vorn::PCA_Last);
    EXPECT_TRUE(SAPlayerControl::GetControl());
    EXPECT_FALSE(SkipShown()) << "the copy's watch hid the widget";

    m_Remove->Trigger(nullptr);
    ASSERT_FALSE(SAPlayerControl::GetControl());
    SAPlayerControl::Default();
    static_cast<SAPlayerControl*>(SAPlayerControl::Inst())->Destruct(true);
    EXPECT_FALSE(SAPlayerControl::GetControl()) << "a prototype leaves the shared state alone";
}

TEST_F(ScriptPlayerControlTest, RemovingOrRestoringTwiceMovesTheGamesCounterOnce)
{
    TestSupport::LogCapture log;
    // Control is still on, so this restore has nothing to undo and must not log or move the game's
    // counter.
    m_Restore->Trigger(nullptr);
    EXPECT_EQ(log.Count("DEBUG> player control"), 0) << "nothing was removed";
    // The state is recorded and compared afterwards rather than assumed, since this test never
    // starts the mini-level.
    const bool before = m_Play.Game().HasPlayerControl();
    m_Remove->Trigger(nullptr);
    m_Remove->Trigger(nullptr);
    EXPECT_EQ(log.Count("DEBUG> player control removed\n"), 1);
    EXPECT_FALSE(SAPlayerControl::GetControl());
    m_Restore->Trigger(nullptr);
    m_Restore->Trigger(nullptr);
    EXPECT_EQ(log.Count("DEBUG> player control restored\n"), 1);
    EXPECT_EQ(m_Play.Game().HasPlayerControl(), before) << "removals nest with the game's counter";
    auto& last = Add(Second, Vorn::PCA_Last);
    log.Clear();
    last.Trigger(nullptr);
    EXPECT_EQ(log.Count("DEBUG> player control"), 0);
    EXPECT_FALSE(last.IsRunning()) << "PCA_Last runs while control is off; it is on";
    // The PCA_Last action is not touched here, yet it begins to run: whether it runs is read from
    // the shared control state when asked.
    m_Remove->Trigger(nullptr);
    EXPECT_TRUE(last.IsRunning());
}

TEST_F(ScriptPlayerControlTest, EachActionFiresItsTargetsTheUpdateAfterItsOwnExecution)
{
    auto& target = m_Scene.Add<ScriptTest::RecordingAction>(Second);
    m_Remove->Link(&target);
    m_Remove->Trigger(nullptr);
    // A remover runs while there is control to take, so its own success ends its running and
    // starts the restorer's.
    EXPECT_FALSE(m_Remove->IsRunning());
    EXPECT_TRUE(m_Restore->IsRunning()) << "a restoring action runs while control is off";
    m_Play.Step();
    EXPECT_EQ(target.Runs.size(), 1u);
}

TEST_F(ScriptPlayerControlTest, RemoveThenRestoreInOneStepShowsNothingAndTheRemoverRunsOn)
{
    StartMiniLevel();
    m_Play.Step();
    // Both triggers fall between two steps, so the next watch sees only the outcome, control on,
    // and the widget never appears.
    m_Remove->Trigger(nullptr);
    m_Restore->Trigger(nullptr);
    EXPECT_TRUE(SAPlayerControl::GetControl());
    m_Play.Step();
    EXPECT_FALSE(SkipShown());
    EXPECT_TRUE(m_Remove->IsRunning()) << "it sees control on until it is removed again";
    EXPECT_TRUE(m_Remove->GetRunning());
}

TEST_F(ScriptPlayerControlTest, TheWidgetFollowsControlAtTheNextWatchedStepWhileTheMiniLevelIsInPlay)
{
    // Removed before the start: nothing is watched yet.
    m_Remove->Trigger(nullptr);
    m_Play.Step();
    EXPECT_FALSE(SkipShown());
    StartMiniLevel();
    EXPECT_TRUE(m_Remove->IsMiniLevelInPlay());
    EXPECT_FALSE(SkipShown()) << "shown at the watch, not at the message";
    m_Play.Step();
    EXPECT_TRUE(SkipShown()) << "the first watch after the message sees the removal";
    m_Restore->Trigger(nullptr);
    m_Play.Step();
    EXPECT_FALSE(SkipShown());

    // After the next mini-level's message the watch stops.
    Msg::Message next;
    next.SetType(Vorn::Game::NextMiniLevelMessage);
    // The message goes straight to the two actions and not through the game, so only their own
    // arming changes.
    for (SAPlayerControl* action : {m_Remove, m_Restore})
        action->ProcessMessage(0, next);
    EXPECT_FALSE(m_Remove->IsMiniLevelInPlay());
    // Control is really removed here, but with the watch disarmed two steps pass without the
    // widget following.
    m_Remove->Trigger(nullptr);
    m_Play.Steps(2);
    EXPECT_FALSE(SkipShown());
}

TEST_F(ScriptPlayerControlTest, PageDownStartsTheSkipOnItsRisingEdgeAndControlsReturnStopsIt)
{
    StartMiniLevel();
    m_Play.Step();
    // Held before control goes: it counts as held since the copy was made.
    SetPageDown(true);
    m_Remove->Trigger(nullptr);
    m_Play.Steps(2);
    EXPECT_TRUE(SkipShown());
    EXPECT_FALSE(m_Play.Game().IsSkipping()) << "a key already held is no press";
    // The release needs a step of its own. The watch must see the key up once, or the press that
    // follows would still count as the old hold and start nothing.
    SetPageDown(false);
    m_Play.Step();
    EXPECT_FALSE(m_Play.Game().IsSkipping());
    SetPageDown(true);
    m_Play.Step();
    EXPECT_TRUE(m_Play.Game().IsSkipping());
    SetPageDown(false);
    // Page Down is already up, so it is the return of control, seen at the next watch, that ends
    // the skip and hides the widget.
    m_Restore->Trigger(nullptr);
    m_Play.Step();
    EXPECT_FALSE(m_Play.Game().IsSkipping());
    EXPECT_FALSE(SkipShown());
}

TEST_F(ScriptPlayerControlTest, TheStepsWatchIsClaimedByTheFirstActionUpdatedInIt)
{
    // Only the second is armed; the first claims every step.
    Msg::Message start;
    start.SetType(Vorn::Game::StartMiniLevelMessage);
    // The message is given to the restorer alone, because the game's own start would arm both
    // actions.
    m_Restore->ProcessMessage(0, start);
    ASSERT_FALSE(m_Remove->IsMiniLevelInPlay());
    m_Remove->Trigger(nullptr);
    // Control is off and the restorer is armed, yet nothing shows. The remover is updated first
    // and uses up each step's watch although it is not armed itself, so the restorer never gets
    // its turn.
    for (int step = 0; step < 3; ++step)
    {
        m_Play.Step();
        EXPECT_FALSE(SkipShown()) << step;
    }
    // Armed, the first watches once for both.
    m_Remove->ProcessMessage(0, start);
    m_Play.Step();
    EXPECT_TRUE(SkipShown());
}

} // namespace ScriptPlayerControlTests
