// The fixed-point core of Tesselator::UpdateSimpleContours and of the contour builder.
#pragma once

#include "FixedPoint.h"

#include <vector>

namespace Tesselator
{

// Where the closing segment of a contour crosses one of its segments.
struct Crossing
{
    FixedPoint point;
    int segment;
};

// Where segment p0 → p1 meets segment q0 → q1; false when they are parallel or
// miss each other.
bool FindCrossing(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& q0, const FixedPoint& q1,
                  FixedPoint* crossing);

// Moves the loops between the crossings, which are in ascending segment order,
// into loops and cuts the contour back to its first crossing.
void CutLoops(std::vector<FixedPoint>* contour, const std::vector<Crossing>& crossings,
              std::vector<std::vector<FixedPoint>>* loops);

// Cuts off the loops that the segment from the contour's last point to
// newPoint would close: each loop is appended to loops, and the contour is cut
// back to its first crossing. A contour of fewer than three points is left as
// it is.
void SplitOffLoops(std::vector<FixedPoint>* contour, const FixedPoint& newPoint,
                   std::vector<std::vector<FixedPoint>>* loops);

} // namespace Tesselator
