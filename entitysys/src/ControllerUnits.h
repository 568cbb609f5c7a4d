// The units the controllers share: steps arrive in milliseconds, rates are given per 1/60 s frame and
// angles in degrees.
#pragma once

#include "Math/Constants.h"

namespace Entities
{

// Milliseconds of the 1/60 s reference frame.
constexpr float ReferenceFrameMs = 16.666666f;
constexpr float DegreesToRadians = Math::Pi / 180.0f;

// The number of reference frames in a step of dt milliseconds.
inline float FramesIn(float dt)
{
    return dt / ReferenceFrameMs;
}

} // namespace Entities
