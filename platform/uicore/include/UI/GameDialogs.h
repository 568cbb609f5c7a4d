// The editor's common dialogs drawn with the game's own widgets: a file dialog (the folders and files of
// a file-accessor folder, a name box, the filters, OK and Cancel) and a colour dialog (a slider for each
// of red, green and blue over a preview, OK and Cancel). Each opens as a modal window and runs its own
// loop (a frame of input from the shell's pump, the widget manager's update, an interface-only frame)
// until it is answered, so the caller's call returns with the answer.
//
// Without a pump, or when the pump reports that the application closes, a dialog cancels.
#pragma once

#include "OSWin/Dialogs.h"

#include <functional>

namespace UI
{

class Widget;

class GameDialogs : public OSWin::IDialogs
{
public:
    // Applies one frame of input and gives its elapsed milliseconds; false when the application closes.
    using PumpHook = std::function<bool(float& elapsedMs)>;
    // Draws one frame of the interface alone.
    using FrameHook = std::function<void()>;

    void SetHooks(PumpHook pump, FrameHook frame);

    bool ShowFileDialog(OPENFILENAMEA& dialog, bool save) override;
    bool ShowColorDialog(CHOOSECOLORA& dialog) override;

private:
    // Steps the interface until `answered` is set; false when the dialog cannot run or the pump stopped.
    bool Run(const bool& answered, const char* what);

    PumpHook m_Pump;
    FrameHook m_Frame;
};

} // namespace UI
