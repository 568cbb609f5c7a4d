/*
 * Stands in for the Win32 message boxes and icon loading without showing a window. Message texts
 * go to the log and stderr, and icon handles are resource ids in pointer form that are looked up
 * in a small table.
 */
#include "OSWin/Window.h"

#include "System/Log.h"

#include <cstdio>

namespace
{

constexpr OSWin::IconResource kIcons[] = {{108, 64}, {109, 32}, {110, 16}};

const OSWin::IconResource* FindIcon(uintptr_t id)
{
    for (const OSWin::IconResource& icon : kIcons)
        if (static_cast<uintptr_t>(icon.Id) == id)
            return &icon;
    return nullptr;
}

} // namespace

int MessageBoxA(HWND /*owner*/, const char* text, const char* caption, UINT type)
{
    const char* shownCaption = caption ? caption : "";
    const char* shownText = text ? text : "";
    Tprintf("MESSAGE> %s: %s\n", shownCaption, shownText);
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    // The low four bits select the buttons, and higher flags are ignored: 0x24 gives 4, MB_YESNO,
    // and so IDYES.
    switch (type & 0xF)
    {
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

HICON LoadIconA(HINSTANCE /*instance*/, const char* name)
{
    // A numeric resource name is its id in the pointer's low word; an icon handle is that id again.
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // The name is compared as a number and never read as text, so a pointer to a string finds no
    // icon.
    if (!FindIcon(id))
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HICON>(id);
}

namespace OSWin
{

bool GetIconResource(HICON icon, IconResource& resource)
{
    // A null icon becomes id 0, which the table does not hold, so it fails like an unknown one and
    // leaves the resource untouched.
    const IconResource* found = FindIcon(reinterpret_cast<uintptr_t>(icon));
    if (!found)
        return false;
    resource = *found;
    return true;
}

} // namespace OSWin
