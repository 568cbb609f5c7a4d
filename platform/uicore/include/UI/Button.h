// A button: four images (normal, hover, pushed, disabled), or its colour as a fill when it has none,
// with its text centred on it. A toggle button (toggle switch set) flips its state, 1 for on, each time
// it is clicked, before its "OnPointerClick" is raised; on, it shows its pushed image. A check box also
// has a second rectangle (in its parent's fractions) that takes clicks too and holds its caption.
#pragma once

#include "UI/Image.h"
#include "UI/Widget.h"

namespace UI
{

class Button : public Widget
{
    CF_DECLARE_CLASS(Button, Widget, 0xE9896E80)
public:
    // 1 on, 0 off.
    const int& GetToggleState() const { return m_ToggleState; }
    void SetToggleState(const int& state) { m_ToggleState = state; }
    // Non-zero makes a toggle button.
    const int& GetToggleSwitch() const { return m_ToggleSwitch; }
    void SetToggleSwitch(const int& toggleSwitch) { m_ToggleSwitch = toggleSwitch; }
    const Math::Vec2& GetSecondRectPosition() const { return m_SecondRectPosition; }
    void SetSecondRectPosition(const Math::Vec2& position);
    // A zero size means none.
    const Math::Vec2& GetSecondRectSize() const { return m_SecondRectSize; }
    void SetSecondRectSize(const Math::Vec2& size);

    // The four images, also reachable by name ("NormalMaterial2", "HoverMaterial2", "PressMaterial2",
    // "DisableMaterial2", each a material name).
    const Image::Material& GetNormalMaterial() const { return m_Normal; }
    void SetNormalMaterial(const Image::Material& material) { m_Normal = material; }
    const Image::Material& GetHoverMaterial() const { return m_Hover; }
    void SetHoverMaterial(const Image::Material& material) { m_Hover = material; }
    const Image::Material& GetPressMaterial() const { return m_Press; }
    void SetPressMaterial(const Image::Material& material) { m_Press = material; }
    const Image::Material& GetDisableMaterial() const { return m_Disable; }
    void SetDisableMaterial(const Image::Material& material) { m_Disable = material; }
    void SetNormalImage(const Image& image) { m_Normal = image.GetMaterial(); }
    void SetHoverImage(const Image& image) { m_Hover = image.GetMaterial(); }
    void SetPushedImage(const Image& image) { m_Press = image.GetMaterial(); }
    void SetDisabledImage(const Image& image) { m_Disable = image.GetMaterial(); }

    bool HitTest(const Math::Vec2& point) const override;

protected:
    void DrawSelf(DrawerUI& drawer) override;
    bool IsHighlighted() const override;
    void OnPointerPressed(const Math::Vec2& pixel) override;
    Rect GetTextRect() const override;
    // The second rectangle in fractions of the screen; zero-sized when there is none.
    Rect GetSecondScreenRect() const;

private:
    int m_ToggleState = 0;
    int m_ToggleSwitch = 0;
    Math::Vec2 m_SecondRectPosition{0.0f, 0.0f};
    Math::Vec2 m_SecondRectSize{0.0f, 0.0f};
    Image::Material m_Normal;
    Image::Material m_Hover;
    Image::Material m_Press;
    Image::Material m_Disable;
};

} // namespace UI
