#include "Vorn/GameProfiles.h"

#include "Save/PlayerManager.h"
#include "System/Log.h"
#include "Vorn/GameProgress.h"

// Instantiates the template for this game's record type in this translation unit. It stands
// outside namespace Vorn because an explicit instantiation must be placed in a namespace that
// encloses the template's own.
template class Save::ProfilesManagerT<Vorn::ProfileSaveData>;

namespace Vorn
{

namespace
{

using Manager = Save::ProfilesManagerT<ProfileSaveData>;

// Stands in for the current profile until the profiles are loaded.
ProfileSaveData& Fallback()
{
    // Built on first use, so it is ready even if a GameProfiles object is constructed during
    // static initialization. There is one for the whole process, and nothing here copies its
    // contents into a loaded profile.
    static ProfileSaveData s_Fallback;
    return s_Fallback;
}

// The loaded profiles, or null.
Save::ProfilesManager* LoadedProfiles()
{
    // Existence is not enough, since the manager is there before its records are. Methods that
    // touch records go through this test; those that ask about the manager itself, such as
    // ProfilesModified, use Inst() directly.
    Save::ProfilesManager* profiles = Save::ProfilesManager::Inst();
    return profiles && profiles->IsInitialized() ? profiles : nullptr;
}

} // namespace

GameProfiles::GameProfiles(GameProgress& progress) : m_Progress(progress)
{
    Fallback().Clear();
}

ProfileSaveData& GameProfiles::GetProfileSaveData()
{
    if (Save::ProfilesManager* profiles = LoadedProfiles())
    {
        if (void* record = profiles->GetProfileData(profiles->GetCurrentProfileIdx()))
            return *static_cast<ProfileSaveData*>(record);
    }
    return Fallback();
}

void GameProfiles::CreateProfilesManager()
{
    // The pointer is not kept here; later calls find the manager through Inst().
    Save::ProfilesManager* profiles = new Manager();
    profiles->PreInitialize(NumProfiles);
    // The game manager's steps take the profiles' player from it: without it no profile ever loads.
    Save::PlayerManager::CreateInst();
}

Save::ErrorCode GameProfiles::InitProfileManager()
{
    // Marks the attempt, not its success: the flag is set even when the call returns an error.
    // MustReloadProfiles tells whether the profiles are really loaded.
    m_ProfileManagerInitialized = true;
    Save::ProfilesManager* profiles = Save::ProfilesManager::Inst();
    if (!profiles)
    {
        Tprintf("ERROR> Profiles: there is no profiles manager to load the profiles\n");
        return Save::EC_InternalError;
    }
    return profiles->Initialize();
}

bool GameProfiles::MustReloadProfiles() const
{
    return LoadedProfiles() == nullptr;
}

bool GameProfiles::ProfilesModified() const
{
    const Save::ProfilesManager* profiles = Save::ProfilesManager::Inst();
    return profiles && profiles->ProfilesModified();
}

unsigned GameProfiles::GetSaveMissingSpace() const
{
    const Save::ProfilesManager* profiles = Save::ProfilesManager::Inst();
    return profiles ? profiles->GetMissingSpace() : 0;
}

void GameProfiles::EraseCorruptedData()
{
    if (Save::ProfilesManager* profiles = Save::ProfilesManager::Inst())
        profiles->EraseCorruptedData();
}

int GameProfiles::GetCurrentProfileIdx() const
{
    const Save::ProfilesManager* profiles = LoadedProfiles();
    if (!profiles)
        return -1;
    // An empty name marks an unused slot, so a loaded but unnamed record also gives -1. A named
    // record at index 2 is reported as profile 3.
    const int index = profiles->GetCurrentProfileIdx();
    const auto* record = static_cast<const ProfileSaveData*>(profiles->GetProfileData(index));
    return record && !record->GetProfileName().empty() ? index + 1 : -1;
}

// Returns a copy, and the empty text when there is no record. Unlike the changing operations it
// logs nothing, so it suits probing the slots.
System::TString GameProfiles::GetProfileName(int profile) const
{
    const Save::ProfilesManager* profiles = LoadedProfiles();
    const auto* record =
        profiles ? static_cast<const ProfileSaveData*>(profiles->GetProfileData(profile - 1)) : nullptr;
    return record ? record->GetProfileName() : System::TString();
}

void GameProfiles::EraseProfile(int profile)
{
    if (ProfileSaveData* record = Record(profile, "EraseProfile"))
        record->Reset();
}

void GameProfiles::CreateEmptyProfile(int profile, const System::TString& name)
{
    if (ProfileSaveData* record = Record(profile, "CreateEmptyProfile"))
    {
        // The reset comes first, so that nothing of the old profile remains and the new name is
        // not wiped by it.
        record->Reset();
        record->SetProfileName(name);
    }
}

void GameProfiles::RenameProfile(int profile, const System::TString& name)
{
    if (ProfileSaveData* record = Record(profile, "RenameProfile"))
        record->SetProfileName(name);
}

void GameProfiles::CopyProfile(int from, int to, const System::TString& name)
{
    const ProfileSaveData* source = Record(from, "CopyProfile");
    // The target is looked up only once the source is found, so a missing source gives a single
    // warning and leaves the target untouched.
    ProfileSaveData* target = source ? Record(to, "CopyProfile") : nullptr;
    if (!target)
        return;
    target->CopyFrom(*source);
    // Set after the copy, so the target ends up with the given name whatever CopyFrom brings over.
    target->SetProfileName(name);
}

void GameProfiles::SetCurrentProfile(int profile)
{
    Save::ProfilesManager* profiles = Save::ProfilesManager::Inst();
    if (!profiles || profile < 1 || profile > NumProfiles)
    {
        Tprintf("WARNING> Profiles: SetCurrentProfile: there is no profile %d; the current one stays\n",
                profile);
        return;
    }
    // The switch must come before the record is fetched, as GetProfileSaveData follows the
    // manager's current index. Profile 1 selects index 0.
    profiles->SetCurrentProfile(profile - 1);
    const ProfileSaveData& record = GetProfileSaveData();
    if (Save::PlayerManager* players = Save::PlayerManager::Inst())
    {
        for (int i = 0; i < players->GetNumAchievements(); ++i)
        {
            Save::Achievement* achievement = players->GetAchievementFromIndex(i);
            // Records are keyed by the achievement's own slot, not by its position i in the list.
            // SaveAll uses the same key, and the two must stay matched.
            achievement->SetPercentComplete(record.GetAchievementPercent(achievement->GetSlot()), false);
            if (record.IsAchievementSynchronized(achievement->GetSlot()))
                achievement->SetSynchronized();
        }
        for (int i = 0; i < players->GetNumLeaderboards(); ++i)
        {
            Save::Leaderboard* leaderboard = players->GetLeaderboardFromIndex(i);
            leaderboard->Deserialize(record.GetLeaderboardData(leaderboard->GetSlot()));
        }
    }
    // Comes last because it reads the current record: the tutorials this profile already has are
    // then not reported as new.
    m_Progress.SnapshotUnlockedTutorials();
}

Save::ErrorCode GameProfiles::SaveAll()
{
    // The live values are gathered into the current record before the manager writes, otherwise
    // progress since the last save would be left out. This mirrors the loading in
    // SetCurrentProfile, so a value added to one needs its counterpart in the other.
    ProfileSaveData& record = GetProfileSaveData();
    if (Save::PlayerManager* players = Save::PlayerManager::Inst())
    {
        for (int i = 0; i < players->GetNumAchievements(); ++i)
        {
            const Save::Achievement* achievement = players->GetAchievementFromIndex(i);
            record.SetAchievementPercent(achievement->GetSlot(), achievement->GetPercentComplete());
            record.SetAchievementSynchronized(achievement->GetSlot(), achievement->IsSynchronized());
        }
        for (int i = 0; i < players->GetNumLeaderboards(); ++i)
        {
            const Save::Leaderboard* leaderboard = players->GetLeaderboardFromIndex(i);
            std::uint8_t block[Save::Leaderboard::SerializedSize];
            leaderboard->Serialize(block);
            record.SetLeaderboardData(leaderboard->GetSlot(), block);
        }
    }
    Save::ProfilesManager* profiles = Save::ProfilesManager::Inst();
    if (!profiles)
    {
        Tprintf("ERROR> Profiles: there is no profiles manager to save the profiles\n");
        return Save::EC_InternalError;
    }
    return profiles->SaveAll();
}

bool GameProfiles::IsAuthenticatingFirstLocalPlayer() const
{
    const Save::ProfilesManager* profiles = Save::ProfilesManager::Inst();
    // An empty player name is taken to mean that authentication is still under way; so is a
    // missing manager.
    return !profiles || profiles->GetCurrentPlayer().empty();
}

void GameProfiles::LockLocalPlayer()
{
    if (Save::PlayerManager* players = Save::PlayerManager::Inst())
        players->LockLocalPlayer();
}

void GameProfiles::UnlockLocalPlayer()
{
    if (Save::PlayerManager* players = Save::PlayerManager::Inst())
        players->UnlockLocalPlayer();
}

bool GameProfiles::IsLocalPlayerLocked() const
{
    const Save::PlayerManager* players = Save::PlayerManager::Inst();
    return players && players->IsLocalPlayerLocked();
}

bool GameProfiles::IsLockedLocalPlayerValid() const
{
    const Save::PlayerManager* players = Save::PlayerManager::Inst();
    // With no player manager this answers true while IsLocalPlayerLocked answers false, so its
    // absence reads as nothing locked and nothing invalid.
    return !players || players->IsLockedLocalPlayerValid();
}

// Finds the record for a profile number counted from 1, so profile 1 asks for index 0. On null the
// warning is already logged under the operation's name, and the caller has only to stop.
ProfileSaveData* GameProfiles::Record(int profile, const char* operation) const
{
    Save::ProfilesManager* profiles = LoadedProfiles();
    void* record = profiles ? profiles->GetProfileData(profile - 1) : nullptr;
    if (!record)
        Tprintf("WARNING> Profiles: %s: profile %d is not loaded; nothing is changed\n", operation, profile);
    return static_cast<ProfileSaveData*>(record);
}

} // namespace Vorn
