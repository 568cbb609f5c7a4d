// Message boxes and the program's icon resources.
//
// A message box shows nothing: its caption and text go to the log and to stderr, and it answers as if its
// first button had been pressed. The icons are the program's three icon resources, named by their ids.
#pragma once

#include "OSWin/Win32.h"

#include <cstdint>

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;

constexpr int IDOK = 1;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDYES = 6;

// Logs "MESSAGE> caption: text" and writes it to stderr; returns the id of the type's first button.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// The resource name of a numeric id.
inline const char* MAKEINTRESOURCEA(WORD id)
{
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(id));
}

// The program's icon of that resource name (108: 64 by 64 pixels, 109: 32 by 32, 110: 16 by 16); null
// with ERROR_RESOURCE_NAME_NOT_FOUND for any other name. `instance` is not used: the icons are the
// program's own. Icons need no release.
HICON LoadIconA(HINSTANCE instance, const char* name);

namespace OSWin
{

// What an icon of LoadIconA stands for: its resource id and its size in pixels (square).
struct IconResource
{
    int Id = 0;
    int Size = 0;
};

// False for a null or unknown icon.
bool GetIconResource(HICON icon, IconResource& resource);

} // namespace OSWin
