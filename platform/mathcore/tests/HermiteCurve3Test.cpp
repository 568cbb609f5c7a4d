/*
 * Builds piecewise cubic Hermite curves from points and handle pairs, then checks positions, arc
 * lengths, nearest points and bounds against shapes with known answers. Polyline gives straight
 * runs whose values can be worked out by hand, and QuarterCircle gives real curvature with a known
 * length. The parameter t runs from 0 to 1 over the whole curve and each segment gets an equal
 * share of it, whatever its length. Lengths are available only after an initialisation that
 * measures them or a call to ComputeSegmentLength.
 */
#include "MathTestHelpers.h"

#include "Math/HermiteCurve3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Math;
using MathTest::Near;
using MathTest::Pi;

namespace
{

// Handles as an editor builds them: for point i, towards the previous point and towards
// the next one.
struct Nodes
{
    // Add keeps these two in step: point i owns handles[2 * i] towards the previous point and
    // handles[2 * i + 1] towards the next.
    std::vector<Vec3> points;
    std::vector<Vec3> handles;

    void Add(const Vec3& point, const Vec3& towardsPrevious, const Vec3& towardsNext)
    {
        points.push_back(point);
        handles.push_back(towardsPrevious);
        handles.push_back(towardsNext);
    }

    HermiteCurve3 Curve(SplineInit init = SI_LengthInit) const
    {
        HermiteCurve3 curve;
        // Set takes the number of segments, one less than the number of points, so three points
        // make two segments and read six handles.
        curve.Set(static_cast<int>(points.size()) - 1, points.data(), handles.data(), init);
        return curve;
    }
};

// Handles pointing straight at the neighbours make every segment a straight line run at
// constant speed.
Nodes Polyline(const std::vector<Vec3>& points)
{
    Nodes nodes;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // An end point has no neighbour on one side and gets a zero handle there. The curve does
        // not follow that handle, so the shape is unaffected.
        const Vec3 previous = i > 0 ? points[i - 1] - points[i] : Vec3::Zero;
        const Vec3 next = i + 1 < points.size() ? points[i + 1] - points[i] : Vec3::Zero;
        nodes.Add(points[i], previous, next);
    }
    return nodes;
}

// A quarter circle of radius 10 from (10, 0) to (0, 10) in two segments; a handle of
// 4·tan(θ/4)·r (three times the Bézier offset) makes each cubic hug its arc of θ.
Nodes QuarterCircle()
{
    const float r = 10.0f;
    const float step = Pi / 4;
    // For a step of π/4 and radius 10 this is 40·tan(π/16), about 7.96. The handle is the
    // derivative over one segment, so it is close to the arc length of 7.85.
    const float handle = 4.0f * std::tan(step / 4) * r;
    Nodes nodes;
    for (int i = 0; i <= 2; ++i)
    {
        const float a = step * static_cast<float>(i);
        const Vec3 point(r * std::cos(a), r * std::sin(a), 0);
        const Vec3 forward(-std::sin(a) * handle, std::cos(a) * handle, 0);
        // The incoming handle points backwards along the curve, so it is the negated tangent.
        // Equal and opposite handles keep the direction and speed continuous where the two
        // segments meet.
        nodes.Add(point, -forward, forward);
    }
    return nodes;
}

Vec3 PositionAt(const HermiteCurve3& curve, float t)
{
    Vec3 p;
    curve.GetPosition(t, p);
    return p;
}

} // namespace

