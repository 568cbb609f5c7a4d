/*
 * Builds the services a profile test needs in the order they depend on each other: the scratch
 * files, the file accessor with its two mounts, the player manager, then the profiles manager.
 * Destruction takes the managers down in reverse. They are process-wide instances, so two rigs
 * alive together would share them. Restart renews the profiles manager alone, and the user folder
 * keeps its files for the new one to read.
 */
#include "support/ProfileRig.h"

#include "Save/PlayerManager.h"
#include "System/FileAccessor.h"
#include "Vorn/GameProfiles.h"

#include <fstream>
#include <iterator>

namespace ShellTest
{

const char* const AchievementsFile = "[achievements]\n"
                                     "respawn_crates = 0\n"
                                     "lose_lot_of_critters = 1\n"
                                     "critters_eaten = 2\n"
                                     "burn_critters = 3\n"
                                     "toggle_switch = 6\n"
                                     "[leaderboards]\n"
                                     "total_score = 0\n"
                                     "best_time = 31\n";

ProfileRig::ProfileRig() : ProfileRig(std::string()) {}

// m_Folder is declared before m_UserFolder, so its path is ready for this initialiser; swapping
// the two members would break it.
ProfileRig::ProfileRig(const std::string& userFolder)
    : m_UserFolder(userFolder.empty() ? m_Folder.Path() + "/user" : userFolder)
{
    m_Folder.WriteFile("data/DATABASE/achievements.ini", AchievementsFile);
    m_Folder.WriteFile("user/.keep", "");
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    files.Mount("~", m_Folder.Path() + "/data", System::FileAccessor::Read);
    files.Mount("@", m_UserFolder, System::FileAccessor::Read | System::FileAccessor::Write);
    Save::PlayerManager::CreateInst();
    MakeProfilesManager();
}

ProfileRig::~ProfileRig()
{
    Save::ProfilesManager::DestroyInst();
    Save::PlayerManager::DestroyInst();
    System::FileAccessor::DestroyInst();
}

Vorn::ProfileSaveData& ProfileRig::Record(int index) const
{
    return *static_cast<Vorn::ProfileSaveData*>(Profiles().GetProfileData(index));
}

void ProfileRig::Restart()
{
    Save::ProfilesManager::DestroyInst();
    MakeProfilesManager();
}

std::string ProfileRig::UserFile(const std::string& path) const
{
    // A file that cannot be opened gives an iterator already at its end, hence an empty string.
    std::ifstream file(m_UserFolder + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void ProfileRig::MakeProfilesManager()
{
    Vorn::GameProfiles::CreateProfilesManager();
    Save::ProfilesManager::Inst()->SetCurrentPlayer("$default$");
}

} // namespace ShellTest
