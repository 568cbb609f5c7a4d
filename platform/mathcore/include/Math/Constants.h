#pragma once

namespace Math
{

// π and 2π in single precision, for every file that turns angles.
constexpr float Pi = 3.14159265358979f;
constexpr float TwoPi = 2.0f * Pi;

} // namespace Math
