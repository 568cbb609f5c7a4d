/*
 * Edits a colour through three sliders and keeps a preview in step with them. The constructor sets
 * the sliders from the starting colour, and each slider event repaints the preview. The slider
 * positions are the only store of the colour being edited: Finish reads them again when the dialog
 * was accepted.
 */
#include "ColorDialog.h"

#include "UI/Slider.h"
#include "UI/Window.h"

#include <cmath>

namespace UI
{

ColorDialog::ColorDialog(CHOOSECOLORA& record)
    : m_Record(record), m_Window("ColorDialog", "Colour", {{0.3f, 0.25f}, {0.4f, 0.5f}})
{
    if (!m_Window.IsOpen())
        return;
    Widget& window = m_Window.GetWindow();
    m_Preview = m_Window.Add<Window>(window, "Preview", {{0.05f, 0.12f}, {0.9f, 0.25f}}, "");
    const COLORREF start = (record.Flags & CC_RGBINIT) ? record.rgbResult : 0;
    const BYTE channels[3] = {GetRValue(start), GetGValue(start), GetBValue(start)};
    const char* names[3] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i)
    {
        // The rows start at 0.42, 0.55 and 0.68 of the window's height, above the answer buttons
        // at 0.85.
        const float y = 0.42f + 0.13f * static_cast<float>(i);
        m_Window.Add<Widget>(window, System::TString(names[i]) + "Label", {{0.05f, y}, {0.25f, 0.1f}},
                             names[i]);
        Slider* slider = m_Window.Add<Slider>(window, names[i], {{0.32f, y + 0.02f}, {0.63f, 0.06f}}, "");
        if (!slider)
            continue;
        slider->SetSliderPosition(static_cast<float>(channels[i]) / 255.0f);
        slider->RegisterEvent(SliderChangeEvent, WidgetDelegate(this, &ColorDialog::OnSlider), nullptr);
        m_Channels[i] = slider;
    }
    m_Window.AddAnswerButtons(0.85f);
    m_Window.AnswerKeys();
    // Called by hand to give the preview its first colour; the handler ignores its arguments.
    OnSlider(nullptr, nullptr, nullptr);
}

COLORREF ColorDialog::Chosen() const
{
    BYTE channels[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        // Rounding brings a channel back to the byte it was set from, where cutting off could lose
        // one. A missing slider counts as 0.
        if (m_Channels[i])
            channels[i] = static_cast<BYTE>(std::lround(m_Channels[i]->GetSliderPosition() * 255.0f));
    }
    return RGB(channels[0], channels[1], channels[2]);
}

bool ColorDialog::OnSlider(Widget*, Msg::Message*, void*)
{
    const COLORREF color = Chosen();
    if (m_Preview)
        m_Preview->SetColor(
            Math::Color(GetRValue(color) / 255.0f, GetGValue(color) / 255.0f, GetBValue(color) / 255.0f));
    return true;
}

bool ColorDialog::Finish()
{
    if (!m_Window.IsAccepted())
        return false;
    m_Record.rgbResult = Chosen();
    return true;
}

} // namespace UI
