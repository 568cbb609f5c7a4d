// Angles in the plane, in radians.
#pragma once

namespace Vorn
{

// Into [-pi, pi); pi itself gives -pi. A non-finite angle comes back unchanged.
float WrapAngle(float radians);
// WrapAngle(a - b): the shorter turn from b to a.
float AngleDifference(float a, float b);

} // namespace Vorn
