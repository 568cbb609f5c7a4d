/*
 * A text field that edits its text at the end, one character at a time, and raises
 * EditBoxChangeEvent after each change.
 */
#include "UI/EditBox.h"

#include "Font/Utf8.h"
#include "Msg/Message.h"
#include "UI/WidgetManager.h"

namespace UI
{

CF_IMPLEMENT_CLASS(EditBox, "EditBox", 1)

void EditBox::Describe(CF::ClassBuilder<EditBox>&) {}

void EditBox::DrawSelf(DrawerUI& drawer)
{
    DrawFill(drawer, GetPixelRect(), GetColor());
    Widget::DrawSelf(drawer);
}

bool EditBox::IsHighlighted() const
{
    const WidgetManager* manager = WidgetManager::Inst();
    return manager && manager->GetFocus() == this;
}

void EditBox::OnCharacter(unsigned codePoint)
{
    System::TString text = GetText();
    // Backspace takes a whole code point; on empty text nothing changes and no event is raised.
    // Control characters are ignored.
    if (codePoint == '\b')
    {
        if (!Font::RemoveLastCodePoint(text))
            return;
    }
    else if (codePoint >= 0x20 && codePoint != 0x7F && (codePoint < 0x80 || codePoint > 0x9F))
    {
        System::TString typed = text;
        Font::AppendCodePoint(typed, codePoint);
        // The limit counts encoded bytes, so the character is tried on a copy first.
        if (typed.size() > MaxTextBytes)
            return;
        text = typed;
    }
    else
        return;
    SetText(text);
    OnTextChanged();
    Msg::Message message;
    message.SetStringData(text);
    RaiseEvent(EditBoxChangeEvent, message);
}

} // namespace UI
