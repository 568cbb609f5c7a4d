// One on-screen pointer of a player: its position in pixels, whether it is active, the down state of
// its two buttons (0 main, 1 second) and which of its four images shows. Pointer 0 follows the mouse
// while it tracks it. A pointer is drawn, its image's corner at its position, while it is shown and
// active. The widget manager owns the four pointers; a layout of pointers gives them their look.
#pragma once

#include "UI/Image.h"
#include "UI/Widget.h"

namespace UI
{

class Pointer : public Widget
{
    CF_DECLARE_CLASS(Pointer, Widget, 0x5C7A1E07)
public:
    static constexpr int NumImages = 4;

    // Which of the manager's pointers a layout's pointer dresses.
    const int& GetCursorIndex() const { return m_CursorIndex; }
    void SetCursorIndex(const int& index) { m_CursorIndex = index; }
    // Pointer 0 follows the mouse while set.
    const bool& GetTracksMouse() const { return m_TracksMouse; }
    void SetTracksMouse(const bool& tracks) { m_TracksMouse = tracks; }
    // 0 transparent to 1 opaque.
    const float& GetOpacity() const { return m_Opacity; }
    void SetOpacity(const float& opacity) { m_Opacity = opacity; }
    // "Image0" to "Image3": material names.
    const Image::Material& GetImage(int index) const { return m_Images[index]; }

    // The image shown from now on, 0 to 3; another index is brought into that range.
    void SetActivePointerImage(int index);
    int GetActivePointerImage() const { return m_ActiveImage; }

    // Pixels of the interface; the position (fractions of the screen) follows.
    const Math::Vec2& GetPixelPosition() const { return m_Pixel; }
    void SetPixelPosition(const Math::Vec2& pixel);
    bool IsActive() const { return m_Active; }
    void SetActive(bool active) { m_Active = active; }
    bool IsButtonDown(int button) const { return button >= 0 && button < 2 && m_Buttons[button]; }
    void SetButtonDown(int button, bool down);

protected:
    void DrawSelf(DrawerUI& drawer) override;

private:
    template <int N> const Image::Material& GetImageN() const { return m_Images[N]; }
    template <int N> void SetImageN(const Image::Material& material) { m_Images[N] = material; }

    int m_CursorIndex = 0;
    bool m_TracksMouse = true;
    float m_Opacity = 1.0f;
    Image::Material m_Images[NumImages];
    int m_ActiveImage = 0;
    Math::Vec2 m_Pixel{0.0f, 0.0f};
    bool m_Active = false;
    bool m_Buttons[2] = {false, false};
};

} // namespace UI
