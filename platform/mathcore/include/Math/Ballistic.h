#pragma once

// Launch aiming under a constant downward acceleration: bending a launch velocity (keeping its speed or its
// direction) so that a body thrown with it passes through a point. Gravity is the downward acceleration
// (positive pulls towards -y); offsets are from the launch point to the target, in the level plane.

#include "Math/Vec2.h"

namespace Math
{
namespace Ballistic
{

// The two launch velocities of speed |velocity| that pass through `offset`: `first` the flatter, `second`
// the steeper. False (the outputs untouched) when the speed is 0.0001 or less or the point is out of reach.
// A zero offset gives the velocity twice; zero gravity the straight line to the point twice.
bool AdjustDirection(const Vec2& velocity, float gravity, const Vec2& offset, Vec2& first, Vec2& second);

// How far a solution lies from the launch velocity: |velocity - solution| over |solution| (at least 0.001).
float GetVelocityDistFactor(const Vec2& velocity, const Vec2& solution);

// The launch velocity along the direction of `velocity` whose flight passes through `offset`, and its
// flight time in seconds. False (the outputs untouched) when that direction cannot reach the point.
bool AdjustLength(const Vec2& velocity, float gravity, const Vec2& offset, Vec2& result, float& time);

} // namespace Ballistic
} // namespace Math
