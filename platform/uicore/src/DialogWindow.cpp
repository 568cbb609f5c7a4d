/*
 * Builds a modal window from code and records the answer given to it. The constructor places the
 * window under the root and shows it; buttons and keys then lead to Answer, directly or through
 * the caller's delegate. The delegates registered here point at this object, which takes its
 * window away when it is destroyed.
 */
#include "DialogWindow.h"

#include "Msg/Message.h"
#include "System/Log.h"
#include "UI/Button.h"
#include "UI/WidgetManager.h"
#include "UI/Window.h"

namespace UI
{

DialogWindow::DialogWindow(const System::TString& name, const System::TString& title, const Rect& place)
{
    WidgetManager* manager = WidgetManager::Inst();
    auto* window = static_cast<Window*>(Window::Inst());
    if (!manager || !window)
    {
        if (window)
            window->Destruct(true);
        return;
    }
    window->SetColor(Math::Color(0.25f, 0.25f, 0.3f, 1.0f));
    // A failed Place has already destroyed the window, so m_Window stays null and IsOpen reports
    // it.
    if (!Place(*window, *manager->GetRoot(), name, place, System::TString()))
        return;
    m_Window = window;
    Add<Widget>(*window, "Title", {{0.02f, 0.01f}, {0.96f, 0.08f}}, title);
    window->Show(true);
}

DialogWindow::~DialogWindow()
{
    if (m_Window)
    {
        if (WidgetManager* manager = WidgetManager::Inst())
            manager->RemoveWidget(m_Window, true);
    }
}

// Takes over the widget: it is destroyed here when it cannot be added, and the caller must not use
// it after false. The parent's path is set before AddWidget, which is given no parent otherwise.
bool DialogWindow::Place(Widget& widget, Widget& parent, const System::TString& name, const Rect& place,
                         const System::TString& text)
{
    widget.SetName(name);
    widget.SetCreatedByCode(true);
    widget.SetParentPath(parent.GetPath());
    widget.SetPosition(place.Min);
    widget.SetSize(place.Size);
    widget.SetText(text);
    widget.SetTranslateText(false);
    WidgetManager* manager = WidgetManager::Inst();
    if (manager && manager->AddWidget(&widget))
        return true;
    widget.Destruct(true);
    return false;
}

// Needs an open window, since m_Window is dereferenced; callers check IsOpen first.
void DialogWindow::AddAnswerButtons(float y, const WidgetDelegate& onOk)
{
    const Math::Color grey(0.45f, 0.45f, 0.5f, 1.0f);
    if (Button* ok = Add<Button>(*m_Window, "OK", {{0.52f, y}, {0.2f, 0.07f}}, "OK"))
    {
        ok->SetColor(grey);
        ok->RegisterEvent(PointerUnClickEvent,
                          onOk.IsEmpty() ? WidgetDelegate(this, &DialogWindow::OnOk) : onOk, nullptr);
    }
    if (Button* cancel = Add<Button>(*m_Window, "Cancel", {{0.76f, y}, {0.22f, 0.07f}}, "Cancel"))
    {
        cancel->SetColor(grey);
        cancel->RegisterEvent(PointerUnClickEvent, WidgetDelegate(this, &DialogWindow::OnCancel), nullptr);
    }
}

void DialogWindow::AnswerKeys(const WidgetDelegate& onOk)
{
    m_KeyOk = onOk;
    m_Window->RegisterEvent(KeyPressEvent, WidgetDelegate(this, &DialogWindow::OnKey), nullptr);
}

bool DialogWindow::OnKey(Widget* widget, Msg::Message* message, void*)
{
    // Scan codes: Escape, Return and the numeric pad's Enter.
    constexpr int Escape = 0x01, Return = 0x1C, PadEnter = 0x9C;
    // Only the low byte is compared, so a value of 0x11C still reads as Return, 0x1C.
    const int key = message->GetIntData() & 0xFF;
    if (key == Escape)
        Answer(false);
    else if ((key == Return || key == PadEnter) && !m_KeyOk.IsEmpty())
        m_KeyOk(widget, message, nullptr);
    else if (key == Return || key == PadEnter)
        Answer(true);
    return true;
}

// Accepted and cancelled dialogs both set m_Answered; m_Accepted tells them apart. A later answer
// replaces an earlier one.
void DialogWindow::Answer(bool accepted)
{
    m_Answered = true;
    m_Accepted = accepted;
}

bool DialogWindow::OnOk(Widget*, Msg::Message*, void*)
{
    Answer(true);
    return true;
}

bool DialogWindow::OnCancel(Widget*, Msg::Message*, void*)
{
    Answer(false);
    return true;
}

} // namespace UI
