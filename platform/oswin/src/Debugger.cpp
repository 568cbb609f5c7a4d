/*
 * Looks for a tracing process in /proc/self/status, and raises the breakpoint signal only when one
 * is attached to take it.
 */
#include "OSWin/Debugger.h"

#include "System/Log.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

BOOL IsDebuggerPresent()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return FALSE;
    char line[256];
    // Stays 0 when the TracerPid line is absent, which reads as no debugger, just like a
    // traced-by-nobody "TracerPid: 0".
    long tracer = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    std::fclose(status);
    return tracer != 0 ? TRUE : FALSE;
}

void DebugBreak()
{
    // Without a tracer SIGTRAP would end the process.
    if (!IsDebuggerPresent())
    {
        Tprintf("WARNING> Break point reached without a debugger attached\n");
        return;
    }
    std::raise(SIGTRAP);
}
