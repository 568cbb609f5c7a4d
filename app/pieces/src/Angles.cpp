#include "Vorn/Angles.h"

#include "Math/Constants.h"

#include <cmath>

namespace Vorn
{

namespace
{

// Beyond this the loops below would take many steps or, once a turn no longer changes the float, never end;
// below it they keep their exact single-precision results.
constexpr float LoopLimit = 64.0f * Math::TwoPi;

} // namespace

float WrapAngle(float radians)
{
    if (!std::isfinite(radians))
        return radians;
    if (std::fabs(radians) > LoopLimit)
        radians =
            static_cast<float>(std::fmod(static_cast<double>(radians), static_cast<double>(Math::TwoPi)));
    while (radians >= Math::Pi)
        radians -= Math::TwoPi;
    while (radians < -Math::Pi)
        radians += Math::TwoPi;
    return radians;
}

float AngleDifference(float a, float b)
{
    return WrapAngle(a - b);
}

} // namespace Vorn
