/*
 * Checks Process, which cuts a contour into a flat list of triangles, three points apiece, or
 * returns false and leaves the list empty. Small helpers build contours in the plane z = 0 and
 * reverse them, so both windings can be fed from one definition. The tables compare the triangle
 * count and, where given, the first triangle, which shows the order in which ears are tried. A
 * contour of n points without repeats gives n - 2 triangles.
 */
#include "Tesselator/Tesselator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using Contour = System::TVector<Math::Vec3>;

Contour MakeContour(std::initializer_list<Math::Vec2> points)
{
    Contour contour;
    for (const Math::Vec2& p : points)
        contour.push_back(Math::Vec3(p, 0.0f));
    return contour;
}

// Works on its own copy, so the caller's contour keeps its order.
Contour Reversed(Contour contour)
{
    std::reverse(contour.begin(), contour.end());
    return contour;
}

// Counter-clockwise from the origin; Reversed makes the clockwise one.
Contour Square(float side)
{
    return MakeContour({{0, 0}, {side, 0}, {side, side}, {0, side}});
}

// Takes fewer than three points when the list is short: the count check before it does not stop
// the test, so this must not read past the end.
Contour FirstTriangle(const Contour& triangles)
{
    return Contour(triangles.begin(), triangles.begin() + std::min<size_t>(3, triangles.size()));
}

struct ProcessCase
{
    const char* name;
    Contour contour;
    size_t triangleCount;
    // Left empty when the case checks only the count.
    Contour firstTriangle;
};

// (P5, P0, P1) is the first ear tried; P3 lies exactly on its edge P1 -> P5 unless lifted.
Contour NotchedContour(float notchY)
{
    // The first ear lies at y <= 0, so a notch at 0.25 is outside it, while a notch at 0 sits at
    // (1, 0) on its top edge.
    return MakeContour({{1, -1}, {2, 0}, {2, 2}, {1, notchY}, {0, 2}, {0, 0}});
}

