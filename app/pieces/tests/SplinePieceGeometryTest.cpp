/*
 * Checks which splines CanBuildAlongSpline accepts, and that each refusal logs one line with the
 * piece's number and the thing that is not built. Each case shapes a fresh spline from points and
 * a closed flag.
 */
#include "TestSupport/LogCapture.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePieceGeometry.h"
#include "support/SplineShapes.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vorn
{
namespace
{

TEST(SplinePieceGeometryTest, OnlyASplineWithASegmentAndALengthIsBuiltAlong)
{
    const struct
    {
        const char* Name;
        std::vector<Math::Vec3> Points;
        bool Closed;
        bool Buildable;
    } cases[] = {
        {"open, one node", {{1, 2, 0}}, false, false},
        {"closed, no node", {}, true, false},
        {"open, no node", {}, false, false},
        {"two nodes at one place", {{3, 3, 0}, {3, 3, 0}}, false, false},
        {"closed, one node", {{3, 3, 0}}, true, false},
        {"open, two nodes", {{0, 0, 0}, {4, 0, 0}}, false, true},
        {"closed, three nodes", PieceTest::CirclePoints(3, 5.0f), true, true},
    };
    for (const auto& c : cases)
    {
        Spline spline;
        PieceTest::ShapeSpline(spline, c.Points, c.Closed);
        // Starts after the shaping, so the count covers the lines of the check alone.
        TestSupport::LogCapture log;
        EXPECT_EQ(CanBuildAlongSpline(&spline, 7, "border"), c.Buildable) << c.Name;
        EXPECT_EQ(log.Count("LEVEL DESIGN ERROR> Spline piece 7: "), c.Buildable ? 0 : 1) << c.Name;
        if (!c.Buildable)
        {
            // The caller's third argument ends the message, so a designer can read what is left
            // out.
            EXPECT_TRUE(log.Contains(", no border\n")) << log.Text();
        }
    }
    // A null spline is a valid argument: it is refused with a reason of its own.
    TestSupport::LogCapture log;
    EXPECT_FALSE(CanBuildAlongSpline(nullptr, 9, "collision lines"));
    EXPECT_EQ(log.Text(), "LEVEL DESIGN ERROR> Spline piece 9: it has no spline, no collision lines\n");
}

} // namespace
} // namespace Vorn
