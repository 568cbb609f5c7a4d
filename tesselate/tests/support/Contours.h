// Contours that the tessellator's tests and benchmark share.
#pragma once

#include "Math/Vec3.h"
#include "System/TVector.h"

namespace TesselateTest
{

// Closed wavy ground, clockwise: a sine-shaped top of pointCount - 2 points
// 600 units wide over a flat bottom. Its ear walk ends in long thin fans from the two
// bottom corners. pointCount is at least 4.
System::TVector<Math::Vec3> WavyGround(int pointCount);

} // namespace TesselateTest
