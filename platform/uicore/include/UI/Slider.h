// A horizontal slider: a track filled with the widget's colour and a square knob at its position, 0 at
// the left end and 1 at the right. A press on the slider, and the pointer held after it, moves the knob
// under the pointer and raises "OnSliderValChange" for each change.
#pragma once

#include "UI/Widget.h"

namespace UI
{

class Slider : public Widget
{
    CF_DECLARE_CLASS(Slider, Widget, 0x5C7A1E02)
public:
    const float& GetSliderPosition() const { return m_SliderPosition; }
    // Stores the position as it is: SliderChange brings it to the track.
    void SetSliderPosition(const float& position) { m_SliderPosition = position; }
    const Math::Color& GetKnobColor() const { return m_KnobColor; }
    void SetKnobColor(const Math::Color& color) { m_KnobColor = color; }

    // Moves the knob to the position, clamped to 0 to 1; raises no event.
    void SliderChange();
    void Init() override;

protected:
    void DrawSelf(DrawerUI& drawer) override;
    void OnPointerPressed(const Math::Vec2& pixel) override;
    void OnPointerHeld(const Math::Vec2& pixel) override;

private:
    float m_SliderPosition = 0.0f;
    Math::Color m_KnobColor{0.2f, 0.2f, 0.2f, 1.0f};
};

} // namespace UI
