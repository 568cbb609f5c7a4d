// A one-line text field. A click gives it the keyboard (until a click elsewhere); typed characters are
// added to its text as UTF-8 and backspace takes the last one away, each change raising
// "OnEditBoxValChange". Its text is shown as typed, never translated, in the second text colour while it
// has the keyboard.
#pragma once

#include "UI/Widget.h"

namespace UI
{

class EditBox : public Widget
{
    CF_DECLARE_CLASS(EditBox, Widget, 0x5C7A1E03)
public:
    // Bytes of text the box keeps at most; further characters are not typed.
    static constexpr size_t MaxTextBytes = 1024;

protected:
    void DrawSelf(DrawerUI& drawer) override;
    bool IsHighlighted() const override;
    bool TranslatesText() const override { return false; }
    bool TakesFocus() const override { return true; }
    void OnCharacter(unsigned codePoint) override;
};

} // namespace UI
