// The in-game colour dialog: red, green and blue sliders over a preview of the colour, OK and Cancel.
// It starts at the record's colour when the record asks for that (CC_RGBINIT), else at black.
#pragma once

#include "DialogWindow.h"

#include "OSWin/Dialogs.h"

namespace UI
{

class Slider;

class ColorDialog
{
public:
    explicit ColorDialog(CHOOSECOLORA& record);

    const DialogWindow& GetWindow() const { return m_Window; }
    // Writes the colour into the record when the dialog was accepted; returns whether it was.
    bool Finish();

private:
    COLORREF Chosen() const;
    bool OnSlider(Widget*, Msg::Message*, void*);

    CHOOSECOLORA& m_Record;
    DialogWindow m_Window;
    Slider* m_Channels[3] = {};
    Widget* m_Preview = nullptr;
};

} // namespace UI
