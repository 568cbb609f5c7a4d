#include "Vorn/Spline.h"
#include "Vorn/SplinePieceCollision.h"
#include "support/SplineShapes.h"

#include <gtest/gtest.h>

namespace Vorn
{
namespace
{

void ExpectPoint(const Math::Vec2& actual, float x, float y, const char* what)
{
    EXPECT_NEAR(actual.x, x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, y, 1e-4f) << what;
}

void ExpectNormal(const Math::Vec3& actual, float x, float y, const char* what)
{
    EXPECT_NEAR(actual.x, x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, y, 1e-4f) << what;
    EXPECT_EQ(actual.z, 0.0f) << what;
}

// An open spline of two nodes from (0, 0) to (20, 0), thickness 2: samples at x = 0, 5, 10, 15, 20.
// The handed-over order is the start cap, then a top and a bottom segment per later sample, and the end
// cap after the last pair.
TEST(SplinePieceCollisionTest, AnOpenSplineIsABandOfFourTopFourBottomSegmentsAndTwoCaps)
{
    const struct
    {
        bool Symmetrical;
        bool Reverse;
        float TopY;
        float BottomY;
        float TopNormalY; // the step's left normal (0, 5) or its negation
        float BottomNormalY;
        float StartCapX; // the caps' normals (x, 0)
        float EndCapX;
    } cases[] = {
        {false, false, 0.0f, -2.0f, -5.0f, 5.0f, -2.0f, 2.0f},
        {true, false, 2.0f, -2.0f, -5.0f, 5.0f, -4.0f, 4.0f},
        // Reversed, every offset changes side and the signs follow the flag's new value.
        {false, true, 0.0f, 2.0f, 5.0f, -5.0f, -2.0f, 2.0f},
        {true, true, -2.0f, 2.0f, 5.0f, -5.0f, -4.0f, 4.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "symmetrical " << c.Symmetrical << ", reverse " << c.Reverse);
        Spline spline;
        PieceTest::ShapeSpline(spline, {{0, 0, 0}, {20, 0, 0}}, false);
        spline.Reversed = c.Reverse;
        System::TVector<SplineCollisionSegment> segments;
        BuildSplineCollisionSegments(spline, c.Symmetrical, c.Reverse, segments);
        ASSERT_EQ(segments.size(), 10u);

        ExpectPoint(segments[0].First, 0, c.BottomY, "start cap runs bottom to top");
        ExpectPoint(segments[0].Second, 0, c.TopY, "start cap");
        ExpectNormal(segments[0].Normal, c.StartCapX, 0, "start cap");
        for (int k = 0; k < 4; ++k)
        {
            const SplineCollisionSegment& top = segments[1 + 2 * k];
            const SplineCollisionSegment& bottom = segments[2 + 2 * k];
            ExpectPoint(top.First, 5.0f * k, c.TopY, "top");
            ExpectPoint(top.Second, 5.0f * (k + 1), c.TopY, "top");
            ExpectNormal(top.Normal, 0, c.TopNormalY, "top");
            ExpectPoint(bottom.First, 5.0f * k, c.BottomY, "bottom");
            ExpectPoint(bottom.Second, 5.0f * (k + 1), c.BottomY, "bottom");
            ExpectNormal(bottom.Normal, 0, c.BottomNormalY, "bottom, from the top step");
        }
        ExpectPoint(segments[9].First, 20, c.BottomY, "end cap");
        ExpectPoint(segments[9].Second, 20, c.TopY, "end cap");
        ExpectNormal(segments[9].Normal, c.EndCapX, 0, "end cap");
    }
}

TEST(SplinePieceCollisionTest, MoreNodesSampleFourTimesASegment)
{
    Spline spline;
    PieceTest::ShapeSpline(spline, {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}}, false);
    System::TVector<SplineCollisionSegment> segments;
    BuildSplineCollisionSegments(spline, false, false, segments);
    EXPECT_EQ(segments.size(), 8u + 8u + 2u);
}

// A closed spline of three nodes: twelve top segments in one loop, the last ending on the first point,
// and never a bottom segment or a cap.
TEST(SplinePieceCollisionTest, AClosedSplineIsOneLoopOfTwelveSegmentsWithoutCaps)
{
    for (const bool symmetrical : {false, true})
    {
        for (const bool reverse : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "symmetrical " << symmetrical << ", reverse " << reverse);
            Spline spline;
            PieceTest::ShapeSpline(spline, PieceTest::CirclePoints(3, 10.0f), true);
            spline.Reversed = reverse;
            System::TVector<SplineCollisionSegment> segments;
            BuildSplineCollisionSegments(spline, symmetrical, reverse, segments);
            ASSERT_EQ(segments.size(), 12u);
            for (size_t k = 0; k < segments.size(); ++k)
            {
                const SplineCollisionSegment& segment = segments[k];
                const SplineCollisionSegment& next = segments[(k + 1) % segments.size()];
                EXPECT_EQ(segment.Second.x, next.First.x) << k;
                EXPECT_EQ(segment.Second.y, next.First.y) << k;
                // The step's left normal when the flag differs from closed, else its negation.
                const float dx = segment.Second.x - segment.First.x;
                const float dy = segment.Second.y - segment.First.y;
                const float sign = reverse ? -1.0f : 1.0f;
                EXPECT_NEAR(segment.Normal.x, sign * -dy, 1e-4f) << k;
                EXPECT_NEAR(segment.Normal.y, sign * dx, 1e-4f) << k;
            }
        }
    }
}

} // namespace
} // namespace Vorn
