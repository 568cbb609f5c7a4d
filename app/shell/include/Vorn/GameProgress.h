// The player's progress as the game manager serves it to the scripts and the pieces: levels, scores and
// collectibles by planet name, planet totals, coins, tutorials, cut-scenes and named settings, all read
// and written in the current profile record (GameProfiles::GetProfileSaveData, taken afresh on each
// call); and the counts of the level being played, kept here only.
//
// The game manager owns one and forwards its operations of the same names. Planet names are those of the
// record's planet table; an unknown name, like any index out of range, reads as 0 or false and writes
// nothing. Main thread only.
#pragma once

#include "System/EntityId.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/CutsceneItem.h"
#include "Vorn/ProfileSaveData.h"

namespace Vorn
{

class GameProgress
{
public:
    static constexpr int NumReplays = ProfileSaveData::NumReplays;
    static constexpr int ReplayNameMaxLength = 12;
    // A toggle-switch count above this completes the achievement "toggle_switch".
    static constexpr int ToggleSwitchAchievementCount = 50;

    GameProgress();

    // Levels and planets; levels are numbered from 0.
    void UnlockLevel(const System::TString& planet, int level);
    bool IsLevelUnlocked(const System::TString& planet, int level) const;
    void SetLevelScore(const System::TString& planet, int level, int score);
    int GetLevelScore(const System::TString& planet, int level) const;
    void SetLevelCollectibles(const System::TString& planet, int level, int count);
    int GetLevelCollectibles(const System::TString& planet, int level) const;
    // Over every planet row.
    int GetTotalNumLevelsUnlocked() const;
    // The sum of the planet's level scores.
    int GetPlanetTotalScore(const System::TString& planet) const;
    int GetPlanetUnlockBonusScore(const System::TString& planet) const;
    // The rows, of all 32, whose total reaches their bonus score; the 22 unnamed rows always count.
    int GetNumPlanetsFinished() const;

    // Coins. The id of coin `index` (0 to 63) of a level, whatever the letter case of its name; 0 for an
    // index out of range.
    static System::EntityId GetCoinId(const System::TString& level, int index);
    // Records the coin as picked up or not; never marks the profile modified.
    void CoinPickedUp(System::EntityId id, int group, int subGroup, bool picked);
    int GetCoinCount(int group, bool picked) const;
    // True once the coin was recorded, picked up or not.
    bool IsCoinPickedUp(System::EntityId id) const;

    // Tutorials (0 to 63), cut-scenes (0 to 31) and flags.
    bool IsTutorialUnlocked(int tutorial) const;
    // Remembers which tutorials are unlocked now; taken when a profile is selected and when the level
    // editor begins.
    void SnapshotUnlockedTutorials();
    // True when the tutorial was locked at the last snapshot.
    bool IsNewTutorial(int tutorial) const;
    void UnlockCutScene(int cutScene);
    bool IsCutSceneUnlocked(int cutScene) const;
    void SetFirstTutorialPlayed();
    bool GetFirstTutorialPlayed() const;
    // "app_rated", "sun_rand_popup_shown" or "end_tuto_displayed"; any other name reads false and writes
    // nothing.
    bool GetBooleanSetting(const System::TString& name) const;
    void SetBooleanSetting(const System::TString& name, bool value);

    // Counts of the level being played, never saved.
    void SetToggleSwitchCount(int count);
    int GetToggleSwitchCount() const { return m_ToggleSwitchCount; }
    void SetPickableValue(int value) { m_PickableValue = value; }
    int GetPickableValue() const { return m_PickableValue; }
    // Each kind is listed once.
    void AddLevelTrap(CutsceneItem item);
    void AddDeathReason(CutsceneItem item);
    bool HasLevelTrap(CutsceneItem item) const;
    bool HasDeathReason(CutsceneItem item) const;
    void ClearDeathReasonsAndLevelTraps();
    // Each call flips the cheat.
    void Cheat_UnlockAllBonus() { m_CheatUnlockAllBonus = !m_CheatUnlockAllBonus; }
    bool IsCheat_UnlockAllBonus() const { return m_CheatUnlockAllBonus; }

    // Replays: this system records none, so saving, loading and dropping do nothing.
    int GetNumReplays() const { return NumReplays; }
    int GetReplayNameMaxLength() const { return ReplayNameMaxLength; }
    // The name of replay slot `replay` (1 to 3) of the current record; "" for another number.
    System::TString GetReplayName(int replay) const;
    void SaveReplay(int /*slot*/, const System::TString& /*name*/) {}
    void LoadReplay(int /*slot*/) {}
    void DropReplay() {}

private:
    int m_ToggleSwitchCount = 0;
    int m_PickableValue = 0;
    System::TVector<CutsceneItem> m_DeathReasons;
    System::TVector<CutsceneItem> m_LevelTraps;
    bool m_CheatUnlockAllBonus = false;
    bool m_TutorialSnapshot[ProfileSaveData::NumTutorials] = {};
};

} // namespace Vorn
