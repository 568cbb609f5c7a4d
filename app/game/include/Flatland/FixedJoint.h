// The engine's fixed joint as the pieces that hold one reach it: the offset it keeps between its two
// bodies (the system's accessors of the patched engine) and its destruction, so that no piece outside the
// collision layer calls the engine itself.
#pragma once

#include "Math/Vec3.h"

#include <ode/ode.h>

namespace Flatland
{

// The first body's offset from the second, in the first body's frame, as the joint holds it.
Math::Vec3 GetFixedJointOffset(dJointID joint);
void SetFixedJointOffset(dJointID joint, const Math::Vec3& offset);
// Takes the joint out of the engine world; null does nothing.
void DestroyJoint(dJointID joint);

} // namespace Flatland
