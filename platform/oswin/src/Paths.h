// Native paths and the user's data folder.
#pragma once

#include <string>

namespace OSWin
{

// `path` with every "\" turned into "/"; empty for null.
std::string NativePath(const char* path);

// Makes the folder and any missing parents; true when it exists afterwards (errno tells why not).
bool MakeFolders(const std::string& folder);

// The base of the user's data folder ($APPDATA, else an absolute $XDG_DATA_HOME, else ~/.local/share),
// made when missing; empty when no home folder is known.
std::string UserDataBase();

// The program's folder below the base, made when missing; empty (with a WARNING) when it cannot be made.
std::string UserDataFolder();

} // namespace OSWin
