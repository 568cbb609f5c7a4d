#include "EarClipper.h"

#include "PointGrid.h"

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

// The points not yet clipped, as a ring of point indices in walking order
// (counter-clockwise): unlinking one keeps the order of the others.
class Ring
{
public:
    Ring(int n, bool reversed) : m_Next(n)
    {
        for (int i = 0; i < n; ++i)
        {
            const int after = i + 1 == n ? 0 : i + 1;
            if (reversed)
                m_Next[after] = i;
            else
                m_Next[i] = after;
        }
    }

    int Next(int index) const { return m_Next[index]; }

    // Unlinks the point after index.
    void UnlinkNext(int index) { m_Next[index] = m_Next[m_Next[index]]; }

private:
    std::vector<int> m_Next;
};

class EarFinder
{
public:
    explicit EarFinder(const std::vector<FixedPoint>& points) : m_Points(points), m_Grid(points) {}

    // Whether the candidate u → v → w of ring, holding count points, is an ear.
    bool IsEar(const Ring& ring, int count, int u, int v, int w)
    {
        const FixedPoint& a = m_Points[u];
        const FixedPoint& b = m_Points[v];
        const FixedPoint& c = m_Points[w];
        // A zero cross product passes: collinear points leave as flat ears.
        if (FixMul(int64_t(b.x) - a.x, int64_t(c.y) - a.y) - FixMul(int64_t(c.x) - a.x, int64_t(b.y) - a.y) <
            0)
            return false;
        if (m_Grid.FindCells(a, b, c, count, &m_Cells))
        {
            for (const int cell : m_Cells)
            {
                for (const int* k = m_Grid.CellBegin(cell); k != m_Grid.CellEnd(cell); ++k)
                {
                    // By index, not position: a duplicate of a corner still blocks.
                    if (*k != u && *k != v && *k != w && IsInTriangle(a, b, c, m_Points[*k]))
                        return false;
                }
            }
            return true;
        }
        // Every other remaining point, from the one after w round to the one before u.
        for (int k = ring.Next(w); k != u; k = ring.Next(k))
        {
            if (IsInTriangle(a, b, c, m_Points[k]))
                return false;
        }
        return true;
    }

    void Clip(int index) { m_Grid.Remove(index); }

private:
    const std::vector<FixedPoint>& m_Points;
    PointGrid m_Grid;
    std::vector<int> m_Cells;
};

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

    const bool clockwise = area < 0;
    Ring ring(n, clockwise);
    EarFinder finder(contour);
    triangles->reserve(3 * (n - 2));
    int count = n;
    // The walk starts with the last point of the counter-clockwise order.
    int u = clockwise ? 0 : n - 1;
    // Nothing changes between failed candidates, so once every remaining point
    // has been tried in a row the walk would go round for ever.
    int failures = 0;
    while (count > 2)
    {
        const int v = ring.Next(u);
        const int w = ring.Next(v);
        if (finder.IsEar(ring, count, u, v, w))
        {
            triangles->push_back(contour[u]);
            triangles->push_back(contour[v]);
            triangles->push_back(contour[w]);
            ring.UnlinkNext(u);
            finder.Clip(v);
            --count;
            failures = 0;
            u = w;
        }
        else if (++failures >= count)
        {
            triangles->clear();
            return EarClipResult::NoEar;
        }
        else
        {
            u = v;
        }
    }
    return EarClipResult::Done;
}

} // namespace Tesselator
