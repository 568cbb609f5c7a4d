// A smoothing filter: each update moves its value a fixed share of the way toward its input, which is
// first clamped to the filter's range, so the value always stays inside it.
#pragma once

namespace MotionDetection
{
namespace Filter
{

class Smooth
{
public:
    // The settings, public fields in this order: the range, and the share of the way moved per update
    // (0 never moves, 1 jumps to the input).
    float Min = 0.0f;
    float Max = 1.0f;
    float Rate = 0.1f;

    // Sets the value (clamped to the range).
    void Reset(float value);
    // Moves toward `input` and returns the new value.
    float Update(float input);
    float GetValue() const { return m_Value; }

private:
    float Clamp(float value) const;

    float m_Value = 0.0f;
};

} // namespace Filter
} // namespace MotionDetection
