// What both in-game dialogs build on: a modal window under the root, widgets made by code inside it,
// and the answer their buttons give. Destroying it takes the window and everything in it away.
#pragma once

#include "UI/Widget.h"

namespace UI
{

class Button;

class DialogWindow
{
public:
    // A modal window named `name`, titled, at (x, y) of size (width, height) in fractions of the screen.
    DialogWindow(const System::TString& name, const System::TString& title, const Rect& place);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    bool IsAccepted() const { return m_Accepted; }
    const bool& AnsweredFlag() const { return m_Answered; }
    // Ends the dialog with that answer.
    void Answer(bool accepted);
    // False while the window could not be added.
    bool IsOpen() const { return m_Window != nullptr; }

    // A new widget of class T made by code, named, placed in `parent` (fractions of it), its text
    // untranslated, laid out and added; null when it cannot be added.
    template <typename T>
    T* Add(Widget& parent, const System::TString& name, const Rect& place, const System::TString& text)
    {
        T* widget = static_cast<T*>(T::Inst());
        return widget && Place(*widget, parent, name, place, text) ? widget : nullptr;
    }
    Widget& GetWindow() const { return *m_Window; }
    // An OK and a Cancel button along the bottom-right of the window, at the height `y`. OK accepts, or
    // calls `onOk` when one is given, which answers itself.
    void AddAnswerButtons(float y, const WidgetDelegate& onOk = WidgetDelegate());
    // The keyboard's answers while the window is open: Return (either key) as OK, or `onOk` when one is
    // given, and Escape as Cancel.
    void AnswerKeys(const WidgetDelegate& onOk = WidgetDelegate());

private:
    bool Place(Widget& widget, Widget& parent, const System::TString& name, const Rect& place,
               const System::TString& text);
    bool OnOk(Widget*, Msg::Message*, void*);
    bool OnCancel(Widget*, Msg::Message*, void*);
    bool OnKey(Widget* widget, Msg::Message* message, void*);

    Widget* m_Window = nullptr;
    WidgetDelegate m_KeyOk;
    bool m_Answered = false;
    bool m_Accepted = false;
};

} // namespace UI