TEST(HermiteCurve3, StraightHandlesGiveAPolyline)
{
    const HermiteCurve3 curve = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}).Curve();
    ASSERT_EQ(2, curve.GetSegmentCount());
    EXPECT_TRUE(Near(Vec3(0, 0, 0), PositionAt(curve, 0.0f)));
    EXPECT_TRUE(Near(Vec3(5, 0, 0), PositionAt(curve, 0.25f)));
    EXPECT_TRUE(Near(Vec3(10, 0, 0), PositionAt(curve, 0.5f)));
    EXPECT_TRUE(Near(Vec3(10, 5, 0), PositionAt(curve, 0.75f), 1e-4f));
    EXPECT_TRUE(Near(Vec3(10, 10, 0), PositionAt(curve, 1.0f)));
    EXPECT_TRUE(Near(Vec3(10, 10, 0), PositionAt(curve, 7.0f))); // clamped
    Vec3 tangent;
    curve.GetTangent(0.25f, tangent);
    EXPECT_TRUE(Near(Vec3(20, 0, 0), tangent, 1e-4f)); // dP/dt: 10 units over half of t
    EXPECT_NEAR(20.0f, curve.GetLength(), 1e-3f);
    EXPECT_NEAR(0.0f, curve.GetNodeArcLength(0), 1e-6f);
    EXPECT_NEAR(10.0f, curve.GetNodeArcLength(1), 1e-3f);
    EXPECT_NEAR(20.0f, curve.GetNodeArcLength(2), 1e-3f);
    // At t = 0.75 the curve has finished the first segment (10 units) and half of the second (5
    // units), hence 15. GetT goes the other way and clamps lengths outside the curve to t = 0 or
    // 1.
    EXPECT_NEAR(15.0f, curve.ArcLength(0.75f, 0.001f), 1e-3f);
    EXPECT_NEAR(0.75f, curve.GetT(15.0f, 20, 0.001f), 1e-4f);
    EXPECT_NEAR(1.0f, curve.GetT(500.0f, 20, 0.001f), 1e-6f);
    EXPECT_NEAR(0.0f, curve.GetT(-3.0f, 20, 0.001f), 1e-6f);
}

TEST(HermiteCurve3, ArcLengthOfACurvedSpline)
{
    const HermiteCurve3 curve = QuarterCircle().Curve();
    EXPECT_NEAR(Pi * 5.0f, curve.GetLength(), 0.01f);
    // GetT inverts ArcLength within the tolerance asked for, with either caller's settings.
    for (const float fraction : {0.0f, 0.1f, 0.37f, 0.5f, 0.8f, 0.999f})
    {
        const float s = fraction * curve.GetLength();
        // The round trip measures with a finer tolerance than GetT was given, and allows twice
        // GetT's tolerance: 0.002 for 0.001 here and 0.008 for 0.004 below.
        EXPECT_NEAR(s, curve.ArcLength(curve.GetT(s, 20, 0.001f), 0.0001f), 0.002f) << fraction;
        EXPECT_NEAR(s, curve.ArcLength(curve.GetT(s, 5, 0.004f), 0.0001f), 0.008f) << fraction;
    }
}

TEST(HermiteCurve3, ClosedSplineRepeatsItsFirstNode)
{
    // Closing is done by the data alone: the fifth point repeats the first, which gives four
    // segments, and corner i sits at t = i / 4.
    const std::vector<Vec3> square = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
    const HermiteCurve3 curve = Polyline(square).Curve();
    ASSERT_EQ(4, curve.GetSegmentCount());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(square[i], PositionAt(curve, static_cast<float>(i) / 4.0f), 1e-5f)) << i;
    EXPECT_TRUE(Near(square[0], PositionAt(curve, 1.0f)));
    EXPECT_NEAR(16.0f, curve.GetLength(), 1e-3f);
}

TEST(HermiteCurve3, ClosestPoint)
{
    const HermiteCurve3 curve = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}).Curve();
    Vec3 point;
    float t = -1.0f;
    // The result is the distance, while the nearest point and its t come back through the
    // references. The last argument is the t where the search starts.
    EXPECT_NEAR(3.0f, curve.ClosestPoint(Vec3(5, 3, 0), point, t, 0.01f, 0.0f), 0.01f);
    EXPECT_TRUE(Near(Vec3(5, 0, 0), point, 0.01f));
    EXPECT_NEAR(0.25f, t, 0.001f);
    // Searching from the second segment on finds the nearest point there.
    EXPECT_NEAR(5.0f, curve.ClosestPoint(Vec3(5, 3, 0), point, t, 0.01f, 0.5f), 0.01f);
    // The second segment runs up the line x = 10, so from (5, 3) its nearest point is (10, 3), 5
    // away, although the first segment passes at a distance of 3.
    EXPECT_TRUE(Near(Vec3(10, 3, 0), point, 0.01f));
    // Beyond the end: the end point.
    EXPECT_NEAR(5.0f, curve.ClosestPoint(Vec3(10, 15, 0), point, t, 0.1f, 0.0f), 0.1f);
    EXPECT_NEAR(1.0f, t, 0.01f);

    const HermiteCurve3 circle = QuarterCircle().Curve();
    // (5, 5) lies 5·√2, about 7.07, from the centre, so the arc of radius 10 is about 2.93 away,
    // at its middle.
    EXPECT_NEAR(10.0f - 5.0f * std::sqrt(2.0f), circle.ClosestPoint(Vec3(5, 5, 0), point, t, 0.001f, 0.0f),
                0.01f);
    EXPECT_NEAR(0.5f, t, 0.01f);
}

