#include "EarClipper.h"

#include <cstdint>

namespace Tesselator
{

namespace
{

// Twice the signed area, halved toward zero: positive for a counter-clockwise
// contour. The terms are summed modulo 2^64; the total itself always fits.
int64_t ContourArea(const std::vector<FixedPoint>& contour)
{
    uint64_t sum = 0;
    const FixedPoint* p = &contour.back();
    for (const FixedPoint& q : contour)
    {
        sum += static_cast<uint64_t>(FixMul(p->x, q.y) - FixMul(q.x, p->y));
        p = &q;
    }
    return static_cast<int64_t>(sum) / 2;
}

// Boundary points count as inside.
bool IsInTriangle(const FixedPoint& a, const FixedPoint& b, const FixedPoint& c, const FixedPoint& q)
{
    const int64_t acrossBC =
        FixMul(int64_t(c.x) - b.x, int64_t(q.y) - b.y) - FixMul(int64_t(c.y) - b.y, int64_t(q.x) - b.x);
    const int64_t acrossCA =
        FixMul(int64_t(a.x) - c.x, int64_t(q.y) - c.y) - FixMul(int64_t(a.y) - c.y, int64_t(q.x) - c.x);
    const int64_t acrossAB =
        FixMul(int64_t(b.x) - a.x, int64_t(q.y) - a.y) - FixMul(int64_t(q.x) - a.x, int64_t(b.y) - a.y);
    return acrossBC >= 0 && acrossCA >= 0 && acrossAB >= 0;
}

bool IsEar(const std::vector<FixedPoint>& points, const std::vector<int>& remaining, int count, int u, int v,
           int w)
{
    const FixedPoint& a = points[remaining[u]];
    const FixedPoint& b = points[remaining[v]];
    const FixedPoint& c = points[remaining[w]];
    // A zero cross product passes: collinear points leave as flat ears.
    if (FixMul(int64_t(b.x) - a.x, int64_t(c.y) - a.y) - FixMul(int64_t(c.x) - a.x, int64_t(b.y) - a.y) < 0)
        return false;
    for (int k = 0; k < count; ++k)
    {
        if (k == u || k == v || k == w)
            continue;
        if (IsInTriangle(a, b, c, points[remaining[k]]))
            return false;
    }
    return true;
}

} // namespace

EarClipResult ClipEars(const std::vector<FixedPoint>& contour, std::vector<FixedPoint>* triangles)
{
    triangles->clear();
    const int n = static_cast<int>(contour.size());
    if (n <= 2)
        return EarClipResult::TooSmall;
    const int64_t area = ContourArea(contour);
    if (area >= -4 && area <= 4)
        return EarClipResult::TooSmall;

    std::vector<int> remaining(n);
    for (int k = 0; k < n; ++k)
        remaining[k] = area > 0 ? k : n - 1 - k;

    triangles->reserve(3 * (n - 2));
    int count = n;
    int u = count - 1;
    // Nothing changes between failed candidates, so once every remaining point
    // has been tried in a row the walk would go round for ever.
    int failures = 0;
    while (count > 2)
    {
        if (u >= count)
            u = 0;
        int v = u + 1;
        if (v >= count)
            v = 0;
        int w = v + 1;
        if (w >= count)
            w = 0;
        if (IsEar(contour, remaining, count, u, v, w))
        {
            triangles->push_back(contour[remaining[u]]);
            triangles->push_back(contour[remaining[v]]);
            triangles->push_back(contour[remaining[w]]);
            remaining.erase(remaining.begin() + v);
            --count;
            failures = 0;
        }
        else if (++failures >= count)
        {
            triangles->clear();
            return EarClipResult::NoEar;
        }
        u = v;
    }
    return EarClipResult::Done;
}

} // namespace Tesselator
