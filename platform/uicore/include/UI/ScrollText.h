// A scrolling panel: its text (from its top-left corner) and its children move along one axis, across
// when "Horizontal" is set and down otherwise, by its slider position times what overflows the panel.
// What lies outside the panel is neither drawn nor clicked. While something overflows, a bar along its
// bottom (or right) edge shows the position; a press on the bar, and the pointer held after it, moves
// it.
#pragma once

#include "UI/Widget.h"

namespace UI
{

class ScrollText : public Widget
{
    CF_DECLARE_CLASS(ScrollText, Widget, 0x5C7A1E05)
public:
    // Fraction of the panel the bar takes across.
    static constexpr float BarThickness = 0.05f;

    const bool& GetHorizontal() const { return m_Horizontal; }
    void SetHorizontal(const bool& horizontal) { m_Horizontal = horizontal; }
    const Math::Color& GetBarColor() const { return m_BarColor; }
    void SetBarColor(const Math::Color& color) { m_BarColor = color; }

    // 0 shows the start, 1 the end.
    float GetSliderPosition() const { return m_SliderPosition; }
    // Clamped to 0 to 1; the contents move.
    void SetSliderPosition(float position);
    // Back to the start.
    void ResetSliderPosition() { SetSliderPosition(0.0f); }
    // How far the contents reach past the panel, in fractions of the panel along its axis (0 when they fit).
    float GetOverflow() const;

protected:
    void DrawSelf(DrawerUI& drawer) override;
    Math::Vec2 GetContentOrigin() const override;
    bool ClipsChildren() const override { return true; }
    void OnPointerPressed(const Math::Vec2& pixel) override;
    void OnPointerHeld(const Math::Vec2& pixel) override;

private:
    Rect GetBarPixels() const;
    void MoveBarTo(const Math::Vec2& pixel);

    bool m_Horizontal = false;
    Math::Color m_BarColor{0.5f, 0.5f, 0.5f, 1.0f};
    float m_SliderPosition = 0.0f;
    bool m_Dragging = false;
};

} // namespace UI
