/*
 * A button that can also act as a toggle, drawn with the picture or fill that fits its state. The
 * toggle state is kept here, while hover and press are asked from the widget manager at each draw.
 * A second rectangle may extend the button: it takes the pointer too, and the caption moves into
 * it.
 */
#include "UI/Button.h"

#include "UI/WidgetManager.h"

#include <algorithm>

namespace UI
{

CF_IMPLEMENT_CLASS(Button, "Button", 1)

void Button::Describe(CF::ClassBuilder<Button>& c)
{
    c.Property<CF::PRT_Int>("ToggleState", &Button::GetToggleState, &Button::SetToggleState);
    c.Property<CF::PRT_Int>("ToggleSwitch", &Button::GetToggleSwitch, &Button::SetToggleSwitch);
    c.Property<CF::PRT_Vec2>("SecondRectPosition", &Button::GetSecondRectPosition,
                             &Button::SetSecondRectPosition);
    c.Property<CF::PRT_Vec2>("SecondRectSize", &Button::GetSecondRectSize, &Button::SetSecondRectSize);
    c.Property<CF::PRT_ManagedPtr>("NormalMaterial2", &Button::GetNormalMaterial, &Button::SetNormalMaterial);
    c.Property<CF::PRT_ManagedPtr>("HoverMaterial2", &Button::GetHoverMaterial, &Button::SetHoverMaterial);
    c.Property<CF::PRT_ManagedPtr>("PressMaterial2", &Button::GetPressMaterial, &Button::SetPressMaterial);
    c.Property<CF::PRT_ManagedPtr>("DisableMaterial2", &Button::GetDisableMaterial,
                                   &Button::SetDisableMaterial);
}

void Button::SetSecondRectPosition(const Math::Vec2& position)
{
    m_SecondRectPosition = position;
    ScreenRectDirty();
}

void Button::SetSecondRectSize(const Math::Vec2& size)
{
    m_SecondRectSize = size;
    ScreenRectDirty();
}

// Position and size are fractions of the parent, or of the screen without one. With a parent at x
// 0.2 and 0.5 wide, a position of 0.1 gives 0.2 + 0.1 * 0.5 = 0.25. A width or height of zero or
// less means there is no second rectangle.
Rect Button::GetSecondScreenRect() const
{
    if (m_SecondRectSize.x <= 0.0f || m_SecondRectSize.y <= 0.0f)
        return Rect();
    const Widget* parent = GetParent();
    const Math::Vec2 origin = parent ? parent->GetScreenRect().Min : Math::Vec2(0.0f, 0.0f);
    const Math::Vec2 extent = parent ? parent->GetScreenRect().Size : Math::Vec2(1.0f, 1.0f);
    return {origin + m_SecondRectPosition * extent, m_SecondRectSize * extent};
}

bool Button::HitTest(const Math::Vec2& point) const
{
    return Widget::HitTest(point) || GetSecondScreenRect().Contains(point);
}

Rect Button::GetTextRect() const
{
    const Rect second = GetSecondScreenRect();
    if (second.Size.x <= 0.0f)
        return GetPixelRect();
    // The caption lies right of the box, within the second rectangle.
    const Rect own = GetScreenRect();
    // A box from 0.10 to 0.13 with a second rectangle from 0.10 to 0.40 leaves the caption 0.13 to
    // 0.40. The width is held at zero when the second rectangle ends before the box does.
    const float left = own.Max().x;
    const Rect caption{{left, second.Min.y}, {std::max(0.0f, second.Max().x - left), second.Size.y}};
    return caption.Scaled(GetScreenPixels());
}

bool Button::IsHighlighted() const
{
    const WidgetManager* manager = WidgetManager::Inst();
    return manager && (manager->IsHovered(this) || manager->IsPressed(this));
}

void Button::OnPointerPressed(const Math::Vec2&)
{
    // Any state other than 1 becomes 1, so a value set through the property also settles into the
    // 0 and 1 pair.
    if (m_ToggleSwitch != 0)
        m_ToggleState = m_ToggleState == 1 ? 0 : 1;
}

void Button::DrawSelf(DrawerUI& drawer)
{
    const WidgetManager* manager = WidgetManager::Inst();
    const Image::Material* image = &m_Normal;
    // A disabled button does not count as down even when its toggle state is 1.
    const bool down = GetEnabled() && (m_ToggleState == 1 || (manager && manager->IsPressed(this)));
    if (!GetEnabled())
        image = &m_Disable;
    else if (down)
        image = &m_Press;
    else if (manager && manager->IsHovered(this))
        image = &m_Hover;
    // A state without a material of its own borrows the normal one.
    if (image->GetId() == 0)
        image = &m_Normal;
    const Rect pixels = GetPixelRect();
    if (!DrawImage(drawer, pixels, image->GetId(), GetColor()))
    {
        // Without pictures a button that is down (a ticked check box, a layer switched on) is filled
        // lighter, so that its state shows.
        const Math::Color color = GetColor();
        DrawFill(
            drawer, pixels,
            down ? Math::Color(0.5f + color.r * 0.5f, 0.5f + color.g * 0.5f, 0.5f + color.b * 0.5f, color.a)
                 : color);
    }
    DrawText(drawer, GetTextRect(), GetSecondScreenRect().Size.x <= 0.0f);
}

} // namespace UI
