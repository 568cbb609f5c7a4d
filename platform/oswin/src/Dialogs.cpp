/*
 * Passes the Win32 dialog calls on to the one installed IDialogs object, which the whole process
 * shares. The open and save calls meet in one helper that differs only by a flag. With nothing
 * installed a call returns FALSE, so the program sees a cancelled dialog.
 */
#include "OSWin/Dialogs.h"

#include "System/Failure.h"
#include "System/Log.h"

namespace
{

// Not owned: nothing here deletes it, so an installed object must stay alive until another, or
// null, replaces it.
OSWin::IDialogs* s_Dialogs = nullptr;

BOOL ShowFileDialog(OPENFILENAMEA* dialog, bool save)
{
    VORN_ASSERT(dialog);
    if (!dialog)
        return FALSE;
    if (!s_Dialogs)
    {
        Tprintf("WARNING> No dialogs are installed: the %s dialog \"%s\" is cancelled\n",
                save ? "save" : "open", dialog->Title.c_str());
        return FALSE;
    }
    return s_Dialogs->ShowFileDialog(*dialog, save) ? TRUE : FALSE;
}

} // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog)
{
    return ShowFileDialog(dialog, false);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* dialog)
{
    return ShowFileDialog(dialog, true);
}

BOOL ChooseColorA(CHOOSECOLORA* dialog)
{
    VORN_ASSERT(dialog);
    if (!dialog)
        return FALSE;
    if (!s_Dialogs)
    {
        Tprintf("WARNING> No dialogs are installed: the colour dialog is cancelled\n");
        return FALSE;
    }
    return s_Dialogs->ShowColorDialog(*dialog) ? TRUE : FALSE;
}

namespace OSWin
{

IDialogs* SetDialogs(IDialogs* dialogs)
{
    IDialogs* previous = s_Dialogs;
    s_Dialogs = dialogs;
    return previous;
}

IDialogs* GetDialogs()
{
    return s_Dialogs;
}

} // namespace OSWin
