// Splines the spline piece's tests and benchmarks build from: nodes through given points with
// automatic tangents, the curve rebuilt.
#pragma once

#include "Math/Vec3.h"
#include "Vorn/Spline.h"

#include <vector>

namespace PieceTest
{

// Replaces the spline's nodes by nodes at the points (tangents STM_Auto), sets the flags, thickness and
// depth, and rebuilds the curve.
void ShapeSpline(Vorn::Spline& spline, const std::vector<Math::Vec3>& points, bool closed,
                 float thickness = 2.0f, float depth = 4.0f);

// `count` points round a circle of that radius about the origin, counter-clockwise from (radius, 0).
std::vector<Math::Vec3> CirclePoints(int count, float radius);

} // namespace PieceTest
