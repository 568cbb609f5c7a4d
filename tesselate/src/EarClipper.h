// The fixed-point core of Tesselator::Process.
#pragma once

#include "FixedPoint.h"

#include <cstdint>
#include <vector>

namespace Tesselator
{

enum class EarClipResult
{
    Done,     // triangles holds every ear, three points each
    TooSmall, // fewer than three points or an area of at most 4/4096
    NoEar,    // a full pass over the remaining points found no ear
};

// Whether q lies inside or on counter-clockwise triangle abc by the rounded fixed-point
// edge values, the test that makes a remaining point block an ear.
inline bool IsInTriangle(const FixedPoint& a, const FixedPoint& b, const FixedPoint& c, const FixedPoint& q)
{
    const int64_t acrossBC =
        FixMul(int64_t(c.x) - b.x, int64_t(q.y) - b.y) - FixMul(int64_t(c.y) - b.y, int64_t(q.x) - b.x);
    const int64_t acrossCA =
        FixMul(int64_t(a.x) - c.x, int64_t(q.y) - c.y) - FixMul(int64_t(a.y) - c.y, int64_t(q.x) - c.x);
    const int64_t acrossAB =
        FixMul(int64_t(b.x) - a.x, int64_t(q.y) - a.y) - FixMul(int64_t(q.x) - a.x, int64_t(b.y) - a.y);
    return acrossBC >= 0 && acrossCA >= 0 && acrossAB >= 0;
}

// Clips ears off a closed contour of either orientation; triangles is emptied
// unless the result is Done.
EarClipResult ClipEars(const std::vector<FixedPoint>& contour, std::vector<FixedPoint>* triangles);

} // namespace Tesselator
