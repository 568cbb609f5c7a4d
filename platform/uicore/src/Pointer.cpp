/*
 * Holds the state of one cursor (pixel position, two button flags, a choice of images) and draws
 * the active image, with the opacity multiplied into the colour.
 */
#include "UI/Pointer.h"

#include <algorithm>

namespace UI
{

CF_IMPLEMENT_CLASS(Pointer, "Pointer", 1)

void Pointer::Describe(CF::ClassBuilder<Pointer>& c)
{
    c.Property<CF::PRT_Int>("CursorIndex", &Pointer::GetCursorIndex, &Pointer::SetCursorIndex);
    c.Property<CF::PRT_Bool>("TracksMouse", &Pointer::GetTracksMouse, &Pointer::SetTracksMouse, true);
    c.Property<CF::PRT_Float>("Opacity", &Pointer::GetOpacity, &Pointer::SetOpacity, 1.0f);
    c.Property<CF::PRT_ManagedPtr>("Image0", &Pointer::GetImageN<0>, &Pointer::SetImageN<0>);
    c.Property<CF::PRT_ManagedPtr>("Image1", &Pointer::GetImageN<1>, &Pointer::SetImageN<1>);
    c.Property<CF::PRT_ManagedPtr>("Image2", &Pointer::GetImageN<2>, &Pointer::SetImageN<2>);
    c.Property<CF::PRT_ManagedPtr>("Image3", &Pointer::GetImageN<3>, &Pointer::SetImageN<3>);
}

void Pointer::SetActivePointerImage(int index)
{
    // Clamping keeps the index valid for the lookup in DrawSelf.
    m_ActiveImage = std::clamp(index, 0, NumImages - 1);
}

void Pointer::SetPixelPosition(const Math::Vec2& pixel)
{
    // The pixel is kept beside the fraction so that WidgetManager::Resized can work out the
    // fraction again. Pixel 480 on a screen 1920 wide gives 0.25; an unknown screen size gives 0
    // instead of a division by zero.
    m_Pixel = pixel;
    const Math::Vec2 screen = GetScreenPixels();
    SetPosition(
        Math::Vec2(screen.x > 0.0f ? pixel.x / screen.x : 0.0f, screen.y > 0.0f ? pixel.y / screen.y : 0.0f));
}

void Pointer::SetButtonDown(int button, bool down)
{
    if (button >= 0 && button < 2)
        m_Buttons[button] = down;
}

void Pointer::DrawSelf(DrawerUI& drawer)
{
    const Image::Material& image = m_Images[m_ActiveImage];
    DrawImage(drawer, GetPixelRect(), image.GetId(), GetColor() * Math::Color(1.0f, 1.0f, 1.0f, m_Opacity));
}

} // namespace UI
