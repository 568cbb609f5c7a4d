// The tilt of a cursor's controller, made from what a desktop has: at rest gravity points down the
// screen; while the main button is held, the pointer's drag away from its press point (and a gamepad's
// left stick, a quarter screen per unit) tilts it. The length stays that of gravity, so a quarter-screen
// drag sideways tilts it by 45 degrees and a circle round the press point turns it round.
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec4.h"

namespace Vorn
{

class CursorTilt
{
public:
    static constexpr float Gravity = 9.8f;
    // Below this length the drag has no direction: the last tilt is kept.
    static constexpr float MinLength = 0.01f;
    // The screen fraction a full stick deflection counts as.
    static constexpr float StickReach = 0.25f;

    // One step: `pointer` in screen fractions (x right, y down), `stick` from -1 to 1 (y down). Returns
    // the acceleration (x, y, z, 1), y up.
    Math::Vec4 Update(bool held, const Math::Vec2& pointer, const Math::Vec2& stick);

private:
    bool m_Held = false;
    Math::Vec2 m_PressPoint;
    Math::Vec4 m_Tilt{0.0f, Gravity, 0.0f, 1.0f};
};

} // namespace Vorn
