// A window: a panel filled with its colour that holds other widgets. Shown modal (Show(true)) it takes
// the pointer alone until it is hidden.
#pragma once

#include "UI/Widget.h"

namespace UI
{

class Window : public Widget
{
    CF_DECLARE_CLASS(Window, Widget, 0xE302E18B)

protected:
    void DrawSelf(DrawerUI& drawer) override;
};

} // namespace UI
