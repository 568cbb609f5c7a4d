// The process-wide service object through which the Lua scripts (and some game code) reach the game:
// game states, input events, pause and close, application parameters and the cinematic flag. Each fixed
// step the frame loop calls Update, which fires the scripts' input callbacks, calls the Lua module
// "lgame", applies a pending game-state change and forwards cheat keys; a time-based update keeps the
// scripts and the interface alive while a long operation blocks the frame loop.
//
// Reached through Inst, made on first use and destroyed at process exit. Main thread only.
#pragma once

#include "KWZDelegate/Delegate.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>

namespace GameState
{
class SM;
}

namespace Vorn
{

class GameManager
{
public:
    // What an input event watches (InputEvent::Code).
    enum EventCode
    {
        MouseFirstButton = 7,  // the Lua constant "WJB_ButtonB"
        MouseSecondButton = 8, // "WJB_ButtonA"
        PinchGesture = 1001,   // never reported down on this platform
        KeyboardBase = 2000,   // + a DirectInput key code
    };

    struct InputEvent
    {
        std::int32_t Code = 0;
        KWZDelegate::KWZDelegate0<void> Callback;
        // The state seen at the last update; true when registered, so a held button fires only after it
        // has been seen released.
        bool IsDown = true;
    };

    static GameManager& Inst();

    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // ---- updates

    // The per-step update: players, input devices, input events, lgame's "Update" (seconds, false), the
    // pending state change and the cheat keys. `elapsedMs` is the step in milliseconds.
    void Update(float elapsedMs);
    // Switches the time-based update on or off (syscore's update callbacks follow a change).
    void EnableLuaRealTimeUpdate(bool enable);
    bool IsLuaRealTimeUpdateEnabled() const { return m_LuaRealTimeUpdate; }
    // The time-based update, registered with syscore: at most every 25 ms (gaps capped at 50 ms) while
    // enabled, it calls lgame's "Update" with true, advances the fade and draws an interface-only frame.
    static void RealTimeUpdate();

    // ---- game states, over the application's state machine

    // Adds a new scripted state of that name running the script file.
    void AddGameState(const System::TString& name, const System::TString& scriptFile);
    // The change happens at the next Update; a second call before then replaces the name.
    void ChangeState(const System::TString& name) { m_PendingStateName = name; }
    const System::TString& GetPendingStateName() const { return m_PendingStateName; }
    // "" without a state machine or a current state.
    const char* GetCurrentGameStateName() const;
    // The clean-up between two states: cached template instances, unused meshes, the interface's click.
    void OnBetweenStates();
    // The state machine's between-states callback; `data` is the game manager.
    static void BetweenStatesCallback(GameState::SM* machine, void* data);

    // ---- input events (identifiers from 1, never reused)

    // Bind the callback to the Lua function at that stack index of the scripting host's state.
    std::int32_t luahelper_AddButtonEvent(int button, int functionIndex);
    std::int32_t luahelper_AddKeyboardEvent(int key, int functionIndex);
    std::int32_t luahelper_AddPinchEvent(int functionIndex);
    std::int32_t AddButtonEvent(int button, const KWZDelegate::KWZDelegate0<void>& callback);
    std::int32_t AddKeyboardEvent(int key, const KWZDelegate::KWZDelegate0<void>& callback);
    std::int32_t AddPinchEvent(const KWZDelegate::KWZDelegate0<void>& callback);
    // An identifier that is not registered is ignored.
    void RemoveButtonEvent(std::int32_t id) { RemoveEvent(id); }
    void RemoveEvent(std::int32_t id);
    void ClearEvents();
    const System::TMap<std::int32_t, InputEvent>& GetEvents() const { return m_Events; }

    // ---- pause and close

    void SetPause(bool pause);
    bool IsGamePaused() const;
    // Asks the scripts to pause the game ("lgame.pauseGame").
    void PauseGame();
    void RequestClose() { m_CloseRequested = true; }
    bool IsCloseRequested() const { return m_CloseRequested; }

    // ---- application parameters (parameter 0 is the whole command line)

    void AddAppParameter(const System::TString& parameter) { m_AppParameters.push_back(parameter); }
    int GetNumAppParameters() const { return static_cast<int>(m_AppParameters.size()); }
    // "" for an index outside the parameters.
    const char* GetAppParameter(int index) const;

    // ---- cinematic flag

    void setCinematicRunning(bool running) { m_CinematicRunning = running; }
    bool IsCinematicRunning() const { return m_CinematicRunning; }

    // The seconds since the last cheat key was forwarded.
    float GetCheatKeyTimer() const { return m_CheatKeyTimer; }

private:
    GameManager();
    ~GameManager() = default;

    std::int32_t AddEvent(std::int32_t code, const KWZDelegate::KWZDelegate0<void>& callback);
    std::int32_t AddLuaEvent(std::int32_t code, int functionIndex);
    void UpdatePlayers();
    void UpdateInputEvents();
    // Calls lgame's "Update" with the seconds and the flag; a missing module or function is one ERROR.
    void CallLuaUpdate(float seconds, bool realTime);
    void ApplyPendingState();
    void UpdateCheatKeys(float elapsedMs);

    System::TString m_PendingStateName;
    float m_CheatKeyTimer = 0.0f;
    System::TMap<std::int32_t, InputEvent> m_Events;
    std::uint32_t m_NextEventId = 1;
    bool m_LuaRealTimeUpdate = false;
    System::TVector<System::TString> m_AppParameters;
    bool m_CinematicRunning = false;
    bool m_CloseRequested = false;
    // lgame's "Update" was missing at the last call: logged once until it is back.
    bool m_LuaUpdateMissing = false;
    // The time-based update's last time, and whether it has one.
    std::uint32_t m_LastRealTime = 0;
    bool m_HasRealTime = false;
};

} // namespace Vorn
