/*
 * Drives the game manager one update at a time and checks what a step does: input events fire,
 * lgame.Update runs, a pending state change is applied and cheat keys reach the scripts. Lua
 * stubs, recording states and native callbacks append to the one record that Calls() returns, so a
 * test compares a whole step, order included, with a literal. The fixture's Update feeds input,
 * clears the record, runs the manager and then reads the keyboard. Key events therefore fire one
 * step after the press is fed, while mouse buttons and cheat keys answer in the same step.
 */
#include "Entities/EntitiesManager.h"
#include "GameState/SM.h"
#include "GameState/ScriptedState.h"
#include "Input/InputEvent.h"
#include "Input/InputManager.h"
#include "Save/PlayerManager.h"
#include "Save/ProfilesManagerT.h"
#include "Scripting/ScriptingManager.h"
#include "System/UpdateCallbacks.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/GameManager.h"
#include "Vorn/MyApp.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace
{

using Input::InputEvent;
using ShellTest::Calls;
using Vorn::GameManager;

constexpr int KeyA = 0x1E;
constexpr int KeyB = 0x30;
// The cheat tests expect this key to reach the script as the letter B and KeyUp as U, while KeyQ
// is outside the cheat table. The codes are unsigned because 200 does not fit a signed 8-bit char.
constexpr unsigned char KeyNumPad1 = 79;
constexpr unsigned char KeyUp = 200;
constexpr unsigned char KeyQ = 0x10;

// ChangeStateForTest(name): how the tests' scripts ask for a state change.
int LuaChangeState(lua_State* state)
{
    // luaL_checkstring raises a Lua error for a missing or non-string argument (a number is
    // converted), so ChangeState is reached only with a usable name. The 0 returned tells Lua that
    // there are no results.
    GameManager::Inst().ChangeState(luaL_checkstring(state, 1));
    return 0;
}

class GameManagerTest : public testing::Test
{
protected:
    // Registers what the scripts need before it installs the lgame stub. The record is cleared
    // last, so whatever was written during the setup does not show up in a test's first
    // comparison.
    void SetUp() override
    {
        GameState::ScriptedState::RegClass();
        lua_register(L(), "ChangeStateForTest", &LuaChangeState);
        // %g drops trailing zeros, so a 20 ms step is recorded as lgame(0.02,false). A cheat time
        // of 1000 s or more prints as 'long', which frees the tests from the exact sum of the
        // timer's start value and the step.
        m_Rig.RunLua(
            "lgame = { Update = function(seconds, realTime) ShellRecord(string.format('lgame(%g,%s)', "
            "seconds, tostring(realTime))) end,"
            "  ClearChangeStateParameters = function() ShellRecord('clear') end,"
            "  UpdateCheatCode = function(state, letter, seconds) "
            "    ShellRecord(string.format('cheat[%s][%s][%s]', state, letter, "
            "    seconds >= 1000 and 'long' or string.format('%g', seconds))) end,"
            "  pauseGame = function() ShellRecord('pause') end }");
        Calls().clear();
    }

    lua_State* L() const { return Scripting::ScriptingManager::Inst()->GetLuaState(); }

    // Binds an event to a Lua function that records `word`; its id.
    std::int32_t AddKeyRecorder(int key, const std::string& word)
    {
        // Running the chunk leaves the new function on top of the Lua stack, and lua_gettop gives
        // its index for the helper. The pop restores the stack level; the event still fires
        // afterwards, so the helper has to keep its own hold on the function. The word goes
        // between single quotes and must not contain one.
        luaL_dostring(L(), ("return function() ShellRecord('" + word + "') end").c_str());
        const std::int32_t id = GameManager::Inst().luahelper_AddKeyboardEvent(key, lua_gettop(L()));
        lua_pop(L(), 1);
        return id;
    }

    // One step as the frame loop runs it: the frame's events, the update, then the keyboard's read at the
    // step's end (the editor shortcut's), which the next step's events see.
    void Update(std::initializer_list<InputEvent> events = {}, float ms = 20.0f)
    {
        // The events are fed before the record is cleared, so Calls() holds only what the update
        // itself caused. Time goes in as milliseconds and reaches the scripts as seconds: 20
        // becomes 0.02.
        m_Rig.Input(events);
        Calls().clear();
        GameManager::Inst().Update(ms);
        Input::InputManager::Inst().GetKeyboard().Read();
    }

    // Sets the pause and has the entities manager update it at once, so that the next step already
    // runs under the new state.
    void MasterPause(bool pause)
    {
        GameManager::Inst().SetPause(pause);
        Entities::EntitiesManager::Inst().UpdatePause();
    }

    ShellTest::ShellRig m_Rig;
};

TEST_F(GameManagerTest, EventsFireOnTheWayDownInTheOrderTheyCame)
{
    // B is registered first but A comes first in the input below, so the expected "b a" can only
    // come from the order of registration.
    const std::int32_t first = AddKeyRecorder(KeyB, "b");
    const std::int32_t second = AddKeyRecorder(KeyA, "a");
    EXPECT_EQ(second, first + 1);
    // A new event starts out as if its key were down. This idle step lets it see the key up,
    // without which the press below would be no change and would not fire.
    Update();
    EXPECT_EQ(Calls(), "lgame(0.02,false) ") << "registered as down: nothing fires yet";
    // The record is not checked after this step: the events still see the keyboard as it was read
    // at the end of the step before. Both presses show in the next one.
    Update({InputEvent::Key(KeyA, true), InputEvent::Key(KeyB, true)});
    Update();
    EXPECT_EQ(Calls(), "b a lgame(0.02,false) ") << "the earlier event fires first, both before lgame";
    Update();
    EXPECT_EQ(Calls(), "lgame(0.02,false) ") << "a held key fires once";
    // Release and press go in separate steps because the keyboard is read once per step: the read
    // between them is the one that sees A up. B stays held all the while and does not fire again.
    Update({InputEvent::Key(KeyA, false)});
    Update({InputEvent::Key(KeyA, true)});
    Update();
    EXPECT_EQ(Calls(), "a lgame(0.02,false) ");

    // The second removal meets an id that is already gone, and 12345 was never handed out, so only
    // B's event is left. The next id is still second + 1, so an old id kept by a script cannot hit
    // a newer event.
    GameManager::Inst().RemoveEvent(second);
    GameManager::Inst().RemoveEvent(second);
    GameManager::Inst().RemoveButtonEvent(12345);
    EXPECT_EQ(GameManager::Inst().GetEvents().size(), 1u) << "unknown ids are ignored";
    EXPECT_EQ(AddKeyRecorder(KeyQ, "q"), second + 1) << "ids are never reused";
    GameManager::Inst().ClearEvents();
    EXPECT_TRUE(GameManager::Inst().GetEvents().empty());
}

TEST_F(GameManagerTest, AKeyHeldWhenItsEventIsAddedFiresOnlyAfterARelease)
{
    // The read at the end of this step sees A down before the event exists. The event also starts
    // as down, so the two updates that follow show it no change and nothing fires.
    Update({InputEvent::Key(KeyA, true)});
    AddKeyRecorder(KeyA, "a");
    Update();
    Update();
    EXPECT_EQ(Calls(), "lgame(0.02,false) ");
    Update({InputEvent::Key(KeyA, false)});
    Update({InputEvent::Key(KeyA, true)});
    Update();
    EXPECT_EQ(Calls(), "a lgame(0.02,false) ");
}

TEST_F(GameManagerTest, MouseButtonsAreCodesSevenAndEight)
{
    // Each function stays on the stack while the next one is pushed, and lua_gettop gives the
    // index of the newest. lua_settop(L(), 0) drops them all once the helpers have taken them.
    luaL_dostring(L(), "return function() ShellRecord('first') end");
    GameManager::Inst().luahelper_AddButtonEvent(GameManager::MouseFirstButton, lua_gettop(L()));
    luaL_dostring(L(), "return function() ShellRecord('second') end");
    GameManager::Inst().luahelper_AddButtonEvent(GameManager::MouseSecondButton, lua_gettop(L()));
    luaL_dostring(L(), "return function() ShellRecord('pinch') end");
    GameManager::Inst().luahelper_AddPinchEvent(lua_gettop(L()));
    lua_settop(L(), 0);
    Update();
    // Input events count buttons from 0, so button 1 fires the MouseSecondButton event. It fires
    // in the step that brings the press, without the one-step delay of keys, and it does not fire
    // again below while it stays held.
    Update({InputEvent::Button(1, true)});
    EXPECT_EQ(Calls(), "second lgame(0.02,false) ");
    Update({InputEvent::Button(0, true)});
    EXPECT_EQ(Calls(), "first lgame(0.02,false) ") << "a pinch never comes on this platform";
}

// A native callback that changes the event list while the events fire.
struct Juggler
{
    // The id that RemoveAndAdd removes. It is filled in after that callback is bound, since the
    // victim is registered second, and it is read only when the callback runs.
    std::int32_t Victim = 0;
    void RemoveAndAdd()
    {
        ShellTest::Record("juggle");
        GameManager::Inst().RemoveEvent(Victim);
        // The delegate is empty: this event is there to change the list, and KeyQ is not pressed
        // in the test.
        GameManager::Inst().AddKeyboardEvent(KeyQ, KWZDelegate::KWZDelegate0<void>());
    }
    void Change() { GameManager::Inst().ChangeState("PlayPage"); }
};

TEST_F(GameManagerTest, CallbacksMayChangeTheEventsAndTheStateWithinTheStep)
{
    // The delegates point at this local, so it has to outlive each step in which their events can
    // fire.
    Juggler juggler;
    GameManager::Inst().AddKeyboardEvent(KeyA,
                                         KWZDelegate::KWZDelegate0<void>(&juggler, &Juggler::RemoveAndAdd));
    juggler.Victim = AddKeyRecorder(KeyA, "victim");
    GameManager::Inst().AddKeyboardEvent(KeyA, KWZDelegate::KWZDelegate0<void>(&juggler, &Juggler::Change));
    Update();
    Update({InputEvent::Key(KeyA, true)});
    Update();
    EXPECT_EQ(Calls(), "juggle victim lgame(0.02,false) begin(PlayPage) clear ")
        << "the queue holds copies; the change applies in the same step";
    EXPECT_EQ(m_Rig.Machine().GetCurrentStateName(), "PlayPage");
    // Three events were registered, the victim was removed and the KeyQ event was added: 3 - 1 + 1
    // = 3. The victim still fired because the step had queued its copy before the first callback
    // ran.
    EXPECT_EQ(GameManager::Inst().GetEvents().size(), 3u);
}

TEST_F(GameManagerTest, StateChangesFromLgameApplyInTheSameStepAndTheLastOneWins)
{
    // The wrapper runs the old Update, asks for two states and then puts the old function back, so
    // only the next step asks for changes.
    m_Rig.RunLua("local previous = lgame.Update "
                 "lgame.Update = function(s, r) previous(s, r) ChangeStateForTest('Editor') "
                 "ChangeStateForTest('PlayPage') lgame.Update = previous end");
    Update();
    // The request for PlayPage replaces the one for Editor before either is applied. Editor never
    // begins, and the previous state is therefore Game.
    EXPECT_EQ(Calls(), "lgame(0.02,false) begin(PlayPage) clear ");
    EXPECT_EQ(m_Rig.Machine().GetPreviousStateName(), "Game");
    EXPECT_EQ(GameManager::Inst().GetPendingStateName(), "");
    GameManager::Inst().ChangeState("PlayPage");
    Update();
    EXPECT_EQ(Calls(), "lgame(0.02,false) begin(PlayPage) clear ") << "the current state begins again";
    // A step of no length still calls lgame.Update, and with no change pending nothing begins or
    // is cleared.
    Update({}, 0.0f);
    EXPECT_EQ(Calls(), "lgame(0,false) ") << "the first update passes 0";
}

// A state that asks for another as it begins, as a loading page hands over to what it loaded.
class RedirectingState : public ShellTest::RecordingState
{
public:
    // The base class records the begin before the new request is made. The request arrives while
    // the manager is still applying the change to this state, so finishing that change must not
    // wipe it out.
    void BeginState(const System::TString& previousName) override
    {
        RecordingState::BeginState(previousName);
        GameManager::Inst().ChangeState("PlayPage");
    }
};

TEST_F(GameManagerTest, AChangeAskedForAsAStateBeginsAppliesAtTheNextStepWithItsParameters)
{
    auto* redirect = new RedirectingState;
    redirect->Name = "Redirect";
    ASSERT_TRUE(m_Rig.Machine().AddState(redirect, false));
    GameManager::Inst().ChangeState("Redirect");
    Update();
    // There is no "clear" here because PlayPage is already pending when Redirect has begun.
    // Clearing now would take away the parameters meant for PlayPage, so the clear waits until
    // PlayPage has begun.
    EXPECT_EQ(Calls(), "lgame(0.02,false) begin(Redirect) ") << "the parameters are kept for the next change";
    EXPECT_EQ(GameManager::Inst().GetPendingStateName(), "PlayPage");
    Update();
    EXPECT_EQ(Calls(), "lgame(0.02,false) begin(PlayPage) clear ");
    EXPECT_EQ(m_Rig.Machine().GetCurrentStateName(), "PlayPage");
    EXPECT_EQ(m_Rig.Machine().GetPreviousStateName(), "Redirect");
}

TEST_F(GameManagerTest, ANameNoStateBearsStillClearsTheParameters)
{
    TestSupport::LogCapture log;
    GameManager::Inst().ChangeState("Nowhere");
    Update();
    // No state begins and Game stays current, yet the request is used up: the pending name is
    // empty afterwards, so a misspelt name is not tried again in each step.
    EXPECT_EQ(Calls(), "lgame(0.02,false) clear ");
    EXPECT_EQ(m_Rig.Machine().GetCurrentStateName(), "Game");
    EXPECT_TRUE(log.Contains("Nowhere")) << log.Text();
    EXPECT_EQ(GameManager::Inst().GetPendingStateName(), "");
}

TEST_F(GameManagerTest, CheatKeysWaitForTheMasterPauseByDefault)
{
    Update({InputEvent::Key(KeyNumPad1, true)});
    EXPECT_EQ(Calls(), "lgame(0.02,false) ") << "NeedsPauseForCheatCode is true unless a script clears it";
    // The blocked key leaves the timer alone as well. Had the 20 ms step been added, the value
    // would be above 1000.
    EXPECT_EQ(GameManager::Inst().GetCheatKeyTimer(), 1000.0f);
    // The key is released while still unpaused, so that the press after the pause counts as a new
    // one.
    Update({InputEvent::Key(KeyNumPad1, false)});

    MasterPause(true);
    // The timer goes from 1000 to 1000.5, which the stub prints as 'long'. Forwarding the key then
    // sets it back to 0.
    Update({InputEvent::Key(KeyNumPad1, true)}, 500.0f);
    EXPECT_EQ(Calls(), "lgame(0.5,false) cheat[Game][B][long] ")
        << "the first key comes after at least 1000 s";
    EXPECT_EQ(GameManager::Inst().GetCheatKeyTimer(), 0.0f);
    // Nothing is forwarded, so the timer is not reset: 0 + 0.25 = 0.25. The next step adds another
    // 0.25 and passes 0.5 with the U. These values are exact in a float, which is why plain
    // equality works here.
    Update({InputEvent::Key(KeyNumPad1, false), InputEvent::Key(KeyQ, true)}, 250.0f);
    EXPECT_EQ(Calls(), "lgame(0.25,false) ") << "a key outside the table only advances the timer";
    EXPECT_EQ(GameManager::Inst().GetCheatKeyTimer(), 0.25f);
    Update({InputEvent::Key(KeyUp, true)}, 250.0f);
    EXPECT_EQ(Calls(), "lgame(0.25,false) cheat[Game][U][0.5] ");

    // A state whose script cleared the flag gets its keys unpaused.
    MasterPause(false);
    m_Rig.Machine().GetCurrentState()->SetNeedsPauseForCheatCode(false);
    // Forwarding the U set the timer back to 0, so this 100 ms step passes 0.1.
    Update({InputEvent::Key(KeyUp, false), InputEvent::Key(KeyNumPad1, true)}, 100.0f);
    EXPECT_EQ(Calls(), "lgame(0.1,false) cheat[Game][B][0.1] ");
}

TEST_F(GameManagerTest, AStateNameReachesTheScriptsUnchanged)
{
    auto* state = static_cast<ShellTest::RecordingState*>(ShellTest::RecordingState::Inst());
    // The quote, the backslash and the bracket would break a Lua call pasted together as source
    // text. The name arrives whole only if it is passed as a value or fully escaped.
    state->Name = "Odd\"\\)name";
    m_Rig.Machine().AddState(state, false);
    // The change is made on the machine itself and takes effect at once. The manager has no
    // pending change, so neither a begin nor a clear appears in the step's record.
    m_Rig.Machine().ChangeCurrentState(state->Name, true, true);
    MasterPause(true);
    Update({InputEvent::Key(KeyNumPad1, true)});
    EXPECT_EQ(Calls(), "lgame(0.02,false) cheat[Odd\"\\)name][B][0.02] ");
    EXPECT_STREQ(GameManager::Inst().GetCurrentGameStateName(), "Odd\"\\)name");
}

TEST_F(GameManagerTest, WithoutACurrentStateNothingIsForwarded)
{
    // The application's own machine is kept in this local and put back by the last line. The
    // checks in between are EXPECTs, which do not leave the test when they fail, so that line is
    // reached.
    GameState::SM* machine = m_Rig.App().GetGlobals().StateMachine;
    m_Rig.App().GetGlobals().StateMachine = static_cast<GameState::SM*>(GameState::SM::Inst());
    MasterPause(true);
    Update({InputEvent::Key(KeyNumPad1, true)});
    EXPECT_EQ(Calls(), "lgame(0.02,false) ");
    EXPECT_STREQ(GameManager::Inst().GetCurrentGameStateName(), "");
    delete m_Rig.App().GetGlobals().StateMachine;
    m_Rig.App().GetGlobals().StateMachine = nullptr;
    TestSupport::LogCapture log;
    GameManager::Inst().ChangeState("Game");
    Update();
    EXPECT_EQ(Calls(), "lgame(0.02,false) clear ") << "without a machine the change has nowhere to go";
    EXPECT_TRUE(log.Contains("WARNING> No game state machine")) << log.Text();
    m_Rig.App().GetGlobals().StateMachine = machine;
}

TEST_F(GameManagerTest, AMissingLgameIsOneErrorUntilItComesBack)
{
    TestSupport::LogCapture log;
    // The table is kept in a Lua global, so the same functions can be put back later. Two steps
    // without it must give a single error, not one per frame.
    m_Rig.RunLua("saved = lgame lgame = nil");
    Update();
    Update();
    EXPECT_EQ(log.Count("ERROR> Lua module 'lgame' is missing"), 1) << log.Text();
    EXPECT_EQ(Calls(), "");
    m_Rig.RunLua("lgame = saved");
    Update();
    EXPECT_EQ(Calls(), "lgame(0.02,false) ");
    // The table is back but Update is a number, which counts as a missing function. It has an
    // error of its own, again given once for two steps.
    m_Rig.RunLua("lgame = { Update = 5 }");
    Update();
    Update();
    EXPECT_EQ(log.Count("ERROR> Lua function 'lgame.Update' is missing"), 1) << log.Text();
    m_Rig.RunLua("lgame = { Update = function() error('broken') end }");
    Update();
    EXPECT_TRUE(log.Contains("broken")) << "a failing Update is the scripting host's to report";
}

TEST_F(GameManagerTest, TheTimeBasedUpdateKeepsItsPace)
{
    GameManager& manager = GameManager::Inst();
    GameManager::RealTimeUpdate();
    EXPECT_EQ(Calls(), "") << "off at start";
    manager.EnableLuaRealTimeUpdate(true);
    // The one-second fade is a second measure of the time passed on: a step of 50 ms must bring
    // its alpha to 0.05. It starts before the first timed call, which passes no time.
    MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), 1.0f, nullptr, nullptr, true);
    System::RunUpdateCallbacks();
    EXPECT_EQ(Calls(), "") << "the first call, through syscore, only takes the time";
    m_Rig.Clock().Advance(10);
    GameManager::RealTimeUpdate();
    EXPECT_EQ(Calls(), "") << "10 ms is too soon";
    // Whether the gap is counted from the first call or from the refused one (210 or 200 ms), it
    // is cut to 50 ms, so the script gets 0.05. The "true" in the record tells this call from the
    // ones made by Update.
    m_Rig.Clock().Advance(200);
    // Cleared so that the count of Present calls below covers this one update only.
    m_Rig.Render().Recorder().ClearLog();
    GameManager::RealTimeUpdate();
    EXPECT_EQ(Calls(), "lgame(0.05,true) ") << "a gap of 200 ms counts as 50";
    EXPECT_FLOAT_EQ(MyApp::GetFadeColor().a, 0.05f);
    const auto calls = m_Rig.Render().Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), D3D8::LoggedCall::Present), 1) << "one interface frame";
    manager.EnableLuaRealTimeUpdate(false);
    // The gap is long enough for an update, so the silence through both routes is due to the
    // switch and not to the pace.
    m_Rig.Clock().Advance(200);
    Calls().clear();
    System::RunUpdateCallbacks();
    GameManager::RealTimeUpdate();
    EXPECT_EQ(Calls(), "");
}

