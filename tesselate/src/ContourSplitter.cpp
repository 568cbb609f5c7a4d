/*
 * Finds where the segment from a contour's last point to a new point meets the earlier segments,
 * and cuts the contour there. SplitOffLoops tests the segments in ascending order, and CutLoops
 * relies on that order to slice the points between neighbouring crossings into loops.
 * ContourBuilder gets its crossings through a grid instead but shares FindCrossing and CutLoops,
 * so a change to either affects both paths.
 */
#include "ContourSplitter.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace Tesselator
{

namespace
{

int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    return FixMul(ax, by) - FixMul(ay, bx);
}

} // namespace

bool FindCrossing(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& q0, const FixedPoint& q1,
                  FixedPoint* crossing)
{
    const int64_t rx = int64_t(p1.x) - p0.x;
    const int64_t ry = int64_t(p1.y) - p0.y;
    const int64_t sx = int64_t(q1.x) - q0.x;
    const int64_t sy = int64_t(q1.y) - q0.y;
    const int64_t rxs = FixMul(rx, sy);
    const int64_t rys = FixMul(ry, sx);
    // Rounded products also come out equal for very short or nearly parallel segments: differences
    // of 10 and 10 multiply to 0. These count as a miss, which keeps zero out of the divisions
    // below.
    if (rxs == rys)
        return false;
    const int64_t denominator = rxs - rys;
    const int64_t wx = int64_t(q0.x) - p0.x;
    const int64_t wy = int64_t(q0.y) - p0.y;
    const int64_t t = FixDiv(Cross(wx, wy, sx, sy), denominator);
    const int64_t u = FixDiv(Cross(wx, wy, rx, ry), denominator);
    // Unsigned, a negative parameter compares as huge: one test per bound.
    if (static_cast<uint64_t>(t) > uint64_t(FixedOne) || static_cast<uint64_t>(u) > uint64_t(FixedOne))
        return false;
    crossing->x = static_cast<int32_t>(p0.x + FixMul(t, rx));
    crossing->y = static_cast<int32_t>(p0.y + FixMul(t, ry));
    crossing->z = 0;
    return true;
}

void CutLoops(std::vector<FixedPoint>* contour, const std::vector<Crossing>& crossings,
              std::vector<std::vector<FixedPoint>>* loops)
{
    std::vector<FixedPoint>& points = *contour;
    const int n = static_cast<int>(points.size());
    const size_t last = crossings.size() - 1;
    for (size_t k = 0; k <= last; ++k)
    {
        // With crossings on segments 1 and 4, the first loop is crossing 1, points 2 to 4,
        // crossing 4; the second is crossing 4 and the points from 5 on.
        const int loopEnd = k < last ? crossings[k + 1].segment : n - 1;
        std::vector<FixedPoint> loop;
        loop.push_back(crossings[k].point);
        loop.insert(loop.end(), points.begin() + crossings[k].segment + 1, points.begin() + loopEnd + 1);
        if (k < last)
            loop.push_back(crossings[k + 1].point);
        loops->push_back(std::move(loop));
    }
    points.resize(crossings[0].segment + 1);
    points.push_back(crossings[0].point);
}

void SplitOffLoops(std::vector<FixedPoint>* contour, const FixedPoint& newPoint,
                   std::vector<std::vector<FixedPoint>>* loops)
{
    std::vector<FixedPoint>& points = *contour;
    const int n = static_cast<int>(points.size());
    if (n < 3)
        return;

    std::vector<Crossing> crossings;
    // The segment ending at the last point is left out, because it touches the new segment there
    // by construction.
    for (int i = 0; i + 2 < n; ++i)
    {
        Crossing crossing;
        crossing.segment = i;
        if (FindCrossing(points[i], points[i + 1], points[n - 1], newPoint, &crossing.point))
            crossings.push_back(crossing);
    }
    if (!crossings.empty())
        CutLoops(contour, crossings, loops);
}

} // namespace Tesselator
