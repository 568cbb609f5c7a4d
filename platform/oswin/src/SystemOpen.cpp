/*
 * Opens web addresses by handing them to xdg-open through a replaceable launcher. TSystemOpen
 * checks the scheme first, so a refused address reaches no launcher, not even a recording one. The
 * installed launcher is shared by the whole process.
 */
#include "OSWin/SystemOpen.h"

#include "DetachedLauncher.h"

#include "System/Log.h"

#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace
{

OSWin::IProcessLauncher* s_Launcher = nullptr;

bool StartsWith(const char* text, const char* prefix, size_t length)
{
    return strncasecmp(text, prefix, length) == 0;
}

// http:// or https:// followed by at least one character.
bool IsWebAddress(const char* address)
{
    for (const char* scheme : {"http://", "https://"})
    {
        const size_t length = std::strlen(scheme);
        if (StartsWith(address, scheme, length) && address[length] != '\0')
            return true;
    }
    return false;
}

OSWin::IProcessLauncher& Launcher()
{
    // Built on first use and kept until the process ends, so the returned reference stays valid.
    static OSWin::DetachedLauncher detached;
    return s_Launcher ? *s_Launcher : detached;
}

} // namespace

bool TSystemOpen(const char* address, const char* /*argument*/)
{
    if (!address || !IsWebAddress(address))
    {
        Tprintf("ERROR> Not opening '%s': only http and https addresses are opened\n",
                address ? address : "");
        return false;
    }
    return Launcher().Launch({"xdg-open", address});
}

namespace OSWin
{

IProcessLauncher* SetProcessLauncher(IProcessLauncher* launcher)
{
    IProcessLauncher* previous = s_Launcher;
    s_Launcher = launcher;
    return previous;
}

bool RecordingLauncher::Launch(const System::TVector<System::TString>& arguments)
{
    Launches.push_back(arguments);
    return Result;
}

} // namespace OSWin
