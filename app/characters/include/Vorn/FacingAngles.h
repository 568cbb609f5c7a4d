// The angle helpers of animated pieces and creatures: headings about the vertical axis, the upright
// frame of a direction, the in-place wrap and the damped spring that turns a creature to face its way.
// Angles in radians.
#pragma once

#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "Vorn/Angles.h"

namespace Vorn
{

// The angle of v about the y axis, from its x and z components: atan2(x, z).
float HeadingAngle(const Math::Vec3& v);
// Rows normalize(up x forward), up and forward (the unit z axis), at the position.
Math::Mat4 MatrixFromUp(const Math::Vec3& up, const Math::Vec3& position);
// WrapAngle in place: into [-pi, pi), a non-finite angle left as it is. Its own name, since an overload of
// the value form on float& could not be called with a plain float.
void WrapAngleInPlace(float& angle);
// One step of a damped spring pulling angle toward target over dt seconds, with stiffness ks, damping
// kd and the speed kept within maxSpeed. A step that would pass the target lands on it with speed 0.
void SpringToAngle(float& angle, float target, float& speed, float& acceleration, float dt, float ks,
                   float kd, float maxSpeed);

} // namespace Vorn
