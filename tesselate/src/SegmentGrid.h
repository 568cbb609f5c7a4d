// Buckets of the segments of a contour being drawn, in a hash grid of square cells, so
// that the segment a new point closes is tested only against the segments near it. The
// grid holds segment numbers and their boxes' cells, never the points themselves.
#pragma once

#include "FixedPoint.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Tesselator
{

class SegmentGrid
{
public:
    // Cells of 2^cellShift fixed units on a side.
    explicit SegmentGrid(int cellShift);

    // Enters segment a → b under its number; a number entered again replaces the
    // earlier segment of that number.
    void Insert(int segment, const FixedPoint& a, const FixedPoint& b);
    // Drops every segment numbered from first on.
    void RemoveFrom(int first);

    // The live segments in the cells that the box of a → b, grown by one cell on
    // each side, meets, each once and in no particular order.
    void FindNear(const FixedPoint& a, const FixedPoint& b, std::vector<int>* segments);

private:
    struct Entry
    {
        int segment;
        uint32_t generation;
    };
    struct CellBox
    {
        int64_t x0, y0, x1, y1;
    };

    CellBox CellsOf(const FixedPoint& a, const FixedPoint& b, int64_t grow) const;
    bool IsLive(const Entry& entry) const;
    void Take(const Entry& entry, std::vector<int>* segments);

    int m_CellShift;
    std::unordered_map<uint64_t, std::vector<Entry>> m_Cells;
    std::vector<Entry> m_Large;         // segments over too many cells, met by every search
    std::vector<uint32_t> m_Generation; // per number; an entry of another generation is stale
    std::vector<bool> m_Live;
    int m_Count = 0;                   // every number from here on is dropped
    std::vector<uint32_t> m_SeenStamp; // per number, the search that last took it
    uint32_t m_Stamp = 0;
};

} // namespace Tesselator
