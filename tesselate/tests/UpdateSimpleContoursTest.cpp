/*
 * Checks UpdateSimpleContours, which cuts a contour where the segment from its last point to a new
 * point would cross it. The part before the first crossing stays in the contour, and the later
 * pieces are appended to the list in contour order. Neighbouring pieces share the crossing point.
 * The new point itself is not added. Contour and list are also rounded to the fixed grid, unless
 * the input is refused, in which case both stay as they were.
 */
#include "Tesselator/Tesselator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Contour = System::TVector<Math::Vec3>;
using ContourList = System::TVector<Contour>;

Contour FlatContour(std::initializer_list<Math::Vec2> points)
{
    Contour contour;
    for (const Math::Vec2& p : points)
        contour.push_back(Math::Vec3(p, 0.0f));
    return contour;
}

struct SplitCase
{
    const char* name;
    Contour contour;
    Math::Vec2 newPoint;
    // What the contour holds after the call; equal to the input, once rounded, when nothing
    // crosses.
    Contour expectedContour;
    // Pieces expected behind the contours the list already held.
    ContourList expectedNewContours;
};

// A comb: the segment from its last point (2, 1) crosses segments 0 and 2 depending
// on how far left the new point lies.
Contour Comb()
{
    return FlatContour({{0, 0}, {0, 2}, {1, 2}, {1, 0}, {2, 0}, {2, 1}});
}

TEST(UpdateSimpleContoursTest, SplitCases)
{
    // In the first case the segment runs along y = 1 from (2, 1) to (-1, 1) and meets x = 1 before
    // x = 0, yet the cut at (0, 1) comes first because segment 0 does. Stopping at x = 0.5 leaves
    // only the cut at (1, 1). In the case beyond the segment's end, the line reaches y = 0 at x =
    // -1/3, outside segment 0. The last segment has to be left out because it shares the last
    // point with the new one and touching counts as crossing.
    const SplitCase cases[] = {
        {"two crossings",
         Comb(),
         {-1, 1},
         FlatContour({{0, 0}, {0, 1}}),
         {FlatContour({{0, 1}, {0, 2}, {1, 2}, {1, 1}}), FlatContour({{1, 1}, {1, 0}, {2, 0}, {2, 1}})}},
        {"one crossing",
         Comb(),
         {0.5f, 1},
         FlatContour({{0, 0}, {0, 2}, {1, 2}, {1, 1}}),
         {FlatContour({{1, 1}, {1, 0}, {2, 0}, {2, 1}})}},
        {"no crossing", Comb(), {1.5f, 1}, Comb(), {}},
        {"crossing the line beyond the segment's end",
         FlatContour({{0, 0}, {1, 0}, {1, 1}}),
         {-1, -0.5f},
         FlatContour({{0, 0}, {1, 0}, {1, 1}}),
         {}},
        {"a new point on a segment counts",
         FlatContour({{0, 0}, {2, 0}, {2, 2}, {1, 2}}),
         {1, 0},
         FlatContour({{0, 0}, {1, 0}}),
         {FlatContour({{1, 0}, {2, 0}, {2, 2}, {1, 2}})}},
        {"parallel segments never cross",
         FlatContour({{0, 0}, {4, 0}, {4, 1}, {3, 0}}),
         {-1, 0},
         FlatContour({{0, 0}, {4, 0}, {4, 1}, {3, 0}}),
         {}},
        {"the segment ending at the last point is not tested",
         FlatContour({{0, 0}, {1, 0}, {1, 1}}),
         {0.5f, 2},
         FlatContour({{0, 0}, {1, 0}, {1, 1}}),
         {}},
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Far from every case and already on the grid, so it must come through unchanged and stay
        // first.
        const Contour earlier = FlatContour({{5, 5}, {6, 5}, {6, 6}});
        ContourList contours = {earlier};
        Contour contour = c.contour;
        Tesselator::UpdateSimpleContours(contour, Math::Vec3(c.newPoint, 0.0f), contours);
        EXPECT_EQ(contour, c.expectedContour);
        // Stops here on a wrong size, since the loop below indexes the list.
        ASSERT_EQ(contours.size(), 1 + c.expectedNewContours.size());
        EXPECT_EQ(contours[0], earlier);
        for (size_t i = 0; i < c.expectedNewContours.size(); ++i)
            EXPECT_EQ(contours[1 + i], c.expectedNewContours[i]) << "new contour " << i;
    }
}

TEST(UpdateSimpleContoursTest, CrossingPointHasZeroZAndPointsKeepTheirZ)
{
    Contour contour = Comb();
    for (Math::Vec3& p : contour)
        p.z = 3.0f;
    ContourList contours;
    // The new point's z of 7 must show up nowhere: the crossing at (1, 1) gets z 0, not a blend of
    // its neighbours.
    Tesselator::UpdateSimpleContours(contour, Math::Vec3(0.5f, 1, 7.0f), contours);
    ASSERT_EQ(contour.size(), 4u);
    EXPECT_EQ(contour[2].z, 3.0f);
    EXPECT_EQ(contour[3], Math::Vec3(1, 1, 0));
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].front(), Math::Vec3(1, 1, 0));
    EXPECT_EQ(contours[0].back(), Math::Vec3(2, 1, 3.0f));
}

TEST(UpdateSimpleContoursTest, RoundsTouchedContoursToTheFixedGrid)
{
    // Nothing crosses here, yet rounding still happens: 1.0001 * 4096 is 4096.4, which truncates
    // to 4096, or 1. The single point already in the list is rounded as well.
    Contour contour = FlatContour({{0, 0}, {1, 0}, {1.0001f, 1}});
    ContourList contours = {FlatContour({{0.00001f, 0}})};
    Tesselator::UpdateSimpleContours(contour, Math::Vec3(2, 2, 0), contours);
    EXPECT_EQ(contour, FlatContour({{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_EQ(contours[0], FlatContour({{0, 0}}));
}

TEST(UpdateSimpleContoursTest, LeavesEverythingUnchanged)
{
    // The 0.00001 in each contour would become 0 on the grid, so finding it intact proves that
    // rounding did not start before the refusal.
    const struct
    {
        const char* name;
        Contour contour;
        Math::Vec3 newPoint;
    } cases[] = {
        {"two points", FlatContour({{0.00001f, 0}, {1, 0}}), Math::Vec3(0, 1, 0)},
        {"new point out of range", FlatContour({{0.00001f, 0}, {1, 0}, {1, 1}}), Math::Vec3(-1e9f, 0.5f, 0)},
        {"contour point not finite", FlatContour({{0.00001f, 0}, {1, 0}, {std::nanf(""), 1}}),
         Math::Vec3(0, 1, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ContourList before = {FlatContour({{0.00001f, 0}})};
        ContourList contours = before;
        Contour contour = c.contour;
        Tesselator::UpdateSimpleContours(contour, c.newPoint, contours);
        EXPECT_EQ(contours, before);
        // Size and first point stand for the whole contour, because a NaN never equals itself and
        // would fail a full comparison.
        ASSERT_EQ(contour.size(), c.contour.size());
        EXPECT_EQ(contour[0], c.contour[0]);
    }
}

} // namespace
