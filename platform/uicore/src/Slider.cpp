/*
 * Maps the pointer's horizontal place on the track to a position from 0 to 1, draws the knob
 * there, and raises SliderChangeEvent when a press or drag changes it.
 */
#include "UI/Slider.h"

#include "Msg/Message.h"

#include <algorithm>

namespace UI
{

CF_IMPLEMENT_CLASS(Slider, "Slider", 1)

void Slider::Describe(CF::ClassBuilder<Slider>& c)
{
    c.Property<CF::PRT_Float>("SliderPosition", &Slider::GetSliderPosition, &Slider::SetSliderPosition);
    c.Property<CF::PRT_Color>("KnobColor", &Slider::GetKnobColor, &Slider::SetKnobColor,
                              Math::Color(0.2f, 0.2f, 0.2f, 1.0f));
}

void Slider::SliderChange()
{
    // Not a number counts as the start.
    m_SliderPosition = m_SliderPosition >= 0.0f ? std::min(m_SliderPosition, 1.0f) : 0.0f;
}

void Slider::Init()
{
    Widget::Init();
    SliderChange();
}

void Slider::DrawSelf(DrawerUI& drawer)
{
    const Rect track = GetPixelRect();
    DrawFill(drawer, track, GetColor());
    const float knob = std::min(track.Size.y, track.Size.x);
    DrawFill(drawer,
             {{track.Min.x + m_SliderPosition * (track.Size.x - knob), track.Min.y}, {knob, track.Size.y}},
             m_KnobColor);
    Widget::DrawSelf(drawer);
}

void Slider::OnPointerPressed(const Math::Vec2& pixel)
{
    OnPointerHeld(pixel);
}

void Slider::OnPointerHeld(const Math::Vec2& pixel)
{
    const Rect track = GetPixelRect();
    const float knob = std::min(track.Size.y, track.Size.x);
    const float travel = track.Size.x - knob;
    // The knob's middle follows the pointer: on a track of 200 by 20 the knob is 20 wide and
    // travels 180, so a pointer 100 from the left gives (100 - 10) / 180 = 0.5. A track no wider
    // than it is high has no travel and gives 0.
    const float position =
        travel > 0.0f ? std::clamp((pixel.x - track.Min.x - knob / 2) / travel, 0.0f, 1.0f) : 0.0f;
    // A pointer held still raises no further events.
    if (position == m_SliderPosition)
        return;
    m_SliderPosition = position;
    Msg::Message message;
    message.SetFloatData(position);
    RaiseEvent(SliderChangeEvent, message);
}

} // namespace UI