TEST(ProcessTest, EarCases)
{
    // With the first ear blocked by the notch, the walk moves on one corner and takes (P0, P1,
    // P2). The flat ear has no area yet still counts as one of the three triangles. Side 0.04
    // gives an area of about 0.0016, and the 0.03 of the refused contours about 0.0009, so the
    // threshold lies between them.
    const ProcessCase cases[] = {
        {"first ear tried is (P[n-1], P[0], P[1])", Square(1), 2, MakeContour({{0, 1}, {0, 0}, {1, 0}})},
        {"clockwise walks the reversed order", Reversed(Square(1)), 2, MakeContour({{0, 1}, {0, 0}, {1, 0}})},
        {"point off the edge leaves the ear", NotchedContour(0.25f), 4,
         MakeContour({{0, 0}, {1, -1}, {2, 0}})},
        {"point on an edge blocks the ear", NotchedContour(0.0f), 4, MakeContour({{1, -1}, {2, 0}, {2, 2}})},
        {"collinear points form a flat ear", MakeContour({{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}), 3,
         MakeContour({{0, 0}, {1, 0}, {2, 0}})},
        {"negative coordinates", MakeContour({{-3, -2}, {-1, -2}, {-1, -1}}), 1,
         MakeContour({{-1, -1}, {-3, -2}, {-1, -2}})},
        {"side 0.04 is above the area threshold", Square(0.04f), 2, Contour()},
    };
    for (const ProcessCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Contour triangles;
        ASSERT_TRUE(Tesselator::Process(c.contour, triangles));
        EXPECT_EQ(triangles.size(), 3 * c.triangleCount);
        if (!c.firstTriangle.empty())
        {
            EXPECT_EQ(FirstTriangle(triangles), c.firstTriangle);
        }
    }
}

TEST(ProcessTest, ClockwiseGivesTheTrianglesOfTheReversedContour)
{
    // An L of six points, hence four triangles.
    const Contour counterClockwise = MakeContour({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});
    const Contour clockwise = Reversed(counterClockwise);
    Contour fromClockwise;
    Contour fromCounterClockwise;
    ASSERT_TRUE(Tesselator::Process(clockwise, fromClockwise));
    ASSERT_TRUE(Tesselator::Process(Reversed(clockwise), fromCounterClockwise));
    EXPECT_EQ(fromClockwise, fromCounterClockwise);
    EXPECT_EQ(fromClockwise.size(), 3u * 4u);
}

TEST(ProcessTest, CarriesZAndRoundsToTheFixedGrid)
{
    Contour contour = MakeContour({{0, 0}, {1, 0}, {0, 1}});
    contour[1].z = 2.5f;
    contour[2].x = 0.0001f; // below 1/4096: truncated to 0
    Contour triangles;
    ASSERT_TRUE(Tesselator::Process(contour, triangles));
    // The first ear again starts at the last point: P2, P0, P1. The z of 2.5 stays with P1.
    const Contour expected = {Math::Vec3(0, 1, 0), Math::Vec3(0, 0, 0), Math::Vec3(1, 0, 2.5f)};
    EXPECT_EQ(triangles, expected);
}

// Every failure empties the output, whatever it held before.
TEST(ProcessTest, RefusedContours)
{
    const struct
    {
        const char* name;
        Contour contour;
    } cases[] = {
        {"no points", Contour()},
        {"two points", MakeContour({{0, 0}, {1, 1}})},
        {"side 0.03 is at most the area threshold", Square(0.03f)},
        {"flat contour", MakeContour({{0, 0}, {1, 0}, {2, 0}})},
        {"square walked twice: every candidate holds a copy of its corners",
         []
         {
             // The copies lie four places apart, so no two neighbours are equal; contrast the
             // neighbouring repeats in the last test, which can be dropped.
             Contour twice = Square(1);
             const Contour once = Square(1);
             twice.insert(twice.end(), once.begin(), once.end());
             // The next contour has a signed area of 5.5, well above the threshold, so its refusal
             // does not come from the area. Further down, 300000 lies beyond the 262144 at which
             // conversion to fixed point already fails.
             return twice;
         }()},
        {"self-crossing contour", MakeContour({{0, 0}, {4, 0}, {4, 4}, {2, -1}, {1, 3}})},
        {"coordinate out of range", MakeContour({{0, 0}, {300000, 0}, {0, 1}})},
        {"NaN coordinate", MakeContour({{0, 0}, {1, 0}, {std::nanf(""), 1}})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts with points in it, so that an empty result shows the call cleared it.
        Contour triangles = Square(5);
        EXPECT_FALSE(Tesselator::Process(c.contour, triangles));
        EXPECT_TRUE(triangles.empty());
    }
}

// Every corner of this triangle repeated: each candidate holds a copy of a corner, so no ear passes until
// the repeats go. Rounding leaves such repeats where UpdateSimpleContours cuts dense outlines.
TEST(ProcessTest, AContourWithoutAnEarIsWalkedAgainWithoutItsRepeatedPoints)
{
    // The distinct points are (3, 1), (2, 1) and (0, 3), clockwise as listed, so the loop covers
    // both windings.
    const Contour repeated = MakeContour({{3, 1}, {3, 1}, {2, 1}, {0, 3}, {0, 3}, {0, 3}});
    for (const Contour& contour : {repeated, Reversed(repeated)})
    {
        Contour triangles;
        ASSERT_TRUE(Tesselator::Process(contour, triangles));
        ASSERT_EQ(triangles.size(), 3u);
        // The cross product is twice the signed area: 2 for this triangle of base 1 and height 2,
        // positive when counter-clockwise.
        float area = (triangles[1].x - triangles[0].x) * (triangles[2].y - triangles[0].y) -
                     (triangles[2].x - triangles[0].x) * (triangles[1].y - triangles[0].y);
        EXPECT_FLOAT_EQ(area, 2.0f) << "counter-clockwise, the whole triangle";
    }
}

} // namespace
