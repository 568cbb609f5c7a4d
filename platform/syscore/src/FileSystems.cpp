/*
 * Resolves where files are looked for: a folder on disk, or a virtual tree in which PhysicsFS
 * mounts packages. Each Create fills in the caller's description and sets IsFolder to tell the two
 * kinds apart. The packages share one mount point, which PhysFSFileSystem hands out as its
 * VirtualRoot. Relative package names are resolved against the native root, so SetNativeRoot has
 * to come before AddToSearchPath.
 */
#include "System/FileSystems.h"

#include "System/Log.h"

#include <physfs.h>

#include <filesystem>
#include <system_error>

namespace System
{

namespace
{

// Where the search path's packages appear in PhysicsFS's tree, apart from the accessor's own mounts.
const char* const SearchPathRoot = "searchpath";

// The current directory until SetNativeRoot replaces it.
TString& NativeRoot()
{
    static TString root(".");
    return root;
}

} // namespace

bool Win32FileSystem::Create(const TString& base, const TString& /*config*/,
                             FileAccessor::FileSystemDesc& desc)
{
    // With an error code passed in, a missing or unreadable path gives false instead of an
    // exception.
    std::error_code error;
    if (!std::filesystem::is_directory(base.c_str(), error))
    {
        Tprintf("ERROR> Can't use '%s' as a folder: it is not one\n", base.c_str());
        return false;
    }
    desc.NativePath = base;
    desc.IsFolder = true;
    return true;
}

void PhysFSFileSystem::SetNativeRoot(const TString& folder)
{
    NativeRoot() = folder;
}

bool PhysFSFileSystem::AddToSearchPath(const TString& package, bool append)
{
    const std::filesystem::path name(package.c_str());
    // With the root "data", "base.zip" becomes "data/base.zip"; an absolute name ignores the root.
    const std::filesystem::path native =
        name.is_absolute() ? name : std::filesystem::path(NativeRoot().c_str()) / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error))
    {
        Tprintf("ERROR> Can't add the package '%s': it is no file\n", native.string().c_str());
        return false;
    }
    // Appended packages are searched after those already mounted; otherwise this one goes first
    // and its files hide others of the same name.
    if (!PHYSFS_mount(native.string().c_str(), SearchPathRoot, append ? 1 : 0))
    {
        Tprintf("ERROR> Can't add the package '%s': %s\n", native.string().c_str(),
                PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
        return false;
    }
    return true;
}

bool PhysFSFileSystem::Create(const TString& /*base*/, const TString& /*config*/,
                              FileAccessor::FileSystemDesc& desc)
{
    desc.VirtualRoot = SearchPathRoot;
    desc.IsFolder = false;
    return true;
}

} // namespace System
