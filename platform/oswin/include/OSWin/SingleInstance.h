// The named mutex of the single-instance check, as an advisory lock file.
//
// CreateMutexA takes an exclusive flock on "<name>.lock" in the user's data folder (made when missing).
// While another process holds it the call reports ERROR_ALREADY_EXISTS; a lock file that is there but
// cannot be opened reports ERROR_ACCESS_DENIED. When the folder or the file cannot be made, or the
// environment variable VORN_NO_INSTANCE_LOCK is set to anything but "" or "0", the call succeeds without
// a lock, so the program still starts (and tests can run side by side). The lock goes when its handle is
// closed or the process ends.
#pragma once

#include "OSWin/Win32.h"

// A handle to close with CloseHandle. With ERROR_ALREADY_EXISTS the handle holds no lock; with
// ERROR_ACCESS_DENIED it is null. `attributes` and `initialOwner` are not used.
HANDLE CreateMutexA(void* attributes, BOOL initialOwner, const char* name);

// Closes a handle of CreateMutexA, releasing its lock; FALSE with ERROR_INVALID_HANDLE for any other.
BOOL CloseHandle(HANDLE handle);
