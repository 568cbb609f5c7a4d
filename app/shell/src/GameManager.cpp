/*
 * Runs the game's steps and offers input events, states, sound, lights and pause to the rest of
 * the program. Update keeps a fixed order: players, devices, event callbacks, lgame.Update, a
 * pending change of state, then cheat keys. RealTimeUpdate is a second path, a system callback
 * that acts only while it is enabled and moves Lua, widgets and the fade by the clock before it
 * draws a frame. Between two states OnBetweenStates clears what the old one left behind. Many of
 * the other methods just pass on to a manager, after checking that it exists.
 */
#include "Vorn/GameManager.h"

#include "CF/TemplateFactory.h"
#include "Entities/EntitiesManager.h"
#include "GameState/SM.h"
#include "GameState/ScriptedState.h"
#include "Input/InputManager.h"
#include "New3D/MeshManager.h"
#include "Save/PlayerManager.h"
#include "Save/ProfilesManager.h"
#include "Scripting/ScriptingManager.h"
#include "System/Chronometer.h"
#include "System/Log.h"
#include "System/UpdateCallbacks.h"
#include "UI/WidgetManager.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/LightsManager.h"
#include "Vorn/MyApp.h"
#include "Vorn/SoundPlayer.h"

#include <lua.hpp>

#include <algorithm>

