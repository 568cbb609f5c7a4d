// What the profile tests and benchmarks share: a scratch folder mounted as the game data ("~", holding
// the achievements file) and the user folder ("@"), the player manager over that file, and the profiles
// manager as the game makes it, for the player "$default$" and not yet loaded. All of it goes at
// destruction. Given a folder, the rig reads the profiles a run of the game left there instead.
#pragma once

#include "Save/ProfilesManager.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/ProfileSaveData.h"

#include <string>

namespace ShellTest
{

// The achievements file: "toggle_switch" in slot 6 among others, leaderboards in slots 0 and 31.
extern const char* const AchievementsFile;

class ProfileRig
{
public:
    ProfileRig();
    // The user folder is `userFolder` (the game's "Glimmerdale" folder), not a scratch one.
    explicit ProfileRig(const std::string& userFolder);
    ~ProfileRig();
    ProfileRig(const ProfileRig&) = delete;
    ProfileRig& operator=(const ProfileRig&) = delete;

    Save::ProfilesManager& Profiles() const { return *Save::ProfilesManager::Inst(); }
    // The loaded record of profile `index` (0 to 3).
    Vorn::ProfileSaveData& Record(int index) const;
    // Drops the profiles manager with its records and makes a new one, as the next run of the game does.
    void Restart();
    // The bytes of a file of the user folder; empty when there is none.
    std::string UserFile(const std::string& path) const;

private:
    static void MakeProfilesManager();

    TestSupport::ScratchFolder m_Folder;
    std::string m_UserFolder;
};

} // namespace ShellTest
