#include "PointGrid.h"

#include <algorithm>
#include <cmath>

namespace Tesselator
{

namespace
{

// Cells per point: a thin fan ear along a dense outline then meets few points.
constexpr int64_t CellsPerPoint = 1;

// An exact edge value of -4096 or less (in fixed units squared) never rounds to 0 or more.
constexpr double EdgeReach = double(FixedOne);

// Room for the rounding of the double arithmetic below, in fixed units. Its error is
// relative to the coordinates, under 2^31, and so far below this.
constexpr double Slack = 1.0;

int ClampToRange(double value, int count)
{
    if (!(value >= 0.0))
        return 0;
    if (value >= double(count - 1))
        return count - 1;
    return static_cast<int>(value);
}

} // namespace

PointGrid::PointGrid(const std::vector<FixedPoint>& contour)
{
    const int n = static_cast<int>(contour.size());
    m_MinX = m_MaxX = contour[0].x;
    m_MinY = m_MaxY = contour[0].y;
    for (const FixedPoint& p : contour)
    {
        m_MinX = std::min<int64_t>(m_MinX, p.x);
        m_MinY = std::min<int64_t>(m_MinY, p.y);
        m_MaxX = std::max<int64_t>(m_MaxX, p.x);
        m_MaxY = std::max<int64_t>(m_MaxY, p.y);
    }
    const int64_t width = m_MaxX - m_MinX;
    const int64_t height = m_MaxY - m_MinY;

    // Square cells, about CellsPerPoint × n of them, and never more than that many along one side.
    const int64_t targetCells = CellsPerPoint * n;
    const double areaSide = std::ceil(std::sqrt(double(width) * double(height) / double(targetCells)));
    m_CellSize =
        std::max<int64_t>({1, static_cast<int64_t>(areaSide), (width + targetCells - 1) / targetCells,
                           (height + targetCells - 1) / targetCells});
    m_Columns = static_cast<int>(width / m_CellSize) + 1;
    m_Rows = static_cast<int>(height / m_CellSize) + 1;

    // Counting sort of the points into their buckets.
    const int cellCount = m_Columns * m_Rows;
    m_CellOfPoint.resize(n);
    m_CellCount.assign(cellCount, 0);
    for (int i = 0; i < n; ++i)
    {
        m_CellOfPoint[i] = CellOf(contour[i]);
        ++m_CellCount[m_CellOfPoint[i]];
    }
    m_CellStart.resize(cellCount);
    int start = 0;
    for (int cell = 0; cell < cellCount; ++cell)
    {
        m_CellStart[cell] = start;
        start += m_CellCount[cell];
    }
    m_Entries.resize(n);
    m_EntryOfPoint.resize(n);
    std::vector<int> filled(cellCount, 0);
    for (int i = 0; i < n; ++i)
    {
        const int cell = m_CellOfPoint[i];
        const int entry = m_CellStart[cell] + filled[cell]++;
        m_Entries[entry] = i;
        m_EntryOfPoint[i] = entry;
    }
}

void PointGrid::Remove(int index)
{
    const int cell = m_CellOfPoint[index];
    const int last = m_CellStart[cell] + --m_CellCount[cell];
    const int entry = m_EntryOfPoint[index];
    const int moved = m_Entries[last];
    m_Entries[entry] = moved;
    m_EntryOfPoint[moved] = entry;
}

bool PointGrid::FindCells(const FixedPoint& a, const FixedPoint& b, const FixedPoint& c, int maxCells,
                          std::vector<int>* cells) const
{
    cells->clear();
    // Every point lies in the box; cutting it keeps the region bounded whatever the
    // candidate's shape: flat, nearly flat, slightly clockwise after rounding.
    const double left = double(m_MinX) - Slack;
    const double right = double(m_MaxX) + Slack;
    const double bottom = double(m_MinY) - Slack;
    const double top = double(m_MaxY) + Slack;
    Region region = {{{left, bottom}, {right, bottom}, {right, top}, {left, top}}, 4};
    KeepNearInside(b, c, &region);
    KeepNearInside(c, a, &region);
    KeepNearInside(a, b, &region);
    if (region.count == 0)
        return true;

    double lowest = region.corners[0].y;
    double highest = lowest;
    for (int i = 1; i < region.count; ++i)
    {
        lowest = std::min(lowest, region.corners[i].y);
        highest = std::max(highest, region.corners[i].y);
    }
    const double cellSize = double(m_CellSize);
    const int firstRow = ClampToRange((lowest - Slack - double(m_MinY)) / cellSize, m_Rows);
    const int lastRow = ClampToRange((highest + Slack - double(m_MinY)) / cellSize, m_Rows);
    for (int row = firstRow; row <= lastRow; ++row)
    {
        AddRowSpan(row, region, cells);
        if (static_cast<int>(cells->size()) > maxCells)
        {
            cells->clear();
            return false;
        }
    }
    return true;
}

// Keeps the part of the region where the exact value of edge p → q, moved out by its
// reach, is not negative: within 4096 / |edge| + Slack fixed units of its inner side.
void PointGrid::KeepNearInside(const FixedPoint& p, const FixedPoint& q, Region* region)
{
    const double ex = double(int64_t(q.x) - p.x);
    const double ey = double(int64_t(q.y) - p.y);
    if (ex == 0.0 && ey == 0.0)
        return; // the computed value of a zero-length edge is always 0: no bound
    const double reach = EdgeReach + Slack * std::sqrt(ex * ex + ey * ey);
    auto value = [&](const Corner& corner) { return ex * (corner.y - p.y) - ey * (corner.x - p.x) + reach; };

    Region kept;
    kept.count = 0;
    for (int i = 0; i < region->count; ++i)
    {
        const Corner& from = region->corners[i];
        const Corner& to = region->corners[i + 1 == region->count ? 0 : i + 1];
        const double fromValue = value(from);
        const double toValue = value(to);
        if (fromValue >= 0.0)
            kept.corners[kept.count++] = from;
        if ((fromValue >= 0.0) != (toValue >= 0.0))
        {
            const double t = fromValue / (fromValue - toValue);
            kept.corners[kept.count++] = {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
        }
    }
    *region = kept;
}

int PointGrid::CellOf(const FixedPoint& point) const
{
    const int column = static_cast<int>((point.x - m_MinX) / m_CellSize);
    const int row = static_cast<int>((point.y - m_MinY) / m_CellSize);
    return row * m_Columns + column;
}

// The cells of row that the region meets: its x extent inside the row's band is reached
// at a corner inside the band or where a side of the region crosses a side of the band.
void PointGrid::AddRowSpan(int row, const Region& region, std::vector<int>* cells) const
{
    const double cellSize = double(m_CellSize);
    const double bandBottom = double(m_MinY) + double(row) * cellSize - Slack;
    const double bandTop = bandBottom + cellSize + 2.0 * Slack;
    double spanMin = INFINITY;
    double spanMax = -INFINITY;
    for (int i = 0; i < region.count; ++i)
    {
        const Corner& from = region.corners[i];
        const Corner& to = region.corners[i + 1 == region.count ? 0 : i + 1];
        if (from.y >= bandBottom && from.y <= bandTop)
        {
            spanMin = std::min(spanMin, from.x);
            spanMax = std::max(spanMax, from.x);
        }
        for (const double side : {bandBottom, bandTop})
        {
            if ((from.y < side) != (to.y < side) && from.y != side && to.y != side)
            {
                const double crossing = from.x + (side - from.y) * (to.x - from.x) / (to.y - from.y);
                spanMin = std::min(spanMin, crossing);
                spanMax = std::max(spanMax, crossing);
            }
        }
    }
    if (spanMin > spanMax)
        return;
    const int firstColumn = ClampToRange((spanMin - Slack - double(m_MinX)) / cellSize, m_Columns);
    const int lastColumn = ClampToRange((spanMax + Slack - double(m_MinX)) / cellSize, m_Columns);
    for (int column = firstColumn; column <= lastColumn; ++column)
        cells->push_back(row * m_Columns + column);
}

} // namespace Tesselator
