// The process-wide service object through which the Lua scripts (and some game code) reach the game:
// game states, input events, pause and close, application parameters and the cinematic flag, and through
// the three services it owns, the profiles (GameProfiles), the progress (GameProgress) and the media and
// platform (GameMedia), whose operations it forwards under their own names. Each fixed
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
#include "Vorn/GameMedia.h"
#include "Vorn/GameProfiles.h"
#include "Vorn/GameProgress.h"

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
    // The clean-up between two states: cached template instances and the interface's click; then the
    // allocation report of the state that ended (the first call only draws the line under what is live).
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

    // ---- profiles and players (GameProfiles; profile numbers 1 to 4)

    // The current profile's record, or the fallback record until the profiles are loaded; never null.
    static ProfileSaveData& GetProfileSaveData() { return GameProfiles::GetProfileSaveData(); }
    // Registers the between-states clean-up with the application's state machine, then makes the save
    // library's profiles manager. Once, at game initialisation, after the state machine exists.
    void CreateProfilesManager();
    Save::ErrorCode InitProfileManager() { return m_Profiles.InitProfileManager(); }
    bool IsProfileManagerInitialized() const { return m_Profiles.IsProfileManagerInitialized(); }
    bool MustReloadProfiles() const { return m_Profiles.MustReloadProfiles(); }
    bool ProfilesModified() const { return m_Profiles.ProfilesModified(); }
    unsigned GetSaveMissingSpace() const { return m_Profiles.GetSaveMissingSpace(); }
    void EraseCorruptedData() { m_Profiles.EraseCorruptedData(); }
    void GoToDataManagementScreen() { m_Profiles.GoToDataManagementScreen(); }
    int GetNumProfiles() const { return m_Profiles.GetNumProfiles(); }
    int GetProfileNameMaxLength() const { return m_Profiles.GetProfileNameMaxLength(); }
    int GetCurrentProfileIdx() const { return m_Profiles.GetCurrentProfileIdx(); }
    System::TString GetProfileName(int profile) const { return m_Profiles.GetProfileName(profile); }
    void EraseProfile(int profile) { m_Profiles.EraseProfile(profile); }
    void CreateEmptyProfile(int profile, const System::TString& name)
    {
        m_Profiles.CreateEmptyProfile(profile, name);
    }
    void RenameProfile(int profile, const System::TString& name) { m_Profiles.RenameProfile(profile, name); }
    void CopyProfile(int from, int to, const System::TString& name)
    {
        m_Profiles.CopyProfile(from, to, name);
    }
    void SetCurrentProfile(int profile) { m_Profiles.SetCurrentProfile(profile); }
    Save::ErrorCode SaveAll() { return m_Profiles.SaveAll(); }
    bool IsAuthenticatingFirstLocalPlayer() const { return m_Profiles.IsAuthenticatingFirstLocalPlayer(); }
    void LockLocalPlayer() { m_Profiles.LockLocalPlayer(); }
    void UnlockLocalPlayer() { m_Profiles.UnlockLocalPlayer(); }
    bool IsLocalPlayerLocked() const { return m_Profiles.IsLocalPlayerLocked(); }
    bool IsLockedLocalPlayerValid() const { return m_Profiles.IsLockedLocalPlayerValid(); }

    // ---- progress (GameProgress; planets by name, levels from 0)

    void UnlockLevel(const System::TString& planet, int level) { m_Progress.UnlockLevel(planet, level); }
    bool IsLevelUnlocked(const System::TString& planet, int level) const
    {
        return m_Progress.IsLevelUnlocked(planet, level);
    }
    void SetLevelScore(const System::TString& planet, int level, int score)
    {
        m_Progress.SetLevelScore(planet, level, score);
    }
    int GetLevelScore(const System::TString& planet, int level) const
    {
        return m_Progress.GetLevelScore(planet, level);
    }
    void SetLevelCollectibles(const System::TString& planet, int level, int count)
    {
        m_Progress.SetLevelCollectibles(planet, level, count);
    }
    int GetLevelCollectibles(const System::TString& planet, int level) const
    {
        return m_Progress.GetLevelCollectibles(planet, level);
    }
    int GetTotalNumLevelsUnlocked() const { return m_Progress.GetTotalNumLevelsUnlocked(); }
    int GetPlanetTotalScore(const System::TString& planet) const
    {
        return m_Progress.GetPlanetTotalScore(planet);
    }
    int GetPlanetUnlockBonusScore(const System::TString& planet) const
    {
        return m_Progress.GetPlanetUnlockBonusScore(planet);
    }
    int GetNumPlanetsFinished() const { return m_Progress.GetNumPlanetsFinished(); }
    static System::EntityId GetCoinId(const System::TString& level, int index)
    {
        return GameProgress::GetCoinId(level, index);
    }
    void CoinPickedUp(System::EntityId id, int group, int subGroup, bool picked)
    {
        m_Progress.CoinPickedUp(id, group, subGroup, picked);
    }
    int GetCoinCount(int group, bool picked) const { return m_Progress.GetCoinCount(group, picked); }
    bool IsCoinPickedUp(System::EntityId id) const { return m_Progress.IsCoinPickedUp(id); }
    bool IsTutorialUnlocked(int tutorial) const { return m_Progress.IsTutorialUnlocked(tutorial); }
    void SnapshotUnlockedTutorials() { m_Progress.SnapshotUnlockedTutorials(); }
    bool IsNewTutorial(int tutorial) const { return m_Progress.IsNewTutorial(tutorial); }
    void UnlockCutScene(int cutScene) { m_Progress.UnlockCutScene(cutScene); }
    bool IsCutSceneUnlocked(int cutScene) const { return m_Progress.IsCutSceneUnlocked(cutScene); }
    void SetFirstTutorialPlayed() { m_Progress.SetFirstTutorialPlayed(); }
    bool GetFirstTutorialPlayed() const { return m_Progress.GetFirstTutorialPlayed(); }
    bool GetBooleanSetting(const System::TString& name) const { return m_Progress.GetBooleanSetting(name); }
    void SetBooleanSetting(const System::TString& name, bool value)
    {
        m_Progress.SetBooleanSetting(name, value);
    }
    void SetToggleSwitchCount(int count) { m_Progress.SetToggleSwitchCount(count); }
    int GetToggleSwitchCount() const { return m_Progress.GetToggleSwitchCount(); }
    void SetPickableValue(int value) { m_Progress.SetPickableValue(value); }
    int GetPickableValue() const { return m_Progress.GetPickableValue(); }
    void AddLevelTrap(CutsceneItem item) { m_Progress.AddLevelTrap(item); }
    void AddDeathReason(CutsceneItem item) { m_Progress.AddDeathReason(item); }
    bool HasLevelTrap(CutsceneItem item) const { return m_Progress.HasLevelTrap(item); }
    bool HasDeathReason(CutsceneItem item) const { return m_Progress.HasDeathReason(item); }
    void ClearDeathReasonsAndLevelTraps() { m_Progress.ClearDeathReasonsAndLevelTraps(); }
    void Cheat_UnlockAllBonus() { m_Progress.Cheat_UnlockAllBonus(); }
    bool IsCheat_UnlockAllBonus() const { return m_Progress.IsCheat_UnlockAllBonus(); }
    int GetNumReplays() const { return m_Progress.GetNumReplays(); }
    int GetReplayNameMaxLength() const { return m_Progress.GetReplayNameMaxLength(); }
    System::TString GetReplayName(int replay) const { return m_Progress.GetReplayName(replay); }
    void SaveReplay(int slot, const System::TString& name) { m_Progress.SaveReplay(slot, name); }
    void LoadReplay(int slot) { m_Progress.LoadReplay(slot); }
    void DropReplay() { m_Progress.DropReplay(); }

    // ---- media and platform (GameMedia)

    // The current profile's volumes as the scripts see them, 0 to 1; a setter stores the rounded percent
    // (see GameMedia::VolumeToPercent) and applies it to the sound manager.
    float GetMusicVolume() const;
    void SetMusicVolume(float volume);
    float GetSoundVolume() const;
    void SetSoundVolume(float volume);
    // Plays the named sound through the sound player's one instance of that name, at the effects volume;
    // the channel the sound manager answers (-1 when the sound cannot be had).
    int PlaySound(const System::TString& name, bool loop);
    // Makes the sound player's instance of that name ready, so that the first play does not wait.
    void LoadSound(const System::TString& name);
    // The sound player's music of that mapped name; false without a sound player.
    bool PlayMusic(const System::TString& name);
    void StopChannel(int channel) { m_Media.StopChannel(channel); }
    void StopAllSounds() { m_Media.StopAllSounds(); }
    System::EntityId LoadMaterial(const System::TString& name) { return m_Media.LoadMaterial(name); }
    void UnloadMaterial(System::EntityId handle) { m_Media.UnloadMaterial(handle); }
    // Switches to the mapped light setup of that name; an empty name clears the lights. Nothing without a
    // lights manager.
    void SetLights(const System::TString& name);
    // Loads the light file as no named setup and applies its lights.
    void SetLightsFile(const System::TString& file);
    void LoadAnimations(const System::TString& file, bool verbose) { m_Media.LoadAnimations(file, verbose); }
    void UnloadAnimations(const System::TString& file) { m_Media.UnloadAnimations(file); }
    const char* Translate(const System::TString& key) { return m_Media.Translate(key); }
    void RunURL(const char* address, const char* argument) { m_Media.RunURL(address, argument); }
    const char* GetPlatform() const { return m_Media.GetPlatform(); }
    float GetDeviceRotation() const { return m_Media.GetDeviceRotation(); }
    bool IsSmallScreen() const { return m_Media.IsSmallScreen(); }
    float adaptCameraFovAspect(float fov) const { return m_Media.adaptCameraFovAspect(fov); }
    bool IsLevelEditorEnabled() const { return m_Media.IsLevelEditorEnabled(); }
    bool checkMultiPlayerAllowed() const { return m_Media.checkMultiPlayerAllowed(); }
    void SetDynamicShadowsEnabled(bool enabled) { m_Media.SetDynamicShadowsEnabled(enabled); }
    void ShowLoading(int kind) { m_Media.ShowLoading(kind); }
    void HideLoading() { m_Media.HideLoading(); }
    void LoadingScreenUpdate() { m_Media.LoadingScreenUpdate(); }
    void BeginProfiling() { m_Media.BeginProfiling(); }
    void EndProfiling() { m_Media.EndProfiling(); }
    void TagAllocations() { m_Media.TagAllocations(); }
    void DumpAllocations() { m_Media.DumpAllocations(); }
    void BreakPoint() { m_Media.BreakPoint(); }
    static void SetShowPerfIssues(bool show) { GameMedia::SetShowPerfIssues(show); }
    static bool GetShowPerfIssues() { return GameMedia::GetShowPerfIssues(); }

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

    // Progress comes first: the profiles take its tutorial snapshot at each selection.
    GameProgress m_Progress;
    GameProfiles m_Profiles{m_Progress};
    GameMedia m_Media;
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
    // The allocations have had their first line drawn (OnBetweenStates).
    bool m_AllocationsTagged = false;
};

} // namespace Vorn
