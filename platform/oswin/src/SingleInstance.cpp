/*
 * Implements the named mutex as an exclusive flock on a file in the user's data folder.
 * CreateMutexA wraps the open descriptor in a heap handle and registers it, and CloseHandle
 * accepts only registered handles. Where the check is off or cannot be set up, the handle carries
 * -1 and the call still succeeds. Callers learn of a second instance from the last error, not from
 * the handle.
 */
#include "OSWin/SingleInstance.h"

#include "LastError.h"
#include "Paths.h"

#include "System/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace
{

// What a mutex handle holds: the lock file, or -1 when the check is off.
struct MutexHandle
{
    int Fd = -1;
};

std::set<MutexHandle*>& LiveHandles()
{
    static std::set<MutexHandle*> handles;
    return handles;
}

// The caller owns the handle until CloseHandle. The error is set last, after the allocations, as
// callers read it straight after CreateMutexA.
HANDLE NewHandle(int fd, DWORD error)
{
    auto* handle = new MutexHandle{fd};
    LiveHandles().insert(handle);
    SetLastError(error);
    return handle;
}

bool LockDisabled()
{
    const char* setting = std::getenv("VORN_NO_INSTANCE_LOCK");
    // Unset, "" and "0" keep the lock; any other text, even "no", turns it off.
    return setting && *setting && std::strcmp(setting, "0") != 0;
}

// The mutex name as a file name: letters, digits, '.', '-' and '_' stay, the rest become '_'.
std::string LockFileName(const char* name)
{
    std::string file;
    for (const char* c = name; *c; ++c)
    {
        const unsigned char byte = static_cast<unsigned char>(*c);
        const bool safe = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || byte == '.' || byte == '-' || byte == '_';
        file += safe ? static_cast<char>(byte) : '_';
    }
    return file + ".lock";
}

} // namespace

HANDLE CreateMutexA(void* /*attributes*/, BOOL /*initialOwner*/, const char* name)
{
    // An unnamed mutex is seen by no other process, so it needs no lock.
    if (!name || !*name || LockDisabled())
        return NewHandle(-1, ERROR_SUCCESS);
    const std::string folder = OSWin::UserDataFolder();
    if (folder.empty())
    {
        Tprintf("WARNING> Running without the single-instance check\n");
        return NewHandle(-1, ERROR_SUCCESS);
    }
    const std::string path = folder + "/" + LockFileName(name);
    // Opened without O_CREAT first, to tell an existing file that refuses access from one that
    // cannot be made. O_CLOEXEC keeps the descriptor out of launched programs, which could
    // otherwise hold the lock after the game ends.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
    {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
        {
            Tprintf(
                "WARNING> Cannot make the lock file '%s' (%s): running without the single-instance check\n",
                path.c_str(), std::strerror(errno));
            return NewHandle(-1, ERROR_SUCCESS);
        }
    }
    if (fd < 0)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // LOCK_NB answers at once instead of waiting for the holder. The lock belongs to this one
    // opening of the file, so a second call with the same name in the same process is refused too.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EWOULDBLOCK)
            return NewHandle(fd, ERROR_ALREADY_EXISTS);
        Tprintf("WARNING> Cannot lock '%s' (%s): running without the single-instance check\n", path.c_str(),
                std::strerror(errno));
    }
    return NewHandle(fd, ERROR_SUCCESS);
}

BOOL CloseHandle(HANDLE handle)
{
    auto* mutex = static_cast<MutexHandle*>(handle);
    // The set compares the pointer without following it, so an unknown or already closed handle is
    // refused before anything is read through it.
    if (LiveHandles().erase(mutex) == 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (mutex->Fd >= 0)
        close(mutex->Fd);
    delete mutex;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
