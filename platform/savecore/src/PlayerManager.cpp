/*
 * Loads the achievement and leaderboard definitions from an INI database at construction and
 * answers lookups by index or name. Each line of a section gives a name and a slot; ReadEntries
 * keeps it only if the slot is in range and still free, so a bad line costs one entry and not the
 * whole load. Separately, locking remembers the local player's ID, so that a later check can tell
 * whether the same player is still there.
 */
#include "Save/PlayerManager.h"

#include "INI/ConfigFile.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace Save
{

namespace
{

const char* const DatabasePath = "DATABASE/achievements.ini";

// The slot a line gives, or -1 when it is no whole number in 0..maxSlots - 1.
int ParseSlot(const std::string& text, int maxSlots)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    const long slot = std::strtol(text.c_str(), &end, 10);
    // strtol leaves end at the first character it did not take, so "12x" stops at 'x' and is
    // refused. Empty text needs its own test, since end then already points at the terminator.
    if (text.empty() || *end != '\0' || errno != 0 || slot < 0 || slot >= maxSlots)
        return -1;
    return static_cast<int>(slot);
}

} // namespace

PlayerManager::PlayerManager()
{
    LoadDatabase();
}

void PlayerManager::LockLocalPlayer()
{
    m_Locked = true;
    m_LockedPlayerID = m_LocalPlayer.GetPlayerID();
}

void PlayerManager::UnlockLocalPlayer()
{
    m_Locked = false;
    m_LockedPlayerID.clear();
}

bool PlayerManager::IsLockedLocalPlayerValid() const
{
    // Without a lock any player passes; with one, a zero status fails even if the ID still
    // matches.
    return !m_Locked || (m_LocalPlayer.GetStatus() != 0 && m_LocalPlayer.GetPlayerID() == m_LockedPlayerID);
}

Achievement* PlayerManager::GetAchievementFromIndex(int index)
{
    if (index < 0 || index >= GetNumAchievements())
        return nullptr;
    // The pointer leads into the vector, so adding entries later could invalidate it.
    return &m_Achievements[index];
}

Achievement* PlayerManager::GetAchievement(const System::TString& name)
{
    auto found =
        std::find_if(m_Achievements.begin(), m_Achievements.end(),
                     [&name](const Achievement& achievement) { return achievement.GetName() == name; });
    if (found != m_Achievements.end())
        return &*found;
    // insert reports true only for a new name, so a name asked for again and again is logged once.
    if (m_ReportedUnknown.insert(name).second)
        Tprintf("WARNING> Save: no achievement named \"%s\" in %s; its progress is not kept\n", name.c_str(),
                DatabasePath);
    // Unlike the lookup by index, an unknown name does not give null, so callers can use the
    // result without a check.
    return &m_Inert;
}

Leaderboard* PlayerManager::GetLeaderboardFromIndex(int index)
{
    if (index < 0 || index >= GetNumLeaderboards())
        return nullptr;
    return &m_Leaderboards[index];
}

void PlayerManager::LoadDatabase()
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(DatabasePath, System::FileAccessor::Read)
                                                      : nullptr);
    INI::ConfigFile file;
    if (!stream || !stream->IsOpen() || !file.LoadFrom(*stream))
    {
        Tprintf("WARNING> Save: no %s; the game has no achievements or leaderboards\n", DatabasePath);
        return;
    }
    ReadEntries(file, "achievements", Achievement::MaxSlots, m_Achievements);
    ReadEntries(file, "leaderboards", Leaderboard::MaxSlots, m_Leaderboards);
}

template <class Entry>
void PlayerManager::ReadEntries(INI::ConfigFile& file, const char* section, int maxSlots,
                                std::vector<Entry>& entries)
{
    if (!file.SetCurrentSection(section))
        return;
    for (const INI::Variable& line : file.GetVariables())
    {
        const int slot = ParseSlot(line.value, maxSlots);
        // Names are unique already: a repeated key of the file replaces the earlier one.
        const bool taken = std::any_of(entries.begin(), entries.end(),
                                       [slot](const Entry& entry) { return entry.GetSlot() == slot; });
        // The first line to claim a slot keeps it.
        if (slot < 0 || taken)
        {
            Tprintf("WARNING> Save: %s [%s] \"%s = %s\": %s; skipped\n", DatabasePath, section,
                    line.name.c_str(), line.value.c_str(),
                    slot < 0 ? TFormatString("the slot must be 0 to %d", maxSlots - 1).c_str()
                             : "its slot is taken");
            continue;
        }
        entries.emplace_back(line.name, slot);
    }
}

} // namespace Save
