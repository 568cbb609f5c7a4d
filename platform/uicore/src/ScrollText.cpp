/*
 * Shows text and child widgets in a clipped panel that scrolls along one axis. GetOverflow
 * measures how far the contents reach past the panel, the slider position (0 to 1) picks how much
 * of that is scrolled away, and GetContentOrigin turns both into the shifted origin from which
 * children and text are placed. A press on the bar starts a drag that moves the slider.
 */
#include "UI/ScrollText.h"

#include "Font/Font.h"
#include "UI/DrawerUI.h"
#include "UI/WidgetManager.h"

#include <algorithm>

namespace UI
{

CF_IMPLEMENT_CLASS(ScrollText, "ScrollText", 1)

void ScrollText::Describe(CF::ClassBuilder<ScrollText>& c)
{
    c.Property<CF::PRT_Bool>("Horizontal", &ScrollText::GetHorizontal, &ScrollText::SetHorizontal);
    c.Property<CF::PRT_Color>("BarColor", &ScrollText::GetBarColor, &ScrollText::SetBarColor,
                              Math::Color(0.5f, 0.5f, 0.5f, 1.0f));
}

void ScrollText::SetSliderPosition(float position)
{
    // A value that is not a number fails the comparison and becomes 0. The children cache their
    // screen rectangles, so they are marked dirty to pick up the new origin.
    m_SliderPosition = position >= 0.0f ? std::min(position, 1.0f) : 0.0f;
    for (Widget* child : GetChildren())
        child->ScreenRectDirty();
}

// The result is in panel lengths: a child at 0.5 with size 1.0 ends at 1.5 and gives 0.5, while
// contents that fit give 0. Text lines count for vertical scrolling alone.
float ScrollText::GetOverflow() const
{
    float reach = 0.0f;
    for (const Widget* child : GetChildren())
    {
        const Math::Vec2 end = child->GetPosition() + child->GetSize();
        reach = std::max(reach, m_Horizontal ? end.x : end.y);
    }
    const Font::Font* font = GetLoadedFont();
    const Rect pixels = GetPixelRect();
    if (!m_Horizontal && font && pixels.Size.y > 0.0f)
    {
        const float lines = static_cast<float>(GetTextLines().size());
        reach = std::max(reach, lines * font->GetLineHeight() * GetTextPixelScale().y / pixels.Size.y);
    }
    return std::max(0.0f, reach - 1.0f);
}

Math::Vec2 ScrollText::GetContentOrigin() const
{
    const Rect& rect = GetScreenRect();
    const float shift = m_SliderPosition * GetOverflow();
    return rect.Min -
           (m_Horizontal ? Math::Vec2(shift * rect.Size.x, 0.0f) : Math::Vec2(0.0f, shift * rect.Size.y));
}

Rect ScrollText::GetBarPixels() const
{
    const Rect pixels = GetPixelRect();
    if (m_Horizontal)
        return {{pixels.Min.x, pixels.Max().y - pixels.Size.y * BarThickness},
                {pixels.Size.x, pixels.Size.y * BarThickness}};
    return {{pixels.Max().x - pixels.Size.x * BarThickness, pixels.Min.y},
            {pixels.Size.x * BarThickness, pixels.Size.y}};
}

void ScrollText::DrawSelf(DrawerUI& drawer)
{
    const Rect pixels = GetPixelRect();
    DrawFill(drawer, pixels, GetColor());
    drawer.PushClip(pixels);
    DrawText(drawer, Rect{GetContentOrigin(), GetScreenRect().Size}.Scaled(GetScreenPixels()), false);
    drawer.PopClip();
    const float overflow = GetOverflow();
    if (overflow <= 0.0f)
        return;
    const Rect bar = GetBarPixels();
    DrawFill(drawer, bar, GetBarColor() * Math::Color(1.0f, 1.0f, 1.0f, 0.5f));
    // The thumb shows how much of the contents the panel holds, and where.
    const float share = 1.0f / (1.0f + overflow);
    // With an overflow of 1.0 the thumb takes half the bar, and position 1 puts it against the
    // bar's end.
    Rect thumb = bar;
    if (m_Horizontal)
    {
        thumb.Size.x = bar.Size.x * share;
        thumb.Min.x += (bar.Size.x - thumb.Size.x) * m_SliderPosition;
    }
    else
    {
        thumb.Size.y = bar.Size.y * share;
        thumb.Min.y += (bar.Size.y - thumb.Size.y) * m_SliderPosition;
    }
    DrawFill(drawer, thumb, GetBarColor());
}

void ScrollText::OnPointerPressed(const Math::Vec2& pixel)
{
    // A press beside the bar, or with nothing to scroll, leaves the flag off, so OnPointerHeld
    // ignores the rest of that press.
    m_Dragging = GetOverflow() > 0.0f && GetBarPixels().Contains(pixel);
    if (m_Dragging)
        MoveBarTo(pixel);
}

void ScrollText::OnPointerHeld(const Math::Vec2& pixel)
{
    if (m_Dragging)
        MoveBarTo(pixel);
}

void ScrollText::MoveBarTo(const Math::Vec2& pixel)
{
    const Rect bar = GetBarPixels();
    const float along =
        m_Horizontal ? (pixel.x - bar.Min.x) / bar.Size.x : (pixel.y - bar.Min.y) / bar.Size.y;
    // A pointer beyond the bar's ends gives a value below 0 or above 1, which the setter clamps.
    SetSliderPosition(along);
}

} // namespace UI
