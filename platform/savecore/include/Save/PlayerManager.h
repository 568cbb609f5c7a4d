// The players, achievements and leaderboards of the save library.
//
// This build has one local player, always signed in. The achievements and leaderboards, each a name and a
// slot in the profile record, are read from "DATABASE/achievements.ini" when the manager is made (the
// file accessor must be mounted by then): section "achievements" and section "leaderboards", one
// "name = slot" line each. Objects handed out live as long as the manager. Main thread only.
#pragma once

#include "Save/Achievement.h"
#include "Save/Leaderboard.h"
#include "Save/Player.h"
#include "System/Singleton.h"
#include "System/TString.h"

#include <set>
#include <vector>

struct lua_State;

namespace INI
{
class ConfigFile;
}

namespace Save
{

class PlayerManager : public System::Singleton<PlayerManager>
{
public:
    // Makes the manager on the first call, reading the achievements file.
    static PlayerManager& CreateInst() { return CreateInstance(); }
    // The manager, or null before CreateInst and after DestroyInst.
    static PlayerManager* Inst() { return Instance(); }
    static void DestroyInst() { DestroyInstance(); }

    // Once a frame. The one local player never changes, so there is nothing to refresh.
    void Update() {}

    // Never null.
    Player* GetLocalPlayer() { return &m_LocalPlayer; }

    // Remembers the local player as the one playing, until UnlockLocalPlayer.
    void LockLocalPlayer();
    void UnlockLocalPlayer();
    bool IsLocalPlayerLocked() const { return m_Locked; }
    // False only when a player is locked and the local player is no longer that one.
    bool IsLockedLocalPlayerValid() const;

    int GetNumAchievements() const { return static_cast<int>(m_Achievements.size()); }
    // Null when the index is out of range.
    Achievement* GetAchievementFromIndex(int index);
    // The achievement of that name; for an unknown name an inert one (one WARNING a name), never null.
    Achievement* GetAchievement(const System::TString& name);

    int GetNumLeaderboards() const { return static_cast<int>(m_Leaderboards.size()); }
    // Null when the index is out of range.
    Leaderboard* GetLeaderboardFromIndex(int index);

private:
    friend class System::Singleton<PlayerManager>;
    PlayerManager();
    ~PlayerManager() = default;

    void LoadDatabase();
    // The (name, slot) lines of one section, checked: a slot outside 0..maxSlots - 1 or one taken already
    // skips its line with a WARNING.
    template <class Entry>
    void ReadEntries(INI::ConfigFile& file, const char* section, int maxSlots, std::vector<Entry>& entries);

    Player m_LocalPlayer;
    bool m_Locked = false;
    System::TString m_LockedPlayerID;
    std::vector<Achievement> m_Achievements;
    std::vector<Leaderboard> m_Leaderboards;
    Achievement m_Inert = Achievement::MakeInert();
    std::set<System::TString> m_ReportedUnknown;
};

} // namespace Save

// The Lua package of the module "Save": the player manager, the player and the achievements.
int tolua_PlayerManager_open(lua_State* state);
