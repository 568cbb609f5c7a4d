/*
 * Answers the game's questions about progress and records its changes. Lasting progress lives in
 * the current profile's record, which is fetched anew on each call, so a profile switch takes
 * effect at once; names are turned into indices before they reach it. The object itself holds only
 * passing state: the death reasons and traps gathered for cutscenes, the toggle count, and a
 * snapshot of the unlocked tutorials that SetCurrentProfile renews.
 */
#include "Vorn/GameProgress.h"

#include "Save/PlayerManager.h"
#include "System/IDDispenser.h"
#include "Vorn/GameProfiles.h"

#include <algorithm>

namespace Vorn
{

namespace
{

// A name's position is the index under which the record keeps its value, so reordering would
// attach saved values to other settings. Keep one name for each index: a gap would leave a null
// pointer for BooleanSettingIndex to compare with.
const char* const BooleanSettingNames[ProfileSaveData::NumBooleanSettings] = {
    "app_rated",
    "sun_rand_popup_shown",
    "end_tuto_displayed",
};

// The index of the setting, or -1.
int BooleanSettingIndex(const System::TString& name)
{
    for (int i = 0; i < ProfileSaveData::NumBooleanSettings; ++i)
    {
        if (name == BooleanSettingNames[i])
            return i;
    }
    return -1;
}

int PlanetTotalScore(const ProfileSaveData& record, int planet)
{
    int total = 0;
    for (int level = 0; level < ProfileSaveData::NumLevels; ++level)
        total += record.GetLevelScore(planet, level);
    return total;
}

ProfileSaveData& Current()
{
    return GameProfiles::GetProfileSaveData();
}

int Planet(const System::TString& name)
{
    return ProfileSaveData::GetPlanetIndex(name);
}

// Keeps the items in the order they were first added and ignores repeats. The linear search suits
// the short lists it serves.
void AddOnce(System::TVector<CutsceneItem>& items, CutsceneItem item)
{
    if (std::find(items.begin(), items.end(), item) == items.end())
        items.push_back(item);
}

bool Holds(const System::TVector<CutsceneItem>& items, CutsceneItem item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Coin ids keep the low bits for the coin's index in its level.
constexpr int CoinIndexBits = 6;
// 64 with six bits, so valid coin indices run from 0 to 63. Coins are recorded in profiles by id,
// so changing the bit count would stop saved coins from matching.
constexpr int CoinsPerLevel = 1 << CoinIndexBits;

} // namespace

GameProgress::GameProgress()
{
    // Room set aside to avoid early reallocation, not a limit on the number of items.
    m_DeathReasons.reserve(64);
    m_LevelTraps.reserve(64);
}

void GameProgress::UnlockLevel(const System::TString& planet, int level)
{
    Current().SetLevelUnlocked(Planet(planet), level, true);
}

bool GameProgress::IsLevelUnlocked(const System::TString& planet, int level) const
{
    return Current().IsLevelUnlocked(Planet(planet), level);
}

void GameProgress::SetLevelScore(const System::TString& planet, int level, int score)
{
    Current().SetLevelScore(Planet(planet), level, score);
}

int GameProgress::GetLevelScore(const System::TString& planet, int level) const
{
    return Current().GetLevelScore(Planet(planet), level);
}

void GameProgress::SetLevelCollectibles(const System::TString& planet, int level, int count)
{
    Current().SetLevelCollectibles(Planet(planet), level, count);
}

int GameProgress::GetLevelCollectibles(const System::TString& planet, int level) const
{
    return Current().GetLevelCollectibles(Planet(planet), level);
}

int GameProgress::GetTotalNumLevelsUnlocked() const
{
    const ProfileSaveData& record = Current();
    int count = 0;
    for (int planet = 0; planet < ProfileSaveData::NumPlanets; ++planet)
    {
        for (int level = 0; level < ProfileSaveData::NumLevels; ++level)
            count += record.IsLevelUnlocked(planet, level) ? 1 : 0;
    }
    return count;
}

int GameProgress::GetPlanetTotalScore(const System::TString& planet) const
{
    return PlanetTotalScore(Current(), Planet(planet));
}

int GameProgress::GetPlanetUnlockBonusScore(const System::TString& planet) const
{
    return ProfileSaveData::GetUnlockBonusScore(Planet(planet));
}

int GameProgress::GetNumPlanetsFinished() const
{
    const ProfileSaveData& record = Current();
    int finished = 0;
    for (int planet = 0; planet < ProfileSaveData::NumPlanets; ++planet)
    {
        // Reaching the threshold exactly is enough: a total of 500 against a threshold of 500
        // counts as finished.
        if (PlanetTotalScore(record, planet) >= ProfileSaveData::GetUnlockBonusScore(planet))
            ++finished;
    }
    return finished;
}

// Builds a coin's id from its level's id with the low six bits replaced by the coin's index. A
// level id of 0x12345678 and index 5 give 0x12345640 | 5 = 0x12345645. An index outside 0 to 63
// would spill into the level's bits, so it gives 0 instead.
System::EntityId GameProgress::GetCoinId(const System::TString& level, int index)
{
    if (index < 0 || index >= CoinsPerLevel)
        return 0;
    // Lower-cased in a copy, so that the same level spelled with different capitals yields the
    // same coin ids.
    System::TString lower = level;
    const System::EntityId levelId = System::IDDispenser::FromString(lower.LowerCase());
    return (levelId & ~static_cast<System::EntityId>(CoinsPerLevel - 1)) |
           static_cast<System::EntityId>(index);
}

void GameProgress::CoinPickedUp(System::EntityId id, int group, int subGroup, bool picked)
{
    // A coin that was not picked is passed on as well, with its own state, which lets GetCoinCount
    // ask for either kind.
    Current().SetCoin(group, subGroup, id,
                      picked ? ProfileSaveData::CoinEntry::Picked : ProfileSaveData::CoinEntry::NotPicked);
}

int GameProgress::GetCoinCount(int group, bool picked) const
{
    return Current().CountCoins(group, picked);
}

bool GameProgress::IsCoinPickedUp(System::EntityId id) const
{
    return Current().FindCoin(id, false) >= 0;
}

bool GameProgress::IsTutorialUnlocked(int tutorial) const
{
    return Current().IsTutorialUnlocked(tutorial);
}

void GameProgress::SnapshotUnlockedTutorials()
{
    const ProfileSaveData& record = Current();
    // Copies the flags instead of referring to the record, so tutorials unlocked afterwards still
    // differ from the snapshot.
    for (int i = 0; i < ProfileSaveData::NumTutorials; ++i)
        m_TutorialSnapshot[i] = record.IsTutorialUnlocked(i);
}

bool GameProgress::IsNewTutorial(int tutorial) const
{
    // True for a tutorial that was locked at the last snapshot, whether or not it has been
    // unlocked since; combine it with IsTutorialUnlocked to find the freshly unlocked ones. The
    // range test also guards the array access.
    return tutorial >= 0 && tutorial < ProfileSaveData::NumTutorials && !m_TutorialSnapshot[tutorial];
}

void GameProgress::UnlockCutScene(int cutScene)
{
    Current().SetCutSceneUnlocked(cutScene, true);
}

bool GameProgress::IsCutSceneUnlocked(int cutScene) const
{
    return Current().IsCutSceneUnlocked(cutScene);
}

void GameProgress::SetFirstTutorialPlayed()
{
    ProfileSaveData& record = Current();
    // Leaves early when nothing changes, so the record is not marked modified for nothing. The
    // field is written directly here, so m_Modified has to be set by hand.
    if (record.m_FirstTutorialPlayed == 1)
        return;
    record.m_FirstTutorialPlayed = 1;
    record.m_Modified = 1;
}

bool GameProgress::GetFirstTutorialPlayed() const
{
    return Current().m_FirstTutorialPlayed != 0;
}

bool GameProgress::GetBooleanSetting(const System::TString& name) const
{
    // An unknown name arrives at the record as index -1, here and in SetBooleanSetting.
    return Current().GetBooleanSetting(BooleanSettingIndex(name));
}

void GameProgress::SetBooleanSetting(const System::TString& name, bool value)
{
    Current().SetBooleanSetting(BooleanSettingIndex(name), value);
}

void GameProgress::SetToggleSwitchCount(int count)
{
    m_ToggleSwitchCount = count;
    // The achievement needs more than the threshold: a count equal to it does nothing yet. Each
    // later call above it reports 100 percent again. The count stays in this object and is not
    // written to the profile.
    if (count <= ToggleSwitchAchievementCount)
        return;
    if (Save::PlayerManager* players = Save::PlayerManager::Inst())
        players->GetAchievement("toggle_switch")->SetPercentComplete(100, true);
}

void GameProgress::AddLevelTrap(CutsceneItem item)
{
    AddOnce(m_LevelTraps, item);
}

void GameProgress::AddDeathReason(CutsceneItem item)
{
    AddOnce(m_DeathReasons, item);
}

bool GameProgress::HasLevelTrap(CutsceneItem item) const
{
    return Holds(m_LevelTraps, item);
}

bool GameProgress::HasDeathReason(CutsceneItem item) const
{
    return Holds(m_DeathReasons, item);
}

// Empties both lists together, so reasons and traps from one stretch of play do not mix with those
// of the next.
void GameProgress::ClearDeathReasonsAndLevelTraps()
{
    m_DeathReasons.clear();
    m_LevelTraps.clear();
}

System::TString GameProgress::GetReplayName(int replay) const
{
    // Replays are numbered from 1, so replay 1 reads entry 0. A number outside 1 to NumReplays
    // gives the empty text and never touches the array.
    if (replay < 1 || replay > NumReplays)
        return System::TString();
    return Current().m_Replays[replay - 1].GetName();
}

} // namespace Vorn
