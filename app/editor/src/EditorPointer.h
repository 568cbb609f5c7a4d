// The first pointer of the widget library, which the editor edits with, as the editor's sources read it.
#pragma once

#include "Math/Vec2.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"

namespace Vorn
{

// The first pointer, or null without a widget manager.
inline UI::Pointer* GetEditingPointer()
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    return widgets ? widgets->GetPointer(0) : nullptr;
}

// Its position in screen pixels; the origin without a pointer.
inline Math::Vec2 GetEditingPointerPixels()
{
    const UI::Pointer* pointer = GetEditingPointer();
    return pointer ? pointer->GetPixelPosition() : Math::Vec2(0.0f, 0.0f);
}

} // namespace Vorn
