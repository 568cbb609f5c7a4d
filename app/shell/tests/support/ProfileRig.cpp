#include "support/ProfileRig.h"

#include "Save/PlayerManager.h"
#include "System/FileAccessor.h"
#include "Vorn/GameProfiles.h"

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

ProfileRig::ProfileRig()
{
    m_Folder.WriteFile("data/DATABASE/achievements.ini", AchievementsFile);
    m_Folder.WriteFile("user/.keep", "");
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    files.Mount("~", m_Folder.Path() + "/data", System::FileAccessor::Read);
    files.Mount("@", m_Folder.Path() + "/user", System::FileAccessor::Read | System::FileAccessor::Write);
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
    return m_Folder.ReadFile("user/" + path);
}

void ProfileRig::MakeProfilesManager()
{
    Vorn::GameProfiles::CreateProfilesManager();
    Save::ProfilesManager::Inst()->SetCurrentPlayer("$default$");
}

} // namespace ShellTest
