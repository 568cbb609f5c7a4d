/*
 * Files each point's index under a square cell twice the search distance wide, or in m_Unplaced
 * when it has no usable cell number, so that FindFirst can read a few cells instead of every
 * point.
 */
#include "PointHashGrid.h"

#include <cmath>

namespace Vorn
{

PointHashGrid::PointHashGrid(float searchDistance) : m_CellSize(2.0 * double(searchDistance)) {}

bool PointHashGrid::CellOf(const Math::Vec2& point, int64_t* x, int64_t* y) const
{
    // Floor rather than truncation: with cells 2 wide, -0.5 falls in cell -1 and 0.5 in cell 0.
    const double cx = std::floor(double(point.x) / m_CellSize);
    const double cy = std::floor(double(point.y) / m_CellSize);
    // Cell numbers wrap in 32 bits, which only puts far cells together.
    if (!(std::fabs(cx) < 1e15 && std::fabs(cy) < 1e15))
        return false;
    *x = static_cast<int64_t>(cx);
    *y = static_cast<int64_t>(cy);
    return true;
}

int PointHashGrid::Add(const Math::Vec2& point)
{
    const int index = m_Count++;
    int64_t x = 0;
    int64_t y = 0;
    if (CellOf(point, &x, &y))
        m_Cells[Key(x, y)].push_back(index);
    else
        m_Unplaced.push_back(index);
    return index;
}

} // namespace Vorn
