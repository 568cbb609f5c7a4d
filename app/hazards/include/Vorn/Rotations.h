// Rotation helpers shared by the launchers and carriers: Euler angles to a quaternion, the shorter-arc
// slerp, a rotation matrix's quaternion, and a rigid transform blended between two others. Each fills
// its out argument and returns it; none keeps state.
#pragma once

#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Quat.h"
#include "Math/Vec3.h"

namespace Vorn
{

// Shoemake's quaternion of Euler angles, with the order code of Math::Mat4::FromEuler, whose rotation
// it is: order 0 and (0, 0, a) give (0, 0, sin(a/2), cos(a/2)).
Math::Quat& EulerToQuat(Math::Quat& out, const Math::Vec3& angles, unsigned order);
// t = 0 gives a, t = 1 gives b (or -b when they lie in opposite hemispheres).
Math::Quat& SlerpQuat(Math::Quat& out, float t, const Math::Quat& a, const Math::Quat& b);
// The quaternion of a rotation matrix.
Math::Quat& MatToQuat(Math::Quat& out, const Math::Mat3& m);
// Position lerped, rotation slerped from from's to to's (their 3x3 parts must be rotations).
Math::Mat4& InterpolateTransform(Math::Mat4& out, const Math::Mat4& from, const Math::Mat4& to, float t);

} // namespace Vorn
