// The operating-system calls of the atomic write path (FileAccessor::WriteAtomically), behind one small
// interface: the accessor makes them through the process's real set, and tests put in one that records
// their order or fails any of them. Each call sets errno when it fails, as the call it stands for does.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>

namespace System
{

class IFileWriteCalls
{
public:
    virtual ~IFileWriteCalls() = default;

    // Makes a new file from `pathTemplate` (ending in "XXXXXX", replaced in place as mkstemp does) and
    // opens it for writing; null when it cannot.
    virtual std::FILE* CreateTemporary(std::string& pathTemplate) = 0;
    // Gives the open file the permission bits `mode`.
    virtual bool SetMode(std::FILE* file, mode_t mode) = 0;
    // The bytes written; fewer than `size` is a failure.
    virtual std::size_t Write(std::FILE* file, const void* bytes, std::size_t size) = 0;
    virtual bool Flush(std::FILE* file) = 0;
    // Asks the storage to hold the file's data (fsync).
    virtual bool Sync(std::FILE* file) = 0;
    // Closes the file, whatever the result.
    virtual bool Close(std::FILE* file) = 0;
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Asks the storage to hold the folder's entries, so that a rename in it survives a power cut.
    virtual bool SyncFolder(const std::string& folder) = 0;
    virtual bool Remove(const std::string& path) = 0;
};

// The process's real calls; lives as long as the process.
IFileWriteCalls& SystemFileWriteCalls();

} // namespace System
