/*
 * Plays back queued answers in place of real dialogs. Each call is first recorded, then takes the
 * front answer of its own queue, so file and colour answers do not disturb each other's order.
 */
#include "OSWin/ScriptedDialogs.h"

#include "System/Log.h"

namespace OSWin
{

bool ScriptedDialogs::ShowFileDialog(OPENFILENAMEA& dialog, bool save)
{
    Call call;
    call.Type = save ? Kind::Save : Kind::Open;
    call.File = dialog;
    // Recorded before an answer is applied, so the copy shows what the program asked for, even
    // when the queue is empty.
    m_Calls.push_back(call);
    if (m_Files.empty())
    {
        Tprintf("WARNING> The scripted dialogs have no file answer left: \"%s\" is cancelled\n",
                dialog.Title.c_str());
        return false;
    }
    const FileAnswer answer = m_Files.front();
    m_Files.pop_front();
    // A queued cancel is used up like any other answer and leaves the caller's record unchanged.
    if (!answer.Accepted)
        return false;
    dialog.File = answer.File;
    if (answer.FilterIndex != 0)
        dialog.nFilterIndex = answer.FilterIndex;
    return true;
}

bool ScriptedDialogs::ShowColorDialog(CHOOSECOLORA& dialog)
{
    Call call;
    call.Type = Kind::Color;
    call.Color = dialog;
    m_Calls.push_back(call);
    if (m_Colors.empty())
    {
        Tprintf("WARNING> The scripted dialogs have no colour answer left: the colour dialog is cancelled\n");
        return false;
    }
    const ColorAnswer answer = m_Colors.front();
    m_Colors.pop_front();
    if (!answer.Accepted)
        return false;
    dialog.rgbResult = answer.Color;
    return true;
}

} // namespace OSWin
