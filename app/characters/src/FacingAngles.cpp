/*
 * Computes headings and bases from vectors, and springs an angle toward a target. The spring
 * measures the wrapped difference, so it takes the short way round, and it caps the speed before
 * moving. The result is wrapped again before it is stored.
 */
#include "Vorn/FacingAngles.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

// Zero points along +z and a quarter turn along +x: (1, 0, 0) gives pi/2.
float HeadingAngle(const Math::Vec3& v)
{
    return std::atan2(v.x, v.z);
}

// The axes are orthonormal only for a unit up at right angles to z; an up along z leaves no side
// axis.
Math::Mat4 MatrixFromUp(const Math::Vec3& up, const Math::Vec3& position)
{
    const Math::Vec3 forward(0.0f, 0.0f, 1.0f);
    Math::Mat4 frame;
    frame.SetVector(0, up.Cross(forward).Normalized());
    frame.SetVector(1, up);
    frame.SetVector(2, forward);
    frame.SetPosition(position);
    return frame;
}

void WrapAngleInPlace(float& angle)
{
    angle = WrapAngle(angle);
}

void SpringToAngle(float& angle, float target, float& speed, float& acceleration, float dt, float ks,
                   float kd, float maxSpeed)
{
    const float a = WrapAngle(target - angle) * ks - speed * kd;
    acceleration = a;
    const float v = (speed + a * dt) * 0.9999f;
    const float sign = v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
    speed = sign * std::min(std::fabs(v), maxSpeed);
    const float step = speed * dt;
    // The test is on the unwrapped values: a target across the wrap is never overshot here.
    if ((target > angle && angle + step > target) || (target < angle && angle + step < target))
    {
        angle = target;
        speed = 0.0f;
    }
    else
        angle += step;
    WrapAngleInPlace(angle);
}

} // namespace Vorn
