/*
 * Answers the Win32 folder, environment and path calls with POSIX ones. Paths given to the folder
 * and attribute calls go through NativePath first, and those calls, like the environment and
 * module ones, leave their outcome in the thread's last error. Results go either into the caller's
 * buffer, each call with its own rule for one that is too small, or, for _getcwd without a buffer,
 * into allocated memory.
 */
#include "OSWin/Files.h"

#include "LastError.h"
#include "Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The Win32 answer for `value`: copied with its zero when it fits, else the size it needs.
DWORD CopyOut(const std::string& value, char* buffer, DWORD size)
{
    // The zero needs a place too: a value of 5 characters with size 5 copies nothing and returns
    // 6, while size 6 copies 6 bytes and returns 5.
    if (!buffer || value.size() >= size)
        return static_cast<DWORD>(value.size() + 1);
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return static_cast<DWORD>(value.size());
}

} // namespace

DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size)
{
    if (!name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string value;
    if (strcasecmp(name, "APPDATA") == 0)
        value = OSWin::UserDataBase();
    else if (const char* found = std::getenv(name))
        value = found;
    // A variable that is set but empty is reported as not set, so a result of 0 always comes with
    // an error code.
    if (value.empty())
    {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return CopyOut(value, buffer, size);
}

BOOL CreateDirectoryA(const char* path, void* /*security*/)
{
    const std::string native = OSWin::NativePath(path);
    if (native.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(native.c_str(), 0755) != 0)
    {
        OSWin::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetFileAttributesA(const char* path)
{
    struct stat info
    {
    };
    if (stat(OSWin::NativePath(path).c_str(), &info) != 0)
    {
        // A null or empty path reaches stat as "" and fails with ENOENT, so it reports
        // ERROR_FILE_NOT_FOUND.
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    SetLastError(ERROR_SUCCESS);
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size)
{
    if (module)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::string path(256, '\0');
    for (;;)
    {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
        {
            OSWin::SetLastErrorFromErrno(errno);
            return 0;
        }
        // readlink adds no zero and cuts silently, so a completely filled buffer may hold a cut
        // path: 256 bytes read into 256 are not trusted, and the loop tries again with 512.
        if (static_cast<size_t>(length) < path.size())
        {
            path.resize(static_cast<size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    if (!buffer || size == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // With a path of 10 characters, size 10 stores 9 and the zero and returns 10; size 11 holds it
    // whole and also returns 10, so only the last error tells the two apart.
    if (path.size() >= size)
    {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

char* _getcwd(char* buffer, int size)
{
    if (buffer)
        return size > 0 ? getcwd(buffer, static_cast<size_t>(size)) : nullptr;
    // getcwd(nullptr, 0) allocates exactly what the path needs.
    char* path = getcwd(nullptr, 0);
    if (!path)
        return nullptr;
    const size_t needed = std::strlen(path) + 1;
    // The block only ever grows to the requested size; a longer path keeps the block getcwd made.
    if (size > 0 && needed < static_cast<size_t>(size))
    {
        char* larger = static_cast<char*>(std::realloc(path, static_cast<size_t>(size)));
        if (!larger)
        {
            // A failed realloc leaves the old block allocated, so it has to be freed here.
            std::free(path);
            return nullptr;
        }
        path = larger;
    }
    return path;
}
