// What the file system of the save folder has left, and what a failed write therefore means.
#pragma once

#include "Save/ErrorCode.h"

#include <cstdint>
#include <string>

namespace Save
{

struct FreeSpace
{
    std::uint64_t Bytes = 0;
    std::uint64_t Inodes = 0;
    // Some file systems keep no count of inodes; their Inodes says nothing.
    bool InodesCounted = false;
};

// Asks the operating system (statvfs) about the file system of the native folder; false when it cannot.
bool QueryFreeSpace(const std::string& nativeFolder, FreeSpace& space);

// The code of a failed write of a `fileSize`-byte file, given the space left afterwards (null when it
// could not be asked).
ErrorCode WriteFailureCode(const FreeSpace* space, std::uint64_t fileSize);

// The bytes that `needed` lacks beyond the free space, at most what an unsigned holds.
unsigned MissingBytes(const FreeSpace& space, std::uint64_t needed);

} // namespace Save
