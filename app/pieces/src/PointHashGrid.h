// Point numbers in a hash grid of square cells, for the searches of a static body's outline for
// the first point near another: a search reads the point's cell and the eight round it, so it
// finds every point less than a cell away.
#pragma once

#include "Math/Vec2.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Vorn
{

class PointHashGrid
{
public:
    // Cells a little wider than the distance searched for, so that rounding never hides a point.
    explicit PointHashGrid(float searchDistance);

    // Enters the point under the next index: 0, 1, 2, ... in the order of entry.
    int Add(const Math::Vec2& point);

    // The smallest index near point for which near(index) holds, or -1: the indices in the cells round
    // it, or every index when point has no cell.
    template <typename Near> int FindFirst(const Math::Vec2& point, const Near& near) const
    {
        int64_t x = 0;
        int64_t y = 0;
        if (!CellOf(point, &x, &y))
        {
            for (int index = 0; index < m_Count; ++index)
            {
                if (near(index))
                    return index;
            }
            return -1;
        }
        int found = -1;
        const auto take = [&found, &near](int index)
        {
            if ((found < 0 || index < found) && near(index))
                found = index;
        };
        for (const int index : m_Unplaced)
            take(index);
        for (int64_t dx = -1; dx <= 1; ++dx)
        {
            for (int64_t dy = -1; dy <= 1; ++dy)
            {
                const auto cell = m_Cells.find(Key(x + dx, y + dy));
                if (cell == m_Cells.end())
                    continue;
                for (const int index : cell->second)
                    take(index);
            }
        }
        return found;
    }

private:
    // False for a point too far out (or not finite) for a cell number.
    bool CellOf(const Math::Vec2& point, int64_t* x, int64_t* y) const;
    static uint64_t Key(int64_t x, int64_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }

    double m_CellSize;
    int m_Count = 0;
    std::unordered_map<uint64_t, std::vector<int>> m_Cells;
    std::vector<int> m_Unplaced; // points without a cell, read by every search
};

} // namespace Vorn
