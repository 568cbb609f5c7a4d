/*
 * Keeps one player's profiles in memory and moves them to and from files, one file per profile.
 * PreInitialize and SetCurrentPlayer, in either order, come before Initialize, which loads the
 * records; the caller then edits them through GetProfileData and stores them with SaveAll.
 * PreInitialize and a change of player release the records, so Initialize has to run again before
 * anything can be saved. The derived class supplies allocation, reset and the modified mark
 * through virtual calls, so this code handles a record only as untyped memory.
 */
#include "Save/ProfilesManager.h"

#include "PlayerFolder.h"
#include "ProfileFile.h"
#include "SaveSpace.h"

#include "System/Failure.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <algorithm>
#include <filesystem>

namespace Save
{

namespace
{

ProfilesManager* g_Installed = nullptr;

// The file accessor, with an ERROR line when the program has not made it.
System::FileAccessor* Files(const char* operation)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    if (!files)
        Tprintf("ERROR> Profiles: no file accessor to %s\n", operation);
    return files;
}

} // namespace

ProfilesManager* ProfilesManager::Inst()
{
    return g_Installed;
}

void ProfilesManager::DestroyInst()
{
    // The destructor clears g_Installed, so Inst returns null afterwards and a second call deletes
    // a null pointer, which does nothing.
    delete g_Installed;
}

ProfilesManager::~ProfilesManager()
{
    // The derived part is already gone when this destructor runs, so FreeProfile can no longer be
    // called from here.
    VORN_ASSERT(m_Slots.empty() && "the derived destructor releases the profiles");
    // Destroying a manager that was never installed leaves the installed one in place.
    if (g_Installed == this)
        g_Installed = nullptr;
}

void ProfilesManager::PreInitialize(int numProfiles)
{
    VORN_ASSERT(numProfiles > 0);
    VORN_ASSERT((!g_Installed || g_Installed == this) && "one profiles manager at a time");
    g_Installed = this;
    ReleaseProfiles();
    m_NumProfiles = numProfiles;
    m_CurrentProfile = 0;
}

void ProfilesManager::SetCurrentPlayer(const System::TString& name)
{
    // Setting the same name again keeps the loaded profiles and their unsaved changes.
    if (name == m_Player)
        return;
    if (ProfilesModified())
        Tprintf("WARNING> Profiles: the player changed from \"%s\" to \"%s\"; unsaved profile changes are "
                "dropped\n",
                m_Player.c_str(), name.c_str());
    ReleaseProfiles();
    m_Player = name;
    m_PlayerFolder = PlayerFolderName(name);
}

ErrorCode ProfilesManager::Initialize()
{
    VORN_ASSERT(m_NumProfiles > 0 && "PreInitialize runs first");
    ReleaseProfiles();
    if (m_PlayerFolder.empty())
    {
        Tprintf("WARNING> Profiles: the player \"%s\" has no usable name; profiles are not loaded\n",
                m_Player.c_str());
        return EC_InternalError;
    }
    System::FileAccessor* files = Files("load profiles");
    if (!files)
        return EC_InternalError;

    // All slots exist before the first allocation, so after a failure ReleaseProfiles can free the
    // records made so far and skip the null ones.
    m_Slots.assign(static_cast<std::size_t>(m_NumProfiles), Slot{});
    for (Slot& slot : m_Slots)
    {
        slot.Record = AllocateProfile();
        if (!slot.Record)
        {
            Tprintf("ERROR> Profiles: no memory for %d records of %u bytes\n", m_NumProfiles,
                    GetProfileSize());
            ReleaseProfiles();
            return EC_NotEnoughMemory;
        }
    }

    // One damaged file does not stop the loop: the other profiles still load, and EC_Corrupted
    // comes back with every slot holding a record.
    ErrorCode result = EC_OK;
    for (int i = 0; i < m_NumProfiles; ++i)
    {
        Slot& slot = m_Slots[i];
        switch (ReadProfileFile(*files, ProfilePath(i), slot.Record, GetProfileSize(), GetFormatVersion()))
        {
        case ProfileRead::Loaded:
            // Records are written while modified: loaded, they are as saved.
            SetProfileModified(slot.Record, false);
            break;
        case ProfileRead::Missing:
            ResetProfile(slot.Record);
            break;
        case ProfileRead::Damaged:
            ResetProfile(slot.Record);
            // The mark lets EraseCorruptedData find the slot and overwrite its file with the
            // record now in memory.
            slot.Damaged = true;
            result = EC_Corrupted;
            break;
        }
    }
    return result;
}

