/*
 * Finds and makes the folders that hold the user's data. UserDataBase picks the base from the
 * environment or the home folder, and UserDataFolder adds the program's own folder below it. Both
 * create what is missing through MakeFolders, whose errno goes into their warnings.
 */
#include "Paths.h"

#include "System/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace OSWin
{

namespace
{

const char kGameFolder[] = "Glimmerdale";

bool IsSet(const char* value)
{
    return value && *value;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (IsSet(home))
        return home;
    // The strings of the entry point into the local buffer, so the folder is copied into the
    // returned string before the buffer goes.
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        IsSet(found->pw_dir))
        return found->pw_dir;
    return {};
}

void TrimTrailingSlashes(std::string& path)
{
    // A lone "/" is kept, since trimming it would leave an empty path: "/data//" becomes "/data".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

} // namespace

std::string NativePath(const char* path)
{
    std::string native = path ? path : "";
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

bool MakeFolders(const std::string& folder)
{
    // The search starts at 1 to step over a leading slash: "/a/b" makes "/a" first, then finds no
    // further slash, makes "/a/b" and stops.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1))
    {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos)
            break;
    }
    struct stat info
    {
    };
    // mkdir also answers EEXIST for a plain file, so only this check proves that the path is a
    // folder.
    if (stat(folder.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
    {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

std::string UserDataBase()
{
    std::string base;
    const char* appData = std::getenv("APPDATA");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (IsSet(appData))
        base = NativePath(appData);
    else if (IsSet(dataHome) && dataHome[0] == '/')
        base = dataHome;
    else
    {
        const std::string home = HomeFolder();
        if (home.empty())
            return {};
        base = home + "/.local/share";
    }
    TrimTrailingSlashes(base);
    // A failure here is only logged and the base is still returned; UserDataFolder, in contrast,
    // returns an empty path when its folder cannot be made.
    if (!MakeFolders(base))
        Tprintf("WARNING> Cannot make the user data folder '%s': %s\n", base.c_str(), std::strerror(errno));
    return base;
}

std::string UserDataFolder()
{
    const std::string base = UserDataBase();
    if (base.empty())
    {
        Tprintf("WARNING> No home folder is known, so there is no user data folder\n");
        return {};
    }
    const std::string folder = base + "/" + kGameFolder;
    if (!MakeFolders(folder))
    {
        Tprintf("WARNING> Cannot make the user data folder '%s': %s\n", folder.c_str(), std::strerror(errno));
        return {};
    }
    return folder;
}

} // namespace OSWin
