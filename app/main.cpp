// The game program: the single-instance check, then the shell's run.
#include "OSWin/SingleInstance.h"
#include "Vorn/StartUp.h"

#include <cstdlib>

namespace
{

// Runs before main, so that a second copy ends before anything starts; tests, which link the shell
// without this file, skip it. The handle stays open for the life of the process.
HANDLE TakeInstanceMutex()
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Unique Instance Mutex");
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED)
    {
        CloseHandle(mutex);
        std::exit(0);
    }
    return mutex;
}

} // namespace

// Of external linkage, so that the handle is kept for the life of the process.
HANDLE g_InstanceMutex = TakeInstanceMutex();

int main(int argc, char** argv)
{
    return WinMain(nullptr, nullptr, Vorn::ReadStartOptions(argc, argv), 0);
}
