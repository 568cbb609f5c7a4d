// The player profiles as the game manager serves them to the scripts: four slots of ProfileSaveData kept
// by the save library (Save::ProfilesManagerT over the record), the record every game service works on,
// the copying of achievement and leaderboard state between the save library and that record, and the
// local player.
//
// The game manager owns one and forwards its operations of the same names. Profile numbers run from 1 to
// 4, as the scripts count; a number outside them, or one asked for before the profiles are loaded, reads
// as nothing and writes nothing (with a WARNING). Main thread only.
#pragma once

#include "Save/ErrorCode.h"
#include "Save/ProfilesManagerT.h"
#include "System/TString.h"
#include "Vorn/ProfileSaveData.h"

extern template class Save::ProfilesManagerT<Vorn::ProfileSaveData>;

namespace Vorn
{

class GameProgress;

class GameProfiles
{
public:
    static constexpr int NumProfiles = 4;
    static constexpr int ProfileNameMaxLength = ProfileSaveData::MaxProfileNameLength;

    // `progress` takes a snapshot of the unlocked tutorials at each profile selection; it outlives this.
    // Zeroes the fallback record.
    explicit GameProfiles(GameProgress& progress);

    // The current profile's record while the save library has the profiles loaded, else the fallback
    // record, which stands in until then and is never saved. Taken afresh on each call; never null.
    static ProfileSaveData& GetProfileSaveData();

    // Makes the save library's profiles manager over ProfileSaveData, with four profiles, and its player
    // manager, whose local player names the profiles' owner; the library owns both from then on. Once, at
    // game initialisation.
    static void CreateProfilesManager();
    // Loads the current player's profiles; the save library's code (EC_OK is 0). Whatever it returns,
    // IsProfileManagerInitialized is true afterwards.
    Save::ErrorCode InitProfileManager();
    bool IsProfileManagerInitialized() const { return m_ProfileManagerInitialized; }
    // True while the save library has no profiles loaded.
    bool MustReloadProfiles() const;
    bool ProfilesModified() const;
    // Bytes the disk lacks for the next SaveAll.
    unsigned GetSaveMissingSpace() const;
    void EraseCorruptedData();
    // This platform has no data-management screen.
    void GoToDataManagementScreen() {}

    int GetNumProfiles() const { return NumProfiles; }
    int GetProfileNameMaxLength() const { return ProfileNameMaxLength; }
    // 1 to 4; -1 while the current profile has no name (a fresh slot) or none is loaded.
    int GetCurrentProfileIdx() const;
    // "" for a profile that is not there.
    System::TString GetProfileName(int profile) const;
    // The profile becomes a new one.
    void EraseProfile(int profile);
    // A new profile of that name (see ProfileSaveData::SetProfileName for how it is kept).
    void CreateEmptyProfile(int profile, const System::TString& name);
    void RenameProfile(int profile, const System::TString& name);
    // Profile `to` becomes a copy of `from` under the new name, modified.
    void CopyProfile(int from, int to, const System::TString& name);
    // Selects the profile, gives the save library's achievements and leaderboards its state, and takes
    // the tutorial snapshot.
    void SetCurrentProfile(int profile);
    // Stores the achievement and leaderboard state in the current record, then saves every modified
    // profile; the save library's code.
    Save::ErrorCode SaveAll();

    // True while the profiles have no player (the name given to the save library is empty).
    bool IsAuthenticatingFirstLocalPlayer() const;
    void LockLocalPlayer();
    void UnlockLocalPlayer();
    bool IsLocalPlayerLocked() const;
    bool IsLockedLocalPlayerValid() const;

private:
    // The record of the profile, or null with a WARNING naming `operation`.
    ProfileSaveData* Record(int profile, const char* operation) const;

    GameProgress& m_Progress;
    bool m_ProfileManagerInitialized = false;
};

} // namespace Vorn
