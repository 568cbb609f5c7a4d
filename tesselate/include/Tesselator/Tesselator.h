// Triangulation of simple closed 2D contours, for the filled insides of spline ground,
// and the upkeep of a contour being drawn point by point so that it never crosses
// itself. All tests run in signed 20.12 fixed point, so that the same input gives the
// same triangles on every machine; only x and y take part, z is carried along.
// Coordinates must stay below 262144 in magnitude (finite); other input is refused.
#pragma once

#include "Math/Vec3.h"
#include "System/TVector.h"

namespace Tesselator
{

// Triangulates one closed contour of either orientation. triangles receives exactly the
// produced points, three per triangle, counter-clockwise or flat; it is emptied on failure:
// fewer than three points, an area of at most 4/4096, a coordinate out of range, or a
// contour in which no ear can be found (a self-crossing one). A contour with no ear is walked once
// more without its consecutive duplicate points (after rounding to the grid).
bool Process(const System::TVector<Math::Vec3>& contour, System::TVector<Math::Vec3>& triangles);

// Prepares contour for newPoint, which the caller then appends: every loop that the
// segment from the contour's last point to newPoint would close is moved into a new
// contour appended to contours, and contour is cut back to its first crossing. Every
// contour touched is rounded to the fixed-point grid. A contour of fewer than three
// points, or any coordinate out of range, leaves everything unchanged.
void UpdateSimpleContours(System::TVector<Math::Vec3>& contour, const Math::Vec3& newPoint,
                          System::TVector<System::TVector<Math::Vec3>>& contours);

} // namespace Tesselator
