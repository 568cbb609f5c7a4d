// The collision outline of spline ground: straight segments sampled four to a curve segment along the
// bent spline, in the spline's local space. A closed spline gives one loop along its top line; an open
// one a band of a top line, a bottom line one thickness below the curve and two end caps. Each segment
// comes with the normal its static body orients it by (the left-hand normal of the stored segment
// agrees with it).
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/TVector.h"

namespace Vorn
{

class Spline;

struct SplineCollisionSegment
{
    Math::Vec2 First;
    Math::Vec2 Second;
    Math::Vec3 Normal;
};

// Appends the outline's segments in the order they are handed to the static body. The top line is bent
// at one thickness above the curve when symmetrical, on the curve itself otherwise. The spline's curve
// must be built and have a segment and a length (CanBuildAlongSpline).
void BuildSplineCollisionSegments(const Spline& spline, bool symmetrical, bool reverseOrientation,
                                  System::TVector<SplineCollisionSegment>& out);

} // namespace Vorn
