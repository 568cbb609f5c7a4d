// The fixed-point core of Tesselator::Process.
#pragma once

#include "FixedPoint.h"

#include <vector>

namespace Tesselator
{

enum class EarClipResult
{
    Done,     // triangles holds every ear, three points each
    TooSmall, // fewer than three points or an area of at most 4/4096
    NoEar,    // a full pass over the remaining points found no ear
};

// Clips ears off a closed contour of either orientation; triangles is emptied
// unless the result is Done.
EarClipResult ClipEars(const std::vector<FixedPoint>& contour, std::vector<FixedPoint>* triangles);

} // namespace Tesselator
