/*
 * Wraps the POSIX and stdio calls for writing a file under a temporary name and then renaming it
 * into place. Flush has to come before Sync, because fsync only covers what stdio has already
 * handed to the kernel. SyncFolder belongs after Rename, as the new name is an entry in the folder
 * and not part of the file.
 */
#include "System/FileWriteCalls.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace System
{

namespace
{

class PosixFileWriteCalls : public IFileWriteCalls
{
public:
    std::FILE* CreateTemporary(std::string& pathTemplate) override
    {
        // The template must end in six X characters; mkstemp overwrites them in place, so the
        // caller's string then holds the name to rename or remove.
        const int descriptor = mkstemp(pathTemplate.data());
        if (descriptor < 0)
            return nullptr;
        std::FILE* file = fdopen(descriptor, "wb");
        if (!file)
        {
            // A failed fdopen does not take over the descriptor, so both it and the file just
            // created are disposed of here.
            close(descriptor);
            unlink(pathTemplate.c_str());
        }
        return file;
    }
    // mkstemp gives access to the owner alone, so any wider mode has to be set explicitly.
    bool SetMode(std::FILE* file, mode_t mode) override { return fchmod(fileno(file), mode) == 0; }
    std::size_t Write(std::FILE* file, const void* bytes, std::size_t size) override
    {
        return std::fwrite(bytes, 1, size, file);
    }
    bool Flush(std::FILE* file) override { return std::fflush(file) == 0; }
    bool Sync(std::FILE* file) override { return fsync(fileno(file)) == 0; }
    bool Close(std::FILE* file) override { return std::fclose(file) == 0; }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return std::rename(from.c_str(), to.c_str()) == 0;
    }
    bool SyncFolder(const std::string& folder) override
    {
        const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (descriptor < 0)
            return false;
        const bool synced = fsync(descriptor) == 0;
        // close may overwrite errno, so the value left by fsync is kept for the caller.
        const int error = errno;
        close(descriptor);
        errno = error;
        return synced;
    }
    bool Remove(const std::string& path) override { return unlink(path.c_str()) == 0; }
};

} // namespace

IFileWriteCalls& SystemFileWriteCalls()
{
    static PosixFileWriteCalls calls;
    return calls;
}

} // namespace System