TEST_F(GameManagerTest, PauseCloseParametersAndTheCinematicFlag)
{
    GameManager& manager = GameManager::Inst();
    // PauseGame goes to lgame.pauseGame, and the stub only records it. The test then sets the
    // pause itself through SetPause.
    manager.PauseGame();
    EXPECT_EQ(Calls(), "pause ");
    manager.SetPause(true);
    Entities::EntitiesManager::Inst().UpdatePause();
    EXPECT_TRUE(manager.IsGamePaused());
    manager.SetPause(false);
    Entities::EntitiesManager::Inst().UpdatePause();
    EXPECT_FALSE(manager.IsGamePaused());

    // Parameters may exist already, so the test works from the current count, which is also the
    // index the new one gets. The text is kept as one parameter, spaces included, and an index
    // below 0 or past the end gives an empty string, not null.
    const int before = manager.GetNumAppParameters();
    manager.AddAppParameter("-level one two");
    EXPECT_EQ(manager.GetNumAppParameters(), before + 1);
    EXPECT_STREQ(manager.GetAppParameter(before), "-level one two");
    EXPECT_STREQ(manager.GetAppParameter(before + 1), "");
    EXPECT_STREQ(manager.GetAppParameter(-1), "");

    manager.setCinematicRunning(true);
    EXPECT_TRUE(manager.IsCinematicRunning());
    manager.setCinematicRunning(false);
    EXPECT_FALSE(manager.IsCinematicRunning());
}

