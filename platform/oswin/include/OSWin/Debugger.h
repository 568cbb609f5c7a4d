// The scripts' break point: it stops in an attached debugger and never ends the process.
#pragma once

#include "OSWin/Win32.h"

// TRUE while a tracer (a debugger) is attached to the process.
BOOL IsDebuggerPresent();

// Raises SIGTRAP when a debugger is attached, so it stops there; without one, logs a WARNING and returns.
void DebugBreak();
