/*
 * Implements the filter's step, clamping both the input and the moved value, since a Rate above 1
 * overshoots.
 */
#include "MotionDetection/Smooth.h"

#include <algorithm>
#include <cmath>

namespace MotionDetection
{
namespace Filter
{

float Smooth::Clamp(float value) const
{
    // NaN or infinity yields the current value.
    if (!std::isfinite(value))
        return m_Value;
    return std::min(std::max(value, Min), Max);
}

void Smooth::Reset(float value)
{
    m_Value = Clamp(value);
}

float Smooth::Update(float input)
{
    m_Value = Clamp(m_Value + (Clamp(input) - m_Value) * Rate);
    return m_Value;
}

} // namespace Filter
} // namespace MotionDetection
