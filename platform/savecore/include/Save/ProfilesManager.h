// The player profiles: a fixed number of opaque records for each player, kept in the user folder.
//
// The game derives ProfilesManagerT<Record> (which answers the eight virtuals below for its record type),
// makes one with new and installs it with PreInitialize; the library owns it from then on and DestroyInst
// deletes it. (It is no System::Singleton: its class is the caller's template, and the caller builds it.)
// The records belong to the current player: Initialize loads them from
// "@/Profiles/<player folder>/profile<n>.sav" (n from 0), a missing file giving a reset record and a
// damaged one a reset record and EC_Corrupted; SaveAll writes the modified ones, each file whole or not at
// all. A file is a header of four little-endian 32-bit words (the tag "VPRF", the format version, the
// record size, the zlib CRC-32 of the record) followed by the record's bytes. Main thread only.
#pragma once

#include "Save/ErrorCode.h"
#include "System/TString.h"

#include <cstdint>
#include <vector>

namespace System
{
class FileAccessor;
}

namespace Save
{

struct FreeSpace;

class ProfilesManager
{
public:
    // The installed manager, or null before PreInitialize and after DestroyInst.
    static ProfilesManager* Inst();
    // Deletes the installed manager and its records; nothing when there is none.
    static void DestroyInst();

    virtual ~ProfilesManager();

    // Installs this manager, made with new, as the process's one, with `numProfiles` (at least 1)
    // profiles for each player. Installing a second manager is a programming error.
    void PreInitialize(int numProfiles);
    int GetNumProfiles() const { return m_NumProfiles; }

    // Makes `name` the current player. A name other than the current one drops the loaded records (with
    // a WARNING when they held unsaved changes): the manager is uninitialised until the next Initialize.
    void SetCurrentPlayer(const System::TString& name);
    // The name last given to SetCurrentPlayer; empty at first.
    const System::TString& GetCurrentPlayer() const { return m_Player; }

    // (Re)loads the current player's records from their files, dropping unsaved changes. EC_OK, or
    // EC_Corrupted when a file was damaged (its record is reset; the manager is initialised all the same,
    // and the file stays until EraseCorruptedData or SaveAll replaces it). EC_InternalError, not
    // initialised, without a player whose name makes a folder; EC_NotEnoughMemory when a record cannot be
    // allocated.
    ErrorCode Initialize();
    bool IsInitialized() const { return !m_Slots.empty(); }

    // 0 to GetNumProfiles() - 1; any other index is ignored with a WARNING. 0 at first.
    void SetCurrentProfile(int index);
    int GetCurrentProfileIdx() const { return m_CurrentProfile; }
    // The record of profile `index`, owned by the manager; null when the records are not loaded or the
    // index is out of range.
    void* GetProfileData(int index) const;

    // True when a loaded record is modified.
    bool ProfilesModified() const;
    // Writes each modified record, and each whose file was damaged, through the atomic write path and then
    // clears its modified state. A failed write keeps the old file and the record modified; the others
    // are still written and the first failure is returned: EC_NotEnoughMemory (the disk is full),
    // EC_NotEnoughInode or EC_SystemFailure. EC_InternalError when no records are loaded.
    ErrorCode SaveAll();
    // Bytes the disk lacks for the next SaveAll: what the files it would write take, less the free space
    // where they go; 0 when they fit, when nothing is to be written or when the space cannot be asked.
    unsigned GetMissingSpace() const;
    // Replaces each damaged profile file with its record (reset when the file was read).
    void EraseCorruptedData();

protected:
    ProfilesManager() = default;
    ProfilesManager(const ProfilesManager&) = delete;
    ProfilesManager& operator=(const ProfilesManager&) = delete;

    // Frees the records. The derived destructor calls it: the base destructor can no longer reach
    // FreeProfile.
    void ReleaseProfiles();

    // A new record, or null when memory ran out.
    virtual void* AllocateProfile() = 0;
    virtual void FreeProfile(void* record) = 0;
    // Bytes of one record, as stored.
    virtual std::uint32_t GetProfileSize() const = 0;
    // Written into every file; a file of another version counts as damaged.
    virtual std::uint32_t GetFormatVersion() const = 0;
    // Makes the record a new profile's.
    virtual void ResetProfile(void* record) = 0;
    virtual bool IsProfileModified(const void* record) const = 0;
    virtual void SetProfileModified(void* record, bool modified) = 0;

private:
    struct Slot
    {
        void* Record = nullptr;
        // Its file was damaged and not replaced yet.
        bool Damaged = false;
    };

    System::TString ProfilePath(int index) const;
    // Writes the record of slot `index` and clears its modified and damaged states; the failure's code
    // otherwise.
    ErrorCode WriteProfile(System::FileAccessor& files, int index);
    bool NeedsWriting(const Slot& slot) const { return slot.Damaged || IsProfileModified(slot.Record); }
    // The bytes of one profile file.
    std::uint64_t FileSize() const;
    // The space left where the profile file `path` goes; false when it cannot be asked.
    bool QuerySaveSpace(System::FileAccessor& files, const System::TString& path, FreeSpace& space) const;

    int m_NumProfiles = 0;
    int m_CurrentProfile = 0;
    System::TString m_Player;
    // Empty when the player's name makes no folder.
    System::TString m_PlayerFolder;
    // Empty while the records are not loaded.
    std::vector<Slot> m_Slots;
};

} // namespace Save
