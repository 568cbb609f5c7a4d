/*
 * Files each numbered segment under the grid cells its bounding box covers and lists the live
 * segments near a given one. Removal leaves entries in the cells: a number's live flag and
 * generation decide whether an entry still counts, so searches skip stale ones. Each search takes
 * a new stamp, so a segment met in several cells is listed once.
 */
#include "SegmentGrid.h"

#include <algorithm>

namespace Tesselator
{

namespace
{

// A segment over more cells than this waits in the list every search reads; a search
// over more cells reads every segment.
constexpr int64_t MaxCells = 64;

uint64_t CellKey(int64_t x, int64_t y)
{
    // Without the narrowing cast, a negative y would sign-extend over x's half; cell (-1, -1)
    // packs to 32 one bits in each half.
    return (uint64_t(uint32_t(x)) << 32) | uint32_t(y);
}

} // namespace

SegmentGrid::SegmentGrid(int cellShift) : m_CellShift(cellShift) {}

SegmentGrid::CellBox SegmentGrid::CellsOf(const FixedPoint& a, const FixedPoint& b, int64_t grow) const
{
    // The shift floors, so negative coordinates fall in the cell below as well.
    return {(std::min(a.x, b.x) >> m_CellShift) - grow, (std::min(a.y, b.y) >> m_CellShift) - grow,
            (std::max(a.x, b.x) >> m_CellShift) + grow, (std::max(a.y, b.y) >> m_CellShift) + grow};
}

void SegmentGrid::Insert(int segment, const FixedPoint& a, const FixedPoint& b)
{
    const size_t count = static_cast<size_t>(segment) + 1;
    if (m_Generation.size() < count)
    {
        m_Generation.resize(count, 0);
        m_Live.resize(count, false);
        m_SeenStamp.resize(count, 0);
    }
    // The new generation makes entries left by an earlier segment of this number stale; setting
    // the live flag alone would revive them.
    const Entry entry{segment, ++m_Generation[segment]};
    m_Live[segment] = true;
    m_Count = std::max(m_Count, segment + 1);
    const CellBox box = CellsOf(a, b, 0);
    // Both corners are inclusive, hence the + 1: 8 by 8 cells still go into the grid, 5 by 13 do
    // not.
    if ((box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1) > MaxCells)
    {
        m_Large.push_back(entry);
        return;
    }
    for (int64_t x = box.x0; x <= box.x1; ++x)
    {
        for (int64_t y = box.y0; y <= box.y1; ++y)
        {
            std::vector<Entry>& cell = m_Cells[CellKey(x, y)];
            // Stale entries go when their cell is next written: cells stay as long as their live segments.
            cell.erase(
                std::remove_if(cell.begin(), cell.end(), [this](const Entry& e) { return !IsLive(e); }),
                cell.end());
            cell.push_back(entry);
        }
    }
}

void SegmentGrid::RemoveFrom(int first)
{
    // The flags must be cleared before m_Large is swept, since IsLive reads them.
    for (int segment = first; segment < m_Count; ++segment)
        m_Live[segment] = false;
    m_Count = std::min(m_Count, first);
    m_Large.erase(
        std::remove_if(m_Large.begin(), m_Large.end(), [this](const Entry& e) { return !IsLive(e); }),
        m_Large.end());
}

bool SegmentGrid::IsLive(const Entry& entry) const
{
    return m_Live[entry.segment] && m_Generation[entry.segment] == entry.generation;
}

void SegmentGrid::Take(const Entry& entry, std::vector<int>* segments)
{
    if (!IsLive(entry) || m_SeenStamp[entry.segment] == m_Stamp)
        return;
    m_SeenStamp[entry.segment] = m_Stamp;
    segments->push_back(entry.segment);
}

void SegmentGrid::FindNear(const FixedPoint& a, const FixedPoint& b, std::vector<int>* segments)
{
    segments->clear();
    // Stamp 0 means never taken, so when the counter wraps the old stamps are wiped and counting
    // restarts at 1.
    if (++m_Stamp == 0)
    {
        std::fill(m_SeenStamp.begin(), m_SeenStamp.end(), 0);
        m_Stamp = 1;
    }
    const CellBox box = CellsOf(a, b, 1);
    if ((box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1) > MaxCells)
    {
        for (int segment = 0; segment < m_Count; ++segment)
        {
            if (m_Live[segment])
                segments->push_back(segment);
        }
        return;
    }
    for (const Entry& entry : m_Large)
        Take(entry, segments);
    for (int64_t x = box.x0; x <= box.x1; ++x)
    {
        for (int64_t y = box.y0; y <= box.y1; ++y)
        {
            // A lookup with find adds no empty cells to the map.
            const auto cell = m_Cells.find(CellKey(x, y));
            if (cell == m_Cells.end())
                continue;
            for (const Entry& entry : cell->second)
                Take(entry, segments);
        }
    }
}

} // namespace Tesselator