void ProfilesManager::SetCurrentProfile(int index)
{
    // The range is the announced count and not the loaded slots, so a profile can be chosen before
    // Initialize.
    if (index < 0 || index >= m_NumProfiles)
    {
        Tprintf("WARNING> Profiles: no profile %d (there are %d); the current one stays\n", index,
                m_NumProfiles);
        return;
    }
    m_CurrentProfile = index;
}

void* ProfilesManager::GetProfileData(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Slots.size()))
        return nullptr;
    // The pointer goes stale once the profiles are released, which PreInitialize, Initialize and a
    // change of player all do.
    return m_Slots[index].Record;
}

bool ProfilesManager::ProfilesModified() const
{
    return std::any_of(m_Slots.begin(), m_Slots.end(),
                       [this](const Slot& slot) { return IsProfileModified(slot.Record); });
}

ErrorCode ProfilesManager::SaveAll()
{
    if (m_Slots.empty())
    {
        Tprintf("WARNING> Profiles: none loaded; nothing is saved\n");
        return EC_InternalError;
    }
    System::FileAccessor* files = Files("save profiles");
    if (!files)
        return EC_InternalError;
    ErrorCode result = EC_OK;
    for (int i = 0; i < static_cast<int>(m_Slots.size()); ++i)
    {
        if (!NeedsWriting(m_Slots[i]))
            continue;
        const ErrorCode written = WriteProfile(*files, i);
        // A failed write does not stop the others; the first code other than EC_OK is kept, so a
        // later success or different failure does not replace it.
        if (result == EC_OK)
            result = written;
    }
    return result;
}

unsigned ProfilesManager::GetMissingSpace() const
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    const auto pending = std::count_if(m_Slots.begin(), m_Slots.end(),
                                       [this](const Slot& slot) { return NeedsWriting(slot); });
    FreeSpace space;
    // The profiles share one folder, so the path of profile 0 serves for all. Zero is also the
    // answer when the space cannot be asked.
    if (!files || pending == 0 || !QuerySaveSpace(*files, ProfilePath(0), space))
        return 0;
    return MissingBytes(space, static_cast<std::uint64_t>(pending) * FileSize());
}

void ProfilesManager::EraseCorruptedData()
{
    System::FileAccessor* files = Files("erase damaged profiles");
    for (int i = 0; files && i < static_cast<int>(m_Slots.size()); ++i)
    {
        // A failed write leaves the slot marked as damaged, so a later call tries it again.
        if (m_Slots[i].Damaged)
            WriteProfile(*files, i);
    }
}

void ProfilesManager::ReleaseProfiles()
{
    for (Slot& slot : m_Slots)
    {
        if (slot.Record)
            FreeProfile(slot.Record);
    }
    // Dropping the slots also drops the freed pointers, so a second call has nothing left to free.
    m_Slots.clear();
}

System::TString ProfilesManager::ProfilePath(int index) const
{
    return "@/Profiles/" + m_PlayerFolder + "/profile" + System::TString::FromInt(index) + ".sav";
}

ErrorCode ProfilesManager::WriteProfile(System::FileAccessor& files, int index)
{
    Slot& slot = m_Slots[index];
    const System::TString path = ProfilePath(index);
    const bool written = files.WriteAtomically(
        path, [&](System::IDataStream& stream)
        { return WriteProfileFile(stream, slot.Record, GetProfileSize(), GetFormatVersion()); });
    if (written)
    {
        // Both marks are cleared only after a successful write; a failed one leaves them as they
        // were.
        SetProfileModified(slot.Record, false);
        slot.Damaged = false;
        return EC_OK;
    }
    FreeSpace space;
    return WriteFailureCode(QuerySaveSpace(files, path, space) ? &space : nullptr, FileSize());
}

std::uint64_t ProfilesManager::FileSize() const
{
    return ProfileHeaderSize + static_cast<std::uint64_t>(GetProfileSize());
}

bool ProfilesManager::QuerySaveSpace(System::FileAccessor& files, const System::TString& path,
                                     FreeSpace& space) const
{
    std::string nativePath;
    // statvfs needs an existing path and the profile file may not exist yet, so its folder is
    // asked.
    return files.WritableNativePath(path, nativePath) &&
           QueryFreeSpace(std::filesystem::path(nativePath).parent_path().string(), space);
}

} // namespace Save
