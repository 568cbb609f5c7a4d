// Buckets of the points a contour still has while its ears are clipped, in a grid of
// square cells over the contour's box. The ear search asks it for the cells that can
// hold a point blocking a candidate, and drops each clipped point from its bucket.
#pragma once

#include "FixedPoint.h"

#include <cstdint>
#include <vector>

namespace Tesselator
{

class PointGrid
{
public:
    // Every point of contour starts in its bucket; the grid keeps no reference to it.
    explicit PointGrid(const std::vector<FixedPoint>& contour);

    // index must still be in its bucket.
    void Remove(int index);

    // The cells holding every point that could pass the fixed-point inside test of
    // triangle abc: a computed edge value is two rounded products, less than 1 from the
    // exact one, so such a point lies less than 4096 / |edge| fixed units beyond each
    // edge. The region so bounded is cut to the contour's box, which also bounds the
    // strip of a flat candidate. False, with cells left empty, when it meets more than
    // maxCells cells (a candidate reaching across much of the contour): a scan of every
    // point is then the cheaper way to decide.
    bool FindCells(const FixedPoint& a, const FixedPoint& b, const FixedPoint& c, int maxCells,
                   std::vector<int>* cells) const;

    // The point indices of cell, in no particular order; valid until the next Remove.
    const int* CellBegin(int cell) const { return m_Entries.data() + m_CellStart[cell]; }
    const int* CellEnd(int cell) const { return CellBegin(cell) + m_CellCount[cell]; }

private:
    struct Corner
    {
        double x;
        double y;
    };

    // A convex region: the contour's box cut by up to three half-planes.
    struct Region
    {
        Corner corners[7];
        int count;
    };

    // Keeps the part of region where edge p → q can still give a point a computed value
    // of 0 or more.
    static void KeepNearInside(const FixedPoint& p, const FixedPoint& q, Region* region);
    int CellOf(const FixedPoint& point) const;
    void AddRowSpan(int row, const Region& region, std::vector<int>* cells) const;

    int64_t m_MinX = 0;
    int64_t m_MinY = 0;
    int64_t m_MaxX = 0;
    int64_t m_MaxY = 0;
    int64_t m_CellSize = 1;
    int m_Columns = 1;
    int m_Rows = 1;
    std::vector<int> m_CellOfPoint;
    std::vector<int> m_CellStart; // first entry of each cell's bucket
    std::vector<int> m_CellCount; // points left in each cell's bucket
    std::vector<int> m_Entries;   // point indices, bucket after bucket
    std::vector<int> m_EntryOfPoint;
};

} // namespace Tesselator
