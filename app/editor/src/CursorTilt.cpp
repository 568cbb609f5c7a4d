/*
 * Turns the pointer's travel since the press, plus the stick's offset, into a vector of length
 * Gravity that starts out straight up.
 */
#include "Vorn/CursorTilt.h"

#include <cmath>

namespace Vorn
{

Math::Vec4 CursorTilt::Update(bool held, const Math::Vec2& pointer, const Math::Vec2& stick)
{
    if (!held)
    {
        m_Held = false;
        m_Tilt = Math::Vec4(0.0f, Gravity, 0.0f, 1.0f);
        return m_Tilt;
    }
    if (!m_Held)
    {
        m_Held = true;
        m_PressPoint = pointer;
    }
    const float dx = pointer.x - m_PressPoint.x + stick.x * StickReach;
    // Screen y runs down; the tilt's y points up.
    const float dy = -(pointer.y - m_PressPoint.y) - stick.y * StickReach;
    const float x = 4.0f * dx;
    const float y = 1.0f + 4.0f * dy;
    const float length = std::sqrt(x * x + y * y);
    // Below MinLength the last tilt stays: dx 0 and dy -0.25 give length 0, which has no
    // direction.
    if (length >= MinLength)
        m_Tilt = Math::Vec4(Gravity * x / length, Gravity * y / length, 0.0f, 1.0f);
    return m_Tilt;
}

} // namespace Vorn