namespace Vorn
{

namespace
{

// A real-time update needs a gap of at least 25 ms, so there are at most 40 a second, and it
// reports no more than 50 ms: a stall of 300 ms counts as 50.
constexpr std::uint32_t RealTimeMinGapMs = 25;
constexpr std::uint32_t RealTimeMaxGapMs = 50;
// The cheat timer while cheat keys are held back.
constexpr float CheatTimerHeld = 1000.0f;

struct CheatKey
{
    unsigned char Key;
    const char* Letter;
};

// Only these keys take part in cheat codes. Lua gets the letter, not the key code.
constexpr CheatKey CheatKeys[] = {
    {79, "B"}, {82, "A"}, {200, "U"}, {201, "+"}, {203, "L"}, {205, "R"}, {208, "D"}, {209, "-"},
};

const char* GetCheatKeyLetter(unsigned char key)
{
    for (const CheatKey& cheat : CheatKeys)
    {
        if (cheat.Key == key)
            return cheat.Letter;
    }
    return nullptr;
}

// Pushes lgame's function `name` and leaves the "lgame" table below it (two values); false, with one
// ERROR line when `logMissing`, and nothing pushed when the module or the function is missing.
bool PushLgameFunction(lua_State* state, const char* name, bool logMissing)
{
    lua_getglobal(state, "lgame");
    if (!lua_istable(state, -1))
    {
        if (logMissing)
            Tprintf("ERROR> Lua module 'lgame' is missing: lgame.%s is not called\n", name);
        // lua_getglobal pushes a value even when the global is missing, so it has to come off
        // again; after the field lookup below there are two to remove.
        lua_pop(state, 1);
        return false;
    }
    lua_getfield(state, -1, name);
    if (!lua_isfunction(state, -1))
    {
        if (logMissing)
            Tprintf("ERROR> Lua function 'lgame.%s' is missing\n", name);
        lua_pop(state, 2);
        return false;
    }
    return true;
}

// Does nothing while there is no scripting manager.
void RunLua(const char* text)
{
    if (Scripting::ScriptingManager* scripts = Scripting::ScriptingManager::Inst())
        scripts->RunString(text, 0, 0);
}

// The two pointers of the local player, hidden while a state changes.
void ShowMainPointers(bool shown)
{
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
    {
        widgets->ShowPointer(0, shown);
        widgets->ShowPointer(1, shown);
    }
}

} // namespace

GameManager& GameManager::Inst()
{
    // Built at the first call, and the constructor adds the system callback, so no real-time
    // update can come before something has used the manager.
    static GameManager manager;
    return manager;
}

GameManager::GameManager()
{
    // The callback carries no object, so RealTimeUpdate is static and finds the manager through
    // Inst().
    SYS_AddUpdateCallback(&GameManager::RealTimeUpdate);
}

void GameManager::Update(float elapsedMs)
{
    // Comes first, so that the callbacks and Lua of this step already see the right current
    // profile.
    UpdatePlayers();
    // The devices: this step's mouse state and the keyboard's last pressed key.
    Input::InputManager& input = Input::InputManager::Inst();
    Input::MouseState mouse;
    input.GetMouse().GetState(mouse);
    input.GetKeyboard().Poll();
    // Callbacks fire after the walk, from copies, so that they may add or remove events.
    System::TVector<KWZDelegate::KWZDelegate0<void>> fired;
    const unsigned char* keys = input.GetKeyboard().GetKeys();
    for (auto& entry : m_Events)
    {
        InputEvent& event = entry.second;
        bool down = false;
        // A code that fits none of these cases counts as up and its event does not fire. Keyboard
        // codes are KeyboardBase plus a key from 0 to 255, the bounds of the key array.
        if (event.Code == MouseSecondButton)
            down = mouse.Buttons[1] != 0;
        else if (event.Code == MouseFirstButton)
            down = mouse.Buttons[0] != 0;
        else if (event.Code >= KeyboardBase && event.Code < KeyboardBase + 256)
            down = keys[event.Code - KeyboardBase] != 0;
        // Fires on the change from up to down only: a key held for ten steps calls back once.
        if (down && !event.IsDown)
            fired.push_back(event.Callback);
        event.IsDown = down;
    }
    for (const KWZDelegate::KWZDelegate0<void>& callback : fired)
        callback();

    // Lua counts in seconds: a step of 16 ms is passed as 0.016.
    CallLuaUpdate(elapsedMs / 1000.0f, false);
    // Stands after the callbacks and Lua, so a state they ask for is entered in this same step.
    ApplyPendingState();
    UpdateCheatKeys(elapsedMs);
}

// Makes the current profile follow the local player. While that player is locked the profile stays
// as it is. Status 0 selects the empty name, and any other status selects the player's ID, or
// "$default$" when the ID is empty.
void GameManager::UpdatePlayers()
{
    Save::PlayerManager* players = Save::PlayerManager::Inst();
    if (!players)
        return;
    players->Update();
    Save::ProfilesManager* profiles = Save::ProfilesManager::Inst();
    if (players->IsLocalPlayerLocked() || !profiles)
        return;
    const Save::Player* player = players->GetLocalPlayer();
    if (player->GetStatus() == 0)
        profiles->SetCurrentPlayer("");
    else
        profiles->SetCurrentPlayer(player->GetPlayerID().empty() ? System::TString("$default$")
                                                                 : player->GetPlayerID());
}

void GameManager::CallLuaUpdate(float seconds, bool realTime)
{
    Scripting::ScriptingManager* scripts = Scripting::ScriptingManager::Inst();
    if (!scripts)
        return;
    lua_State* state = scripts->GetLuaState();
    // Every step would say it again: the line comes once, until the function is back.
    const bool present = PushLgameFunction(state, "Update", !m_LuaUpdateMissing);
    // Remembers a failed lookup so that the next step stays silent. Once the function is found the
    // flag drops, and a later loss is logged again.
    m_LuaUpdateMissing = !present;
    if (!present)
        return;
    lua_pushnumber(state, seconds);
    lua_pushboolean(state, realTime);
    scripts->ProtectedCall(2, 0);
    // The call has used up the function and its two arguments; the lgame table that
    // PushLgameFunction left below them is still there.
    lua_pop(state, 1);
}

void GameManager::ApplyPendingState()
{
    if (m_PendingStateName.empty())
        return;
    // Taken before the change: a state's BeginState may ask for the next one, which waits for the next step
    // with the parameters it was given.
    const System::TString name = m_PendingStateName;
    m_PendingStateName.clear();
    ShowMainPointers(false);
    if (GameState::SM* machine = MyApp::GetStateMachine())
        machine->ChangeCurrentState(name, true, true);
    else
        Tprintf("WARNING> No game state machine: state '%s' is not entered\n", name.c_str());
    // A name set again by now means that the new state has asked for another, and its parameters
    // must last until the next step. Otherwise they are used up and cleared.
    if (m_PendingStateName.empty())
        RunLua("require('lgame') lgame.ClearChangeStateParameters()");
    ShowMainPointers(true);
}

// Sends each cheat letter to lgame.UpdateCheatCode together with the seconds since the letter
// before it. Without a current state nothing is read and the timer stands still.
void GameManager::UpdateCheatKeys(float elapsedMs)
{
    GameState::SM* machine = MyApp::GetStateMachine();
    GameState::ISMState* current = machine ? machine->GetCurrentState() : nullptr;
    if (!current)
        return;
    if (current->GetNeedsPauseForCheatCode() && !Entities::EntitiesManager::Inst().GetMasterPause())
    {
        // While the state wants a pause for cheats and the master pause is off, the timer is set
        // to 1000 seconds. The first letter after the pause therefore reports a very long gap,
        // 1000.016 after one step of 16 ms.
        m_CheatKeyTimer = CheatTimerHeld;
        return;
    }
    Input::IKeyboard& keyboard = Input::InputManager::Inst().GetKeyboard();
    keyboard.Poll();
    m_CheatKeyTimer += elapsedMs / 1000.0f;
    const char* letter = GetCheatKeyLetter(keyboard.GetLastPressedKey());
    Scripting::ScriptingManager* scripts = Scripting::ScriptingManager::Inst();
    // The timer is not reset here, so steps without a cheat key add up to the gap that the next
    // letter reports.
    if (!letter || !scripts)
        return;
    // The state's name comes from a script: it goes to Lua as a value, never inside Lua text.
    lua_State* state = scripts->GetLuaState();
    if (PushLgameFunction(state, "UpdateCheatCode", true))
    {
        lua_pushstring(state, machine->GetCurrentStateName().c_str());
        lua_pushstring(state, letter);
        lua_pushnumber(state, m_CheatKeyTimer);
        scripts->ProtectedCall(3, 0);
        lua_pop(state, 1);
    }
    m_CheatKeyTimer = 0.0f;
}

// Tells the system only about real changes, so repeated calls with the same value have no effect.
void GameManager::EnableLuaRealTimeUpdate(bool enable)
{
    if (enable == m_LuaRealTimeUpdate)
        return;
    m_LuaRealTimeUpdate = enable;
    SYS_EnableUpdate(enable);
}

void GameManager::RealTimeUpdate()
{
    GameManager& manager = Inst();
    if (!manager.m_LuaRealTimeUpdate)
        return;
    const std::uint32_t now = TChronometer();
    // The first call only sets the starting time: its gap is 0, below the minimum, and it returns.
    if (!manager.m_HasRealTime)
    {
        manager.m_HasRealTime = true;
        manager.m_LastRealTime = now;
    }
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFFB to 5 it gives 10.
    std::uint32_t elapsed = now - manager.m_LastRealTime;
    // The last time is left alone here, so short gaps add up: calls 10, 20 and 30 ms after it run
    // an update at the third, with 30 ms.
    if (elapsed < RealTimeMinGapMs)
        return;
    // Stored before the gap is cut to the maximum, so the time cut off is dropped and not made up
    // later.
    manager.m_LastRealTime = now;
    elapsed = std::min(elapsed, RealTimeMaxGapMs);
    manager.CallLuaUpdate(static_cast<float>(elapsed) / 1000.0f, true);
    // Widgets and the fade take milliseconds, Lua above takes seconds. The frame is drawn last, so
    // it shows what all three changed.
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        widgets->Update(static_cast<float>(elapsed));
    MyApp::UpdateFade(static_cast<float>(elapsed));
    MyApp::DrawFrame(0.0f, true);
}

void GameManager::AddGameState(const System::TString& name, const System::TString& scriptFile)
{
    GameState::SM* machine = MyApp::GetStateMachine();
    if (!machine)
    {
        Tprintf("WARNING> No game state machine: state '%s' is not added\n", name.c_str());
        return;
    }
    auto* state = static_cast<GameState::ScriptedState*>(GameState::ScriptedState::Inst());
    state->Name = name;
    state->SetScriptFileName(scriptFile);
    // A name taken already keeps its first state; this one is then not the machine's.
    if (!machine->AddState(state, false))
        state->Destruct(true);
}

const char* GameManager::GetCurrentGameStateName() const
{
    const GameState::SM* machine = MyApp::GetStateMachine();
    return machine ? machine->GetCurrentStateName().c_str() : "";
}

void GameManager::OnBetweenStates()
{
    // Template instances go first, so that meshes used by nothing else can count as unused in the
    // next step.
    CF::TemplateFactory::Inst().ClearTemplatesInstances();
    if (New3D::MeshManager* meshes = New3D::MeshManager::Inst())
        meshes->DeleteUnusedResources();
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        widgets->ResetClick();
    // Each change of state reports what the state that ended allocated and kept.
    if (m_AllocationsTagged)
        m_Media.DumpAllocations();
    m_Media.TagAllocations();
    m_AllocationsTagged = true;
}

void GameManager::BetweenStatesCallback(GameState::SM* /*machine*/, void* data)
{
    // The data pointer is the manager that CreateProfilesManager gave when it registered this
    // callback.
    static_cast<GameManager*>(data)->OnBetweenStates();
}

void GameManager::CreateProfilesManager()
{
    // The state machine has to exist by now, as this is where the clean-up between states is
    // hooked in.
    if (GameState::SM* machine = MyApp::GetStateMachine())
        machine->RegisterBetweenStatesCallback(&GameManager::BetweenStatesCallback, this);
    else
        Tprintf("WARNING> No game state machine: nothing is cleaned up between states\n");
    GameProfiles::CreateProfilesManager();
}

float GameManager::GetMusicVolume() const
{
    // The setting is kept in percent while callers use a fraction: 75 is returned as 0.75.
    // SetMusicVolume converts the other way, and the sound volume works alike.
    return static_cast<float>(GlobalInfo::GetMusicVolume()) / 100.0f;
}

void GameManager::SetMusicVolume(float volume)
{
    GlobalInfo::SetMusicVolume(GameMedia::VolumeToPercent(volume));
}

float GameManager::GetSoundVolume() const
{
    return static_cast<float>(GlobalInfo::GetSoundVolume()) / 100.0f;
}

void GameManager::SetSoundVolume(float volume)
{
    GlobalInfo::SetSoundVolume(GameMedia::VolumeToPercent(volume));
}

int GameManager::PlaySound(const System::TString& name, bool loop)
{
    SoundPlayer* player = MyApp::GetSoundPlayer();
    // Instance 0 is the sound manager's to refuse.
    const System::EntityId instance = player ? player->GetSoundInstance(name) : 0;
    return m_Media.PlaySoundInstance(instance, GlobalInfo::GetSoundVolume(), loop);
}

void GameManager::LoadSound(const System::TString& name)
{
    // The instance itself is not needed: it is asked for only so that the sound player looks it up
    // ahead of a later PlaySound.
    if (SoundPlayer* player = MyApp::GetSoundPlayer())
        player->GetSoundInstance(name);
}

bool GameManager::PlayMusic(const System::TString& name)
{
    SoundPlayer* player = MyApp::GetSoundPlayer();
    return player && player->PlayMusic(name);
}

void GameManager::SetLights(const System::TString& name)
{
    LightsManager* lights = LightsManager::Inst();
    // An empty name switches the lights off instead of looking up a set.
    if (lights && name.empty())
        lights->ClearLights();
    else if (lights)
        lights->SetLights(name);
}

void GameManager::SetLightsFile(const System::TString& file)
{
    if (LightsManager* lights = LightsManager::Inst())
        lights->LoadLightsFromFile(file);
}

std::int32_t GameManager::AddEvent(std::int32_t code, const KWZDelegate::KWZDelegate0<void>& callback)
{
    // Ids come from a running counter that ClearEvents does not set back, so an old id does not
    // hit an event added later.
    const auto id = static_cast<std::int32_t>(m_NextEventId++);
    InputEvent& event = m_Events[id];
    event.Code = code;
    event.Callback = callback;
    // Starts as down, so a key that is already held does not fire at once; it must first be seen
    // up and then pressed.
    event.IsDown = true;
    return id;
}

std::int32_t GameManager::AddLuaEvent(std::int32_t code, int functionIndex)
{
    KWZDelegate::KWZDelegate0<void> callback;
    if (Scripting::ScriptingManager* scripts = Scripting::ScriptingManager::Inst())
        callback.bindLua_(scripts->GetLuaState(), functionIndex, nullptr);
    return AddEvent(code, callback);
}

std::int32_t GameManager::luahelper_AddButtonEvent(int button, int functionIndex)
{
    return AddLuaEvent(button, functionIndex);
}

std::int32_t GameManager::luahelper_AddKeyboardEvent(int key, int functionIndex)
{
    // Moves the key into the keyboard's range of codes, where Update takes the base off again.
    // Button codes go in unchanged.
    return AddLuaEvent(KeyboardBase + key, functionIndex);
}

std::int32_t GameManager::luahelper_AddPinchEvent(int functionIndex)
{
    return AddLuaEvent(PinchGesture, functionIndex);
}

std::int32_t GameManager::AddButtonEvent(int button, const KWZDelegate::KWZDelegate0<void>& callback)
{
    return AddEvent(button, callback);
}

std::int32_t GameManager::AddKeyboardEvent(int key, const KWZDelegate::KWZDelegate0<void>& callback)
{
    return AddEvent(KeyboardBase + key, callback);
}

std::int32_t GameManager::AddPinchEvent(const KWZDelegate::KWZDelegate0<void>& callback)
{
    return AddEvent(PinchGesture, callback);
}

void GameManager::RemoveEvent(std::int32_t id)
{
    // An unknown id is ignored. A callback may remove events, but one that Update has already
    // copied in this step still fires.
    m_Events.erase(id);
}

void GameManager::ClearEvents()
{
    m_Events.clear();
}

void GameManager::SetPause(bool pause)
{
    Entities::EntitiesManager::Inst().SetMasterPause(pause);
}

bool GameManager::IsGamePaused() const
{
    return Entities::EntitiesManager::Inst().IsGamePaused();
}

void GameManager::PauseGame()
{
    // The pause itself is left to the script; unlike SetPause, this does not touch the master
    // pause directly.
    RunLua("require('lgame') lgame.pauseGame()");
}

const char* GameManager::GetAppParameter(int index) const
{
    // An index below 0 or past the last parameter gives an empty text, never null.
    return index >= 0 && index < GetNumAppParameters() ? m_AppParameters[index].c_str() : "";
}

} // namespace Vorn
