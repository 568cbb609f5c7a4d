// The thread's last error, set from a failed POSIX call.
#pragma once

#include "OSWin/Win32.h"

namespace OSWin
{

// Sets the last error to the Win32 code nearest to `error` (an errno value).
void SetLastErrorFromErrno(int error);

} // namespace OSWin
