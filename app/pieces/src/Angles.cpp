#include "Vorn/Angles.h"

#include <cmath>

namespace Vorn
{

namespace
{

constexpr float Pi = 3.14159265358979f;
constexpr float TwoPi = 6.28318530717959f;
// Beyond this the loops below would take many steps or, once a turn no longer changes the float, never end;
// below it they keep their exact single-precision results.
constexpr float LoopLimit = 64.0f * TwoPi;

} // namespace

float WrapAngle(float radians)
{
    if (!std::isfinite(radians))
        return radians;
    if (std::fabs(radians) > LoopLimit)
        radians = static_cast<float>(std::fmod(static_cast<double>(radians), static_cast<double>(TwoPi)));
    while (radians >= Pi)
        radians -= TwoPi;
    while (radians < -Pi)
        radians += TwoPi;
    return radians;
}

float AngleDifference(float a, float b)
{
    return WrapAngle(a - b);
}

} // namespace Vorn
