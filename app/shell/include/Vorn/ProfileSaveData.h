// The game data of one player profile: replays, level progress and scores, collectibles, coins, unlocked
// tutorials and cut-scenes, achievement and leaderboard state, statistics, volumes and a few settings.
//
// The record is a storage format: the save library keeps each profile as the record's 1,546,260 bytes,
// little-endian, laid out as the offsets checked at the end of this header say, and loads saved profiles
// back unchanged. So a loaded record may hold anything: text is read only within its field, and every
// operation checks its indices (planet 0-31, level 0-49, ...): a read out of range gives 0, false or "",
// a write out of range changes nothing and logs a WARNING. `m_Modified` tells the save library what to
// write; the comment of each setter says when it raises the flag. Main thread only.
#pragma once

#include "System/EntityId.h"
#include "System/TString.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Vorn
{

struct ProfileSaveData
{
    static constexpr int NumPlanets = 32;
    static constexpr int NumLevels = 50;
    static constexpr int NumTutorials = 64;
    static constexpr int NumCutScenes = 32;
    static constexpr int NumAchievements = 128;
    static constexpr int NumLeaderboards = 32;
    static constexpr int LeaderboardSize = 24;
    static constexpr int NumCoins = 512;
    static constexpr int NumBooleanSettings = 3;
    static constexpr int NumReplays = 3;
    // Bytes of a name field, its NUL included.
    static constexpr int NameSize = 12;
    static constexpr int MaxProfileNameLength = NameSize - 1;
    static constexpr int PlanetNameSize = 16;

    struct ReplaySlot
    {
        static constexpr std::uint32_t DataSize = 512000;

        std::uint8_t m_Data[DataSize];
        char m_Name[NameSize];
        // Bytes of m_Data in use.
        std::uint32_t m_Size;
        std::uint8_t m_Modified;
        std::uint8_t m_Padding[3];

        // Below DataSize: stores it and raises the slot's flag. Otherwise logs that the replay is too big
        // and leaves the slot unchanged.
        void SetSize(std::uint32_t size);
        // The name up to its NUL, or all NameSize bytes when a loaded record lacks the NUL.
        System::TString GetName() const;
    };

    // A collected coin. The table keeps the used entries packed from index 0; an id of 0 ends them.
    struct CoinEntry
    {
        enum State : std::uint8_t
        {
            Picked = 1,
            NotPicked = 2,
        };

        std::uint32_t m_Id;
        std::uint8_t m_Reserved;
        std::uint8_t m_State;
        // Kept, read by no operation.
        std::uint8_t m_SubGroup;
        // Coins are counted by group.
        std::uint8_t m_Group;

        // Bytes 4 to 7 as one little-endian word: (group << 24) | (sub-group << 16) | (state << 8).
        std::uint32_t GetInfo() const;
        // Stores the low 8 bits of each; the reserved byte becomes 0.
        void SetInfo(int group, int subGroup, int state);
    };

    ReplaySlot m_Replays[NumReplays];
    // Row = planet, column = level.
    std::uint16_t m_LevelScores[NumPlanets][NumLevels];
    // A bit set of 56 levels per planet (0 to 49 used).
    std::uint8_t m_LevelsUnlocked[NumPlanets][7];
    std::uint8_t m_TutorialsUnlocked[NumTutorials / 8];
    std::uint8_t m_CutScenesUnlocked[NumCutScenes / 8];
    // Per slot: bits 0 to 6 the percent complete, bit 7 synchronised.
    std::uint8_t m_Achievements[NumAchievements];
    // Per slot: the block Save::Leaderboard serialises, not interpreted here.
    std::uint8_t m_Leaderboards[NumLeaderboards][LeaderboardSize];
    std::uint8_t m_LevelCollectibles[NumPlanets][NumLevels];
    CoinEntry m_Coins[NumCoins];
    std::uint8_t m_Reserved[128];
    char m_ProfileName[NameSize];
    // Statistics behind achievements; each writer adds 1 and raises m_Modified.
    std::uint32_t m_NumCratesRespawned;
    std::uint32_t m_NumCreaturesLost;
    std::uint32_t m_NumCreaturesEaten;
    std::uint32_t m_NumCreaturesBurnt;
    std::uint32_t m_NumEnemiesChopped;
    std::uint32_t m_NumSpikeBallKills;
    // Percent, 0 to 100.
    std::uint8_t m_MusicVolume;
    std::uint8_t m_SoundVolume;
    std::uint8_t m_Modified;
    std::uint8_t m_FirstTutorialPlayed;
    // 0 "app_rated", 1 "sun_rand_popup_shown", 2 "end_tuto_displayed".
    std::uint8_t m_BooleanSettings[NumBooleanSettings];
    std::uint8_t m_Padding;

    // The planet of each row: "mountains", "ice", "space", "DSmountains", "mountains2", "mountains3",
    // "ice2", "DSice", "DSspace", "space2", then 22 empty rows.
    static const char PlanetNames[NumPlanets][PlanetNameSize];
    // The total score that finishes each planet: 15000, 20000, 25000, then 15000 up to row 9, then 0.
    static const std::int32_t PlanetBonusScores[NumPlanets];

    // Every byte zero.
    ProfileSaveData() { Clear(); }
    void Clear();

    // A new profile: every byte zero, then music volume 30, sound volume 100, modified, and level 0 of
    // planets 0 and 3 unlocked.
    void Reset();
    // Copies every byte of `other`, then raises m_Modified.
    void CopyFrom(const ProfileSaveData& other);
    // True when m_Modified or a replay slot's flag is set.
    bool IsModified() const;
    // true raises m_Modified only; false clears it and every slot's flag.
    void SetModified(bool modified);

    // 0 to 65535. The setters store the low bits of the value (16 for scores, 8 for collectibles) and raise
    // m_Modified when the value differs from the stored one.
    int GetLevelScore(int planet, int level) const;
    void SetLevelScore(int planet, int level, int score);
    int GetLevelCollectibles(int planet, int level) const;
    void SetLevelCollectibles(int planet, int level, int count);

    // The bit setters raise m_Modified only when the bit changes.
    bool IsLevelUnlocked(int planet, int level) const;
    void SetLevelUnlocked(int planet, int level, bool unlocked);
    bool IsTutorialUnlocked(int tutorial) const;
    void SetTutorialUnlocked(int tutorial, bool unlocked);
    bool IsCutSceneUnlocked(int cutScene) const;
    void SetCutSceneUnlocked(int cutScene, bool unlocked);

    // 0 to 100.
    int GetAchievementPercent(int slot) const;
    bool IsAchievementSynchronized(int slot) const;
    // Stores the percent (clamped to 0..100) and keeps the synchronised bit; raises m_Modified on a change.
    void SetAchievementPercent(int slot, int percent);
    // Raises m_Modified on a change.
    void SetAchievementSynchronized(int slot, bool synchronized);

    // LeaderboardSize bytes; zeros for a slot out of range.
    const std::uint8_t* GetLeaderboardData(int slot) const;
    // Copies the LeaderboardSize bytes of `block` when they differ; never raises m_Modified.
    void SetLeaderboardData(int slot, const void* block);

    // The index of the entry of `id`; else, at the first free entry, its index when `orFree`, or -1; -1
    // when all entries were passed. Id 0 is no coin: it finds only the first free entry.
    int FindCoin(System::EntityId id, bool orFree) const;
    // Writes the coin into the entry of its id, else the first free one; never raises m_Modified. Id 0,
    // and a new id when the table is full, write nothing (with a WARNING).
    void SetCoin(int group, int subGroup, System::EntityId id, int state);
    // The used entries of the group that are picked (`picked`) or not.
    int CountCoins(int group, bool picked) const;
    // Bytes 4 to 7 of entry `index`, as CoinEntry::GetInfo and SetInfo; never raise m_Modified.
    void SetCoinInfo(int index, int group, int subGroup, int state);
    std::uint32_t GetCoinInfo(int index) const;

    bool GetBooleanSetting(int index) const;
    // Raises m_Modified on every call, changed or not.
    void SetBooleanSetting(int index, bool value);

    // The name up to its NUL, or all NameSize bytes when a loaded record lacks the NUL.
    System::TString GetProfileName() const;
    // Keeps at most MaxProfileNameLength bytes of `name` (up to its first NUL), cut where no UTF-8
    // character is split, and stores them with their NUL when they differ from the stored name, raising
    // m_Modified.
    void SetProfileName(const System::TString& name);

    // The first row whose text equals `name` exactly (the empty name gives row 10), or -1.
    static int GetPlanetIndex(const System::TString& name);
    // The row's bonus score; 0 for a row out of range.
    static std::int32_t GetUnlockBonusScore(int planet);
};

// The layout of the stored record, byte for byte.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "profiles are stored as little-endian bytes");
static_assert(std::is_trivially_copyable_v<ProfileSaveData>, "a profile is stored as its bytes");
static_assert(std::has_unique_object_representations_v<ProfileSaveData>, "no hidden padding");
static_assert(sizeof(ProfileSaveData) == 1546260);
static_assert(offsetof(ProfileSaveData, m_Replays[0]) == 0);
static_assert(offsetof(ProfileSaveData, m_Replays[1]) == 512020);
static_assert(offsetof(ProfileSaveData, m_Replays[2]) == 1024040);
static_assert(offsetof(ProfileSaveData, m_LevelScores) == 1536060);
static_assert(offsetof(ProfileSaveData, m_LevelsUnlocked) == 1539260);
static_assert(offsetof(ProfileSaveData, m_TutorialsUnlocked) == 1539484);
static_assert(offsetof(ProfileSaveData, m_CutScenesUnlocked) == 1539492);
static_assert(offsetof(ProfileSaveData, m_Achievements) == 1539496);
static_assert(offsetof(ProfileSaveData, m_Leaderboards) == 1539624);
static_assert(offsetof(ProfileSaveData, m_LevelCollectibles) == 1540392);
static_assert(offsetof(ProfileSaveData, m_Coins) == 1541992);
static_assert(offsetof(ProfileSaveData, m_Reserved) == 1546088);
static_assert(offsetof(ProfileSaveData, m_ProfileName) == 1546216);
static_assert(offsetof(ProfileSaveData, m_NumCratesRespawned) == 1546228);
static_assert(offsetof(ProfileSaveData, m_NumCreaturesLost) == 1546232);
static_assert(offsetof(ProfileSaveData, m_NumCreaturesEaten) == 1546236);
static_assert(offsetof(ProfileSaveData, m_NumCreaturesBurnt) == 1546240);
static_assert(offsetof(ProfileSaveData, m_NumEnemiesChopped) == 1546244);
static_assert(offsetof(ProfileSaveData, m_NumSpikeBallKills) == 1546248);
static_assert(offsetof(ProfileSaveData, m_MusicVolume) == 1546252);
static_assert(offsetof(ProfileSaveData, m_SoundVolume) == 1546253);
static_assert(offsetof(ProfileSaveData, m_Modified) == 1546254);
static_assert(offsetof(ProfileSaveData, m_FirstTutorialPlayed) == 1546255);
static_assert(offsetof(ProfileSaveData, m_BooleanSettings) == 1546256);
static_assert(offsetof(ProfileSaveData, m_Padding) == 1546259);

static_assert(sizeof(ProfileSaveData::ReplaySlot) == 512020);
static_assert(offsetof(ProfileSaveData::ReplaySlot, m_Data) == 0);
static_assert(offsetof(ProfileSaveData::ReplaySlot, m_Name) == 512000);
static_assert(offsetof(ProfileSaveData::ReplaySlot, m_Size) == 512012);
static_assert(offsetof(ProfileSaveData::ReplaySlot, m_Modified) == 512016);
static_assert(offsetof(ProfileSaveData::ReplaySlot, m_Padding) == 512017);

static_assert(sizeof(ProfileSaveData::CoinEntry) == 8);
static_assert(offsetof(ProfileSaveData::CoinEntry, m_Id) == 0);
static_assert(offsetof(ProfileSaveData::CoinEntry, m_Reserved) == 4);
static_assert(offsetof(ProfileSaveData::CoinEntry, m_State) == 5);
static_assert(offsetof(ProfileSaveData::CoinEntry, m_SubGroup) == 6);
static_assert(offsetof(ProfileSaveData::CoinEntry, m_Group) == 7);

} // namespace Vorn
