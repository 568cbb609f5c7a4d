// The folder and environment calls of start-up and mounting, with their Win32 contracts.
//
// Paths are native paths in which "\" reads as "/". The environment variable "APPDATA" answers the base
// of the user's data folder: $APPDATA when set, else $XDG_DATA_HOME (when absolute), else
// ~/.local/share; a missing base is made (a fresh machine may lack it), so the one level that start-up
// creates below it with CreateDirectoryA succeeds.
#pragma once

#include "OSWin/Win32.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Copies the variable's value and its terminating zero into `buffer` and returns its length without the
// zero. When `size` is too small, copies nothing and returns the size needed, zero included. 0 with
// ERROR_ENVVAR_NOT_FOUND when the variable is not set (for "APPDATA": when no home folder is known).
DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size);

// Makes one folder; its parent must exist. FALSE with ERROR_ALREADY_EXISTS when the path exists,
// ERROR_PATH_NOT_FOUND when the parent is missing, ERROR_ACCESS_DENIED when it may not be made.
// `security` is not used.
BOOL CreateDirectoryA(const char* path, void* security);

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything else that exists,
// INVALID_FILE_ATTRIBUTES (with ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND) when nothing is there.
DWORD GetFileAttributesA(const char* path);

// The path of the program's own executable (`module` must be null), cut to `size` - 1 characters and
// zero-terminated. Returns its length, or `size` with ERROR_INSUFFICIENT_BUFFER when it was cut; 0 on
// failure.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

// The current working folder. With a null `buffer` it is returned in a block of malloc'd memory, as long
// as the path needs (and at least `size` bytes), which the caller frees: there is no length limit. With
// a buffer, null when the path and its zero do not fit in `size` bytes.
char* _getcwd(char* buffer, int size);
