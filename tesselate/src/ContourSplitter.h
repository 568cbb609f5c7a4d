// The fixed-point core of Tesselator::UpdateSimpleContours.
#pragma once

#include "FixedPoint.h"

#include <vector>

namespace Tesselator
{

// Cuts off the loops that the segment from the contour's last point to
// newPoint would close: each loop is appended to loops, and the contour is cut
// back to its first crossing. A contour of fewer than three points is left as
// it is.
void SplitOffLoops(std::vector<FixedPoint>* contour, const FixedPoint& newPoint,
                   std::vector<std::vector<FixedPoint>>* loops);

} // namespace Tesselator
