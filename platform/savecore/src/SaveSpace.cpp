/*
 * Reads the free space through statvfs and turns the figures into an error code or a shortfall in
 * bytes.
 */
#include "SaveSpace.h"

#include <algorithm>
#include <climits>
#include <sys/statvfs.h>

namespace Save
{

bool QueryFreeSpace(const std::string& nativeFolder, FreeSpace& space)
{
    struct statvfs info;
    if (statvfs(nativeFolder.c_str(), &info) != 0)
        return false;
    // What an ordinary user may take: the blocks reserved for the administrator are not counted.
    space.Bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    space.Inodes = info.f_favail;
    space.InodesCounted = info.f_files != 0;
    return true;
}

ErrorCode WriteFailureCode(const FreeSpace* space, std::uint64_t fileSize)
{
    if (!space)
        return EC_SystemFailure;
    // Inodes are tested first, since free bytes do not help when no new file can be made.
    if (space->InodesCounted && space->Inodes == 0)
        return EC_NotEnoughInode;
    if (space->Bytes < fileSize)
        return EC_NotEnoughMemory;
    return EC_SystemFailure;
}

unsigned MissingBytes(const FreeSpace& space, std::uint64_t needed)
{
    // Returning here keeps the unsigned subtraction below from wrapping; needing 348 bytes with
    // 300 free gives 48.
    if (needed <= space.Bytes)
        return 0;
    return static_cast<unsigned>(std::min<std::uint64_t>(needed - space.Bytes, UINT_MAX));
}

} // namespace Save
