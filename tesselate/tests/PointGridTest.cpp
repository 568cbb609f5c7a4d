#include "EarClipper.h"
#include "PointGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace Tesselator
{
namespace
{

// Every point of a square of side Side fixed units, one fixed unit apart: the points
// nearest each moved edge are there to be found.
constexpr int Side = 400;

class PointGridTest : public ::testing::Test
{
protected:
    PointGridTest() : m_Grid(Lattice()) {}

    static std::vector<FixedPoint> Lattice()
    {
        std::vector<FixedPoint> points;
        for (int y = 0; y < Side; ++y)
        {
            for (int x = 0; x < Side; ++x)
                points.push_back(FixedPoint{x, y, 0});
        }
        return points;
    }

    static FixedPoint PointOf(int index) { return FixedPoint{index % Side, index / Side, 0}; }

    // The points of the cells FindCells gives, marked by index; false when it gave none.
    bool Covered(const FixedPoint& a, const FixedPoint& b, const FixedPoint& c,
                 std::vector<bool>* covered) const
    {
        std::vector<int> cells;
        covered->assign(Side * Side, false);
        if (!m_Grid.FindCells(a, b, c, INT_MAX, &cells))
            return false;
        for (const int cell : cells)
        {
            for (const int* k = m_Grid.CellBegin(cell); k != m_Grid.CellEnd(cell); ++k)
                (*covered)[*k] = true;
        }
        return true;
    }

    // Every lattice point that the inside test accepts lies in a cell given; returns how
    // many points those cells hold, to show how much the grid leaves out.
    int ExpectEveryInsidePointCovered(const FixedPoint& a, const FixedPoint& b, const FixedPoint& c) const
    {
        std::vector<bool> covered;
        EXPECT_TRUE(Covered(a, b, c, &covered));
        int coveredCount = 0;
        int missed = 0;
        for (int index = 0; index < Side * Side; ++index)
        {
            coveredCount += covered[index];
            missed += !covered[index] && IsInTriangle(a, b, c, PointOf(index));
        }
        EXPECT_EQ(missed, 0) << "triangle (" << a.x << ", " << a.y << ") (" << b.x << ", " << b.y << ") ("
                             << c.x << ", " << c.y << ")";
        return coveredCount;
    }

    PointGrid m_Grid;
};

TEST_F(PointGridTest, RandomTrianglesMissNoPointThatTestsInside)
{
    std::mt19937 random(35);
    std::uniform_int_distribution<int> coordinate(40, Side - 40);
    std::uniform_int_distribution<int> nudge(-3, 3);
    for (int i = 0; i < 150; ++i)
    {
        const FixedPoint a{coordinate(random), coordinate(random), 0};
        const FixedPoint b{coordinate(random), coordinate(random), 0};
        // Every other one nearly flat: c close to the line through a and b, on either side.
        FixedPoint c{coordinate(random), coordinate(random), 0};
        if (i % 2)
        {
            c = FixedPoint{(a.x + b.x) / 2 + nudge(random), (a.y + b.y) / 2 + nudge(random), 0};
        }
        ExpectEveryInsidePointCovered(a, b, c);
        ExpectEveryInsidePointCovered(a, c, b);
    }
}

TEST_F(PointGridTest, DegenerateTrianglesAreBoundedByTheContour)
{
    const struct
    {
        const char* name;
        FixedPoint a, b, c;
        bool leavesPointsOut;
    } cases[] = {
        {"small triangle", {100, 100, 0}, {300, 120, 0}, {180, 260, 0}, true},
        {"slightly clockwise after rounding", {100, 100, 0}, {300, 101, 0}, {200, 100, 0}, true},
        {"flat: a strip along the line", {100, 100, 0}, {200, 200, 0}, {300, 300, 0}, true},
        {"flat, turning back", {100, 100, 0}, {300, 100, 0}, {200, 100, 0}, true},
        {"zero-length edge", {150, 150, 0}, {150, 150, 0}, {250, 180, 0}, true},
        // No edge bounds anything: every point of the contour's box.
        {"one point three times", {200, 200, 0}, {200, 200, 0}, {200, 200, 0}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int covered = ExpectEveryInsidePointCovered(c.a, c.b, c.c);
        if (c.leavesPointsOut)
        {
            EXPECT_LT(covered, Side * Side / 2);
        }
        else
        {
            EXPECT_EQ(covered, Side * Side);
        }
    }
}

TEST_F(PointGridTest, TooManyCellsGivesNone)
{
    std::vector<int> cells = {7};
    EXPECT_FALSE(m_Grid.FindCells({0, 0, 0}, {Side - 1, 0, 0}, {0, Side - 1, 0}, 10, &cells));
    EXPECT_TRUE(cells.empty());
    EXPECT_TRUE(m_Grid.FindCells({10, 10, 0}, {20, 10, 0}, {10, 20, 0}, INT_MAX, &cells));
    EXPECT_FALSE(cells.empty());
}

TEST_F(PointGridTest, RemovedPointsLeaveTheirBuckets)
{
    const FixedPoint a{100, 100, 0};
    const FixedPoint b{140, 100, 0};
    const FixedPoint c{100, 140, 0};
    const int removed[] = {120 * Side + 110, 100 * Side + 100, 0, Side * Side - 1};
    for (const int index : removed)
        m_Grid.Remove(index);
    std::vector<bool> covered;
    ASSERT_TRUE(Covered(a, b, c, &covered));
    for (const int index : removed)
        EXPECT_FALSE(covered[index]) << index;
    EXPECT_TRUE(covered[120 * Side + 111]);
    EXPECT_TRUE(covered[100 * Side + 101]);
}

} // namespace
} // namespace Tesselator
