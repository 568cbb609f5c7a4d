/*
 * Keeps a player's progress in one flat record of fixed arrays: scores, unlock bits, achievements,
 * coins, replays, settings and name. Indexed reads outside the arrays return a neutral value,
 * while indexed writes go through CheckWrite, which logs a warning and changes nothing. The record
 * has its own modified flag and each replay slot has another; IsModified joins them and
 * SetModified(false) clears them together. Coin and leaderboard writes leave the flag as it is.
 * Clear and CopyFrom treat the record as raw bytes, so its members have to stay plain data without
 * pointers or owning objects.
 */
#include "Vorn/ProfileSaveData.h"

#include "System/Log.h"

#include <algorithm>
#include <cstring>

namespace Vorn
{

namespace
{

bool InRange(int index, int count)
{
    return index >= 0 && index < count;
}

// A write out of range is a script's or a piece's mistake: say so, and write nothing.
bool CheckWrite(const char* operation, const char* what, int index, int count)
{
    if (InRange(index, count))
        return true;
    Tprintf("WARNING> ProfileSaveData::%s: %s %d is outside 0 to %d; nothing is written\n", operation, what,
            index, count - 1);
    return false;
}

bool CheckLevelWrite(const char* operation, int planet, int level)
{
    // The second check runs only if the first passes, so a bad planet and a bad level give one
    // warning, about the planet.
    return CheckWrite(operation, "planet", planet, ProfileSaveData::NumPlanets) &&
           CheckWrite(operation, "level", level, ProfileSaveData::NumLevels);
}

bool InLevelRange(int planet, int level)
{
    return InRange(planet, ProfileSaveData::NumPlanets) && InRange(level, ProfileSaveData::NumLevels);
}

bool GetBit(const std::uint8_t* bits, int n)
{
    // Bit n sits in byte n / 8, lowest bit first: n = 10 is byte 1 with mask 4.
    return (bits[n / 8] & (1u << (n % 8))) != 0;
}

// True when the bit changed.
bool SetBit(std::uint8_t* bits, int n, bool value)
{
    if (GetBit(bits, n) == value)
        return false;
    // The bit is known to differ here, so flipping it sets it to the wanted value. Callers mark
    // the record modified only on a true result.
    bits[n / 8] ^= static_cast<std::uint8_t>(1u << (n % 8));
    return true;
}

// The text of a name field, which a loaded record may have filled to the end without its NUL.
System::TString BoundedText(const char* field, std::size_t size)
{
    return System::TString(field, strnlen(field, size));
}

// One byte holds both: the low seven bits the percentage, the top bit the flag. 75 percent and
// synchronized is 0x4B | 0x80 = 0xCB.
constexpr std::uint8_t AchievementPercentBits = 0x7F;
constexpr std::uint8_t AchievementSynchronizedBit = 0x80;

} // namespace

// The position in this table is the planet number that indexes the bonus scores, level scores and
// unlock bits, so the order must stay in step with them.
const char ProfileSaveData::PlanetNames[NumPlanets][PlanetNameSize] = {
    "mountains",  "ice",  "space", "DSmountains", "mountains2",
    "mountains3", "ice2", "DSice", "DSspace",     "space2",
};

const std::int32_t ProfileSaveData::PlanetBonusScores[NumPlanets] = {
    15000, 20000, 25000, 15000, 15000, 15000, 15000, 15000, 15000, 15000,
};

void ProfileSaveData::ReplaySlot::SetSize(std::uint32_t size)
{
    // A size equal to DataSize is refused too. A refused size leaves the old size and flag in
    // place.
    if (size >= DataSize)
    {
        Tprintf("Replay is too big (trying to save %u bytes in a slot of %u bytes)\n", size, DataSize);
        return;
    }
    m_Size = size;
    m_Modified = 1;
}

System::TString ProfileSaveData::ReplaySlot::GetName() const
{
    return BoundedText(m_Name, NameSize);
}

std::uint32_t ProfileSaveData::CoinEntry::GetInfo() const
{
    // Group is the top byte, then subgroup, state and the reserved byte: group 2, subgroup 3,
    // state 1 gives 0x02030100. Building it with shifts makes the value independent of byte order.
    return static_cast<std::uint32_t>(m_Reserved) | static_cast<std::uint32_t>(m_State) << 8 |
           static_cast<std::uint32_t>(m_SubGroup) << 16 | static_cast<std::uint32_t>(m_Group) << 24;
}

void ProfileSaveData::CoinEntry::SetInfo(int group, int subGroup, int state)
{
    m_Reserved = 0;
    // Each value is cut to one byte, so callers keep them within 0 to 255.
    m_State = static_cast<std::uint8_t>(state);
    m_SubGroup = static_cast<std::uint8_t>(subGroup);
    m_Group = static_cast<std::uint8_t>(group);
}

void ProfileSaveData::Clear()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

void ProfileSaveData::Reset()
{
    Clear();
    m_MusicVolume = 30;
    m_SoundVolume = 100;
    // Has to follow Clear, which wipes the flag along with everything else.
    m_Modified = 1;
    // A fresh profile starts with the first level of planets 0 and 3, "mountains" and
    // "DSmountains", unlocked.
    SetBit(m_LevelsUnlocked[0], 0, true);
    SetBit(m_LevelsUnlocked[3], 0, true);
}

void ProfileSaveData::CopyFrom(const ProfileSaveData& other)
{
    // memcpy does not allow overlapping memory, so copying onto itself is skipped. The flag is set
    // afterwards in either case, whatever the source's flag was.
    if (&other != this)
        std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
    m_Modified = 1;
}

bool ProfileSaveData::IsModified() const
{
    return m_Modified != 0 || std::any_of(std::begin(m_Replays), std::end(m_Replays),
                                          [](const ReplaySlot& slot) { return slot.m_Modified != 0; });
}

void ProfileSaveData::SetModified(bool modified)
{
    if (modified)
    {
        m_Modified = 1;
        return;
    }
    // The slots' flags have to be cleared too, or IsModified would go on returning true.
    m_Modified = 0;
    for (ReplaySlot& slot : m_Replays)
        slot.m_Modified = 0;
}

int ProfileSaveData::GetLevelScore(int planet, int level) const
{
    return InLevelRange(planet, level) ? m_LevelScores[planet][level] : 0;
}

void ProfileSaveData::SetLevelScore(int planet, int level, int score)
{
    if (!CheckLevelWrite("SetLevelScore", planet, level) || m_LevelScores[planet][level] == score)
        return;
    // Stored in 16 bits, so the caller keeps scores within 0 to 65535.
    m_LevelScores[planet][level] = static_cast<std::uint16_t>(score);
    m_Modified = 1;
}

int ProfileSaveData::GetLevelCollectibles(int planet, int level) const
{
    return InLevelRange(planet, level) ? m_LevelCollectibles[planet][level] : 0;
}

void ProfileSaveData::SetLevelCollectibles(int planet, int level, int count)
{
    if (!CheckLevelWrite("SetLevelCollectibles", planet, level) ||
        m_LevelCollectibles[planet][level] == count)
        return;
    // Stored in one byte, so counts have to stay within 0 to 255.
    m_LevelCollectibles[planet][level] = static_cast<std::uint8_t>(count);
    m_Modified = 1;
}

bool ProfileSaveData::IsLevelUnlocked(int planet, int level) const
{
    return InLevelRange(planet, level) && GetBit(m_LevelsUnlocked[planet], level);
}

void ProfileSaveData::SetLevelUnlocked(int planet, int level, bool unlocked)
{
    // SetBit runs only after the range check has passed, and an unlock that changes nothing leaves
    // the flag alone.
    if (CheckLevelWrite("SetLevelUnlocked", planet, level) &&
        SetBit(m_LevelsUnlocked[planet], level, unlocked))
        m_Modified = 1;
}

bool ProfileSaveData::IsTutorialUnlocked(int tutorial) const
{
    return InRange(tutorial, NumTutorials) && GetBit(m_TutorialsUnlocked, tutorial);
}

void ProfileSaveData::SetTutorialUnlocked(int tutorial, bool unlocked)
{
    if (CheckWrite("SetTutorialUnlocked", "tutorial", tutorial, NumTutorials) &&
        SetBit(m_TutorialsUnlocked, tutorial, unlocked))
        m_Modified = 1;
}

bool ProfileSaveData::IsCutSceneUnlocked(int cutScene) const
{
    return InRange(cutScene, NumCutScenes) && GetBit(m_CutScenesUnlocked, cutScene);
}

void ProfileSaveData::SetCutSceneUnlocked(int cutScene, bool unlocked)
{
    if (CheckWrite("SetCutSceneUnlocked", "cut-scene", cutScene, NumCutScenes) &&
        SetBit(m_CutScenesUnlocked, cutScene, unlocked))
        m_Modified = 1;
}

int ProfileSaveData::GetAchievementPercent(int slot) const
{
    return InRange(slot, NumAchievements) ? m_Achievements[slot] & AchievementPercentBits : 0;
}

bool ProfileSaveData::IsAchievementSynchronized(int slot) const
{
    return InRange(slot, NumAchievements) && (m_Achievements[slot] & AchievementSynchronizedBit) != 0;
}

void ProfileSaveData::SetAchievementPercent(int slot, int percent)
{
    if (!CheckWrite("SetAchievementPercent", "achievement slot", slot, NumAchievements))
        return;
    // The clamp also keeps the value within seven bits, so it cannot spill into the synchronized
    // flag: 130 is stored as 100.
    percent = std::clamp(percent, 0, 100);
    std::uint8_t& stored = m_Achievements[slot];
    if ((stored & AchievementPercentBits) == percent)
        return;
    // A new percentage keeps the synchronized bit; a caller that wants it changed calls
    // SetAchievementSynchronized.
    stored = static_cast<std::uint8_t>((stored & AchievementSynchronizedBit) | percent);
    m_Modified = 1;
}

void ProfileSaveData::SetAchievementSynchronized(int slot, bool synchronized)
{
    if (!CheckWrite("SetAchievementSynchronized", "achievement slot", slot, NumAchievements))
        return;
    std::uint8_t& stored = m_Achievements[slot];
    if (((stored & AchievementSynchronizedBit) != 0) == synchronized)
        return;
    stored ^= AchievementSynchronizedBit;
    m_Modified = 1;
}

const std::uint8_t* ProfileSaveData::GetLeaderboardData(int slot) const
{
    // A shared block of zeros, so a bad slot still gives the caller LeaderboardSize readable bytes
    // instead of null.
    static const std::uint8_t s_None[LeaderboardSize] = {};
    return InRange(slot, NumLeaderboards) ? m_Leaderboards[slot] : s_None;
}

void ProfileSaveData::SetLeaderboardData(int slot, const void* block)
{
    // The block must hold at least LeaderboardSize bytes, as both calls read that many.
    if (CheckWrite("SetLeaderboardData", "leaderboard slot", slot, NumLeaderboards) &&
        std::memcmp(m_Leaderboards[slot], block, LeaderboardSize) != 0)
        std::memcpy(m_Leaderboards[slot], block, LeaderboardSize);
}

// Entries fill from the front without gaps, so the first id 0 ends the search. With orFree that
// entry's index is returned for a new coin; -1 then means the table is full.
int ProfileSaveData::FindCoin(System::EntityId id, bool orFree) const
{
    for (int i = 0; i < NumCoins; ++i)
    {
        // The free entry is looked at first, so that id 0 never matches one.
        if (m_Coins[i].m_Id == 0)
            return orFree ? i : -1;
        if (m_Coins[i].m_Id == id)
            return i;
    }
    return -1;
}

void ProfileSaveData::SetCoin(int group, int subGroup, System::EntityId id, int state)
{
    if (id == 0)
    {
        Tprintf("WARNING> ProfileSaveData::SetCoin: coin id 0 names no coin; nothing is written\n");
        return;
    }
    // Finds the coin's own entry or the first free one, so a coin set twice is updated and not
    // added again.
    const int index = FindCoin(id, true);
    if (index < 0)
    {
        Tprintf("WARNING> ProfileSaveData::SetCoin: the %d coin entries are full; coin %u is not kept\n",
                NumCoins, id);
        return;
    }
    m_Coins[index].m_Id = id;
    m_Coins[index].SetInfo(group, subGroup, state);
}

int ProfileSaveData::CountCoins(int group, bool picked) const
{
    int count = 0;
    for (const CoinEntry& coin : m_Coins)
    {
        if (coin.m_Id == 0)
            break;
        // With picked false this counts the group's coins in every state other than Picked.
        if (coin.m_Group == group && (coin.m_State == CoinEntry::Picked) == picked)
            ++count;
    }
    return count;
}

void ProfileSaveData::SetCoinInfo(int index, int group, int subGroup, int state)
{
    // Changes only the info and not the id, so on a free entry the coin stays invisible to
    // FindCoin and CountCoins.
    if (CheckWrite("SetCoinInfo", "coin entry", index, NumCoins))
        m_Coins[index].SetInfo(group, subGroup, state);
}

std::uint32_t ProfileSaveData::GetCoinInfo(int index) const
{
    return InRange(index, NumCoins) ? m_Coins[index].GetInfo() : 0;
}

bool ProfileSaveData::GetBooleanSetting(int index) const
{
    return InRange(index, NumBooleanSettings) && m_BooleanSettings[index] != 0;
}

void ProfileSaveData::SetBooleanSetting(int index, bool value)
{
    if (!CheckWrite("SetBooleanSetting", "setting", index, NumBooleanSettings))
        return;
    m_BooleanSettings[index] = value ? 1 : 0;
    m_Modified = 1;
}

System::TString ProfileSaveData::GetProfileName() const
{
    return BoundedText(m_ProfileName, NameSize);
}

void ProfileSaveData::SetProfileName(const System::TString& name)
{
    // Takes the name up to its first NUL, and no more than MaxProfileNameLength bytes.
    std::size_t length =
        std::min(strnlen(name.c_str(), name.size()), static_cast<std::size_t>(MaxProfileNameLength));
    // Back off over continuation bytes (10xxxxxx) so the cut falls before a character, not inside it.
    while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    // Compared after the cut, so a long name that shortens to the stored one is not a change.
    if (GetProfileName() == System::TString(name.c_str(), length))
        return;
    std::memcpy(m_ProfileName, name.c_str(), length);
    // The field needs room for MaxProfileNameLength bytes plus this NUL.
    m_ProfileName[length] = '\0';
    m_Modified = 1;
}

int ProfileSaveData::GetPlanetIndex(const System::TString& name)
{
    for (int planet = 0; planet < NumPlanets; ++planet)
    {
        if (name == PlanetNames[planet])
            return planet;
    }
    // An unknown name gives -1, which the range checks of the other methods turn away.
    return -1;
}

std::int32_t ProfileSaveData::GetUnlockBonusScore(int planet)
{
    return InRange(planet, NumPlanets) ? PlanetBonusScores[planet] : 0;
}

} // namespace Vorn