TEST_F(GameManagerTest, AddedStatesAreScriptedAndAnAddedNameKeepsItsFirstState)
{
    GameManager::Inst().AddGameState("Menu", "Menu.lua");
    GameManager::Inst().AddGameState("Menu", "Other.lua");
    GameManager::Inst().ChangeState("Menu");
    // The capture opens after both additions, so it holds only what the change of state logs: the
    // script named first is used, and the second addition under that name has no effect.
    TestSupport::LogCapture log;
    Update();
    EXPECT_STREQ(GameManager::Inst().GetCurrentGameStateName(), "Menu");
    EXPECT_TRUE(log.Contains("Menu.lua")) << log.Text();
    EXPECT_FALSE(log.Contains("Other.lua")) << log.Text();
}

// The smallest record the profiles library takes.
struct TinyRecord
{
    int Value = 0;
    void Reset() { Value = 0; }
    // A constant false, and SetModified drops its argument, so this record never counts as
    // changed.
    bool IsModified() const { return false; }
    void SetModified(bool) {}
};

TEST_F(GameManagerTest, TheProfilesFollowTheLocalPlayer)
{
    // The pointer to the profiles manager is not kept: from here on it is reached through Inst(),
    // and DestroyInst ends it.
    Save::PlayerManager::CreateInst();
    (new Save::ProfilesManagerT<TinyRecord>())->PreInitialize(1);
    Update();
    EXPECT_EQ(Save::ProfilesManager::Inst()->GetCurrentPlayer(), "$default$");
    // An unlocked step has just set the profiles to the local player, $default$. The lock is taken
    // after this name is set and before the next step, which would otherwise put $default$ back.
    Save::ProfilesManager::Inst()->SetCurrentPlayer("someone");
    Save::PlayerManager::Inst()->LockLocalPlayer();
    Update();
    EXPECT_EQ(Save::ProfilesManager::Inst()->GetCurrentPlayer(), "someone") << "a locked player stays";
    Save::ProfilesManager::DestroyInst();
    Save::PlayerManager::DestroyInst();
}

} // namespace