TEST(HermiteCurve3, BoundingBoxHoldsTheBulges)
{
    const HermiteCurve3 circle = QuarterCircle().Curve();
    const AABB box = circle.GetBoundingBox();
    EXPECT_TRUE(Near(Vec3(0, 0, 0), box.min, 0.01f));
    EXPECT_TRUE(Near(Vec3(10, 10, 0), box.max, 0.01f));
    // An S-bend whose middle swings out past both end points.
    Nodes bend;
    // The second point's back handle (0, 20, 0) means an arriving tangent of (0, -20, 0). Height
    // is then 20·s·(1 - s), which peaks at 5 for s = 0.5 while both end points stay at 0, so a box
    // around the points alone would be too small.
    bend.Add(Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 20, 0));
    bend.Add(Vec3(10, 0, 0), Vec3(0, 20, 0), Vec3(0, 0, 0));
    const AABB bendBox = bend.Curve().GetBoundingBox();
    float top = 0.0f;
    for (int i = 0; i <= 1000; ++i)
        top = std::max(top, PositionAt(bend.Curve(), static_cast<float>(i) / 1000.0f).y);
    EXPECT_GT(top, 1.0f);
    EXPECT_NEAR(top, bendBox.max.y, 1e-3f);
    EXPECT_NEAR(0.0f, bendBox.min.y, 1e-6f);
}

TEST(HermiteCurve3, EmptyCurve)
{
    HermiteCurve3 curve = Polyline({{0, 0, 0}, {1, 0, 0}}).Curve();
    curve.Clear();
    EXPECT_EQ(0, curve.GetSegmentCount());
    EXPECT_EQ(0.0f, curve.GetLength());
    EXPECT_TRUE(curve.GetBoundingBox().IsEmpty());
    // The sevens show that a search on an empty curve returns -1 without writing to its outputs.
    Vec3 point(7, 7, 7);
    float t = 7.0f;
    EXPECT_EQ(-1.0f, curve.ClosestPoint(Vec3::Zero, point, t, 0.1f, 0.0f));
    EXPECT_EQ(Vec3(7, 7, 7), point);
    EXPECT_EQ(7.0f, t);
    EXPECT_EQ(0.0f, curve.GetT(1.0f, 5, 0.004f));

    const Vec3 points[2] = {{0, 0, 0}, {1, 0, 0}};
    const Vec3 handles[4];
    // Zero segments or a null point array must leave the curve empty.
    curve.Set(0, points, handles, SI_FullInit);
    EXPECT_EQ(0, curve.GetSegmentCount());
    curve.Set(1, nullptr, handles, SI_FullInit);
    EXPECT_EQ(0, curve.GetSegmentCount());
}

TEST(HermiteCurve3, NoInitMeasuresOnRequest)
{
    HermiteCurve3 curve = Polyline({{0, 0, 0}, {3, 4, 0}}).Curve(SI_NoInit);
    // Without initialisation the length reads 0 until it is computed, even though the segment is
    // already there.
    EXPECT_EQ(0.0f, curve.GetLength());
    curve.ComputeSegmentLength();
    EXPECT_NEAR(5.0f, curve.GetLength(), 1e-4f);
}

TEST(HermiteCurve3, KeepsThePointsAndHandlesItWasBuiltFrom)
{
    Nodes nodes;
    nodes.Add({0, 0, 0}, {-1, 0, 0}, {2, 1, 0});
    nodes.Add({5, 0, 0}, {-3, 1, 0}, {4, -2, 0});
    HermiteCurve3 curve = nodes.Curve();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(nodes.points[i], curve.GetPoint(i)) << i;
        EXPECT_EQ(nodes.handles[2 * i], curve.GetInHandle(i)) << i;
        EXPECT_EQ(nodes.handles[2 * i + 1], curve.GetOutHandle(i)) << i;
    }
    // The handles the curve does not follow (the first point's back, the last one's forward) are kept too.
    EXPECT_EQ(Vec3(-1, 0, 0), curve.GetInHandle(0));
    EXPECT_EQ(Vec3(4, -2, 0), curve.GetOutHandle(1));
    // Indices outside the curve, here one past the end and -1, give a zero vector.
    EXPECT_EQ(Vec3::Zero, curve.GetPoint(2));
    EXPECT_EQ(Vec3::Zero, curve.GetOutHandle(-1));

    curve.Clear();
    EXPECT_EQ(Vec3::Zero, curve.GetPoint(0));
}
