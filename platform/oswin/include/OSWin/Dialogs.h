// The editor's common dialogs: open and save a file, choose a colour.
//
// The calls keep their Win32 names and answers (FALSE when the user cancels), and go through the
// installed OSWin::IDialogs: the game's own dialogs, or a ScriptedDialogs in tests. With none installed a
// dialog cancels with a WARNING. Paths are file-accessor paths ("@/levels/a.xlv") of any length, and the
// filters a list of pairs; the colour dialog keeps its sixteen custom colours in the record itself.
#pragma once

#include "OSWin/Win32.h"
#include "System/TString.h"
#include "System/TVector.h"

constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD OFN_CREATEPROMPT = 0x2000;

constexpr DWORD CC_RGBINIT = 0x1;
constexpr DWORD CC_FULLOPEN = 0x2;
constexpr DWORD CC_ANYCOLOR = 0x100;

inline constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue)
{
    return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 | static_cast<COLORREF>(blue) << 16;
}
inline constexpr BYTE GetRValue(COLORREF color)
{
    return static_cast<BYTE>(color);
}
inline constexpr BYTE GetGValue(COLORREF color)
{
    return static_cast<BYTE>(color >> 8);
}
inline constexpr BYTE GetBValue(COLORREF color)
{
    return static_cast<BYTE>(color >> 16);
}

namespace OSWin
{

// One entry of a file dialog's filter list: "Binary level (*.blv)", "*.blv".
struct FileFilter
{
    System::TString Description;
    System::TString Pattern;
};

// A folder the file dialog offers beside its list, as the places bar does: "My levels", "@/Levels".
// Nothing is saved into the mount of a read-only place (the game data may not be written).
struct FilePlace
{
    System::TString Title;
    System::TString Folder;
    bool ReadOnly = false;
};

} // namespace OSWin

struct OPENFILENAMEA
{
    HWND hwndOwner = nullptr;
    System::TString Title;
    System::TVector<OSWin::FileFilter> Filters;
    // 1-based index into Filters: the filter selected when the dialog opens, and when it closed.
    DWORD nFilterIndex = 0;
    // The chosen file-accessor path (in: the name the dialog starts with).
    System::TString File;
    DWORD Flags = 0;
    System::TVector<OSWin::FilePlace> Places;
};

struct CHOOSECOLORA
{
    HWND hwndOwner = nullptr;
    // In: the initial colour (with CC_RGBINIT); out: the chosen one.
    COLORREF rgbResult = 0;
    COLORREF CustColors[16] = {};
    DWORD Flags = 0;
};

// TRUE when a file was chosen (dialog->File, dialog->nFilterIndex); FALSE when cancelled.
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
BOOL GetSaveFileNameA(OPENFILENAMEA* dialog);
// TRUE when a colour was chosen (dialog->rgbResult); FALSE when cancelled.
BOOL ChooseColorA(CHOOSECOLORA* dialog);

namespace OSWin
{

class IDialogs
{
public:
    virtual ~IDialogs() = default;
    // Runs the open dialog, or the save dialog when `save`; the call returns when the user has answered.
    // True when a file was chosen: `dialog` then holds its path and the filter selected at the close.
    virtual bool ShowFileDialog(OPENFILENAMEA& dialog, bool save) = 0;
    // True when a colour was chosen: `dialog` then holds it and the custom colours as left.
    virtual bool ShowColorDialog(CHOOSECOLORA& dialog) = 0;
};

// Installs `dialogs` (not owned; null removes them) and returns the ones it replaces.
IDialogs* SetDialogs(IDialogs* dialogs);
IDialogs* GetDialogs();

} // namespace OSWin
