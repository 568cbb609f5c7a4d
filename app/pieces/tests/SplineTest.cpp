/*
 * Checks the spline through its public calls, with small hand-worked shapes whose results can be
 * followed on paper. Tests fill the node list through AddNodes, adjust fields directly, then
 * either recompute handles or rebuild the curve before reading anything back. Two kinds of derived
 * state matter: handles, stored in each node as offsets from its position, and the curve, which
 * follows the nodes only after RebuildCurve. A change to nodes or to Closed therefore has to come
 * before the rebuild or the tangent call that is meant to see it.
 */
#include "Vorn/Spline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vorn
{
namespace
{

// Compares each axis on its own, so a failure shows which one is off. The failure is reported at
// the lines in here, not at the caller's, which is why the table-driven tests set a SCOPED_TRACE
// around their calls.
void ExpectNear(const Math::Vec3& actual, const Math::Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Nodes at the given points with handles along x; scales and torsion from the node's index.
void AddNodes(Spline& spline, std::initializer_list<Math::Vec3> positions, std::int32_t mode = STM_Free)
{
    for (const Math::Vec3& position : positions)
    {
        // The returned pointer is used only until the next append.
        SplineNode* node = spline.AppendNode();
        node->Position = position;
        node->OutHandle = Math::Vec3(2.0f, 0.0f, 0.0f);
        node->InHandle = Math::Vec3(-2.0f, 0.0f, 0.0f);
        // The mode is only stored here. Auto and aligned nodes keep these plain handles of length
        // 2 until ComputeNodeTangents or MoveNodePart works on them.
        node->TangentMode = mode;
    }
}

TEST(SplineTest, AnEmptySplineHasNoCurve)
{
    Spline spline;
    spline.RebuildCurve();
    EXPECT_TRUE(spline.IsEmpty());
    // The sevens are sentinels: with no curve, ClosestPoint must return -1 and leave both outputs
    // as the caller set them.
    Math::Vec3 point(7.0f, 7.0f, 7.0f);
    float t = 7.0f;
    EXPECT_EQ(spline.ClosestPoint(Math::Vec3(1, 2, 0), &point, &t), -1.0f);
    ExpectNear(point, Math::Vec3(7, 7, 7));
    EXPECT_EQ(t, 7.0f);
    EXPECT_EQ(spline.FindClosestNode(Math::Vec3()), -1);
    EXPECT_EQ(spline.GetScaleAt(0.5f), 1.0f);
}

TEST(SplineTest, SegmentsParametersAndInterpolation)
{
    // A parameter t covers the segments evenly. Open, t = 0.75 over 2 segments is 1.5, the middle
    // of segment 1, so the scale is halfway from 2 to 3. Closed, t = 5/6 over 3 segments is 2.5,
    // the middle of the closing segment, halfway from 3 back to 1, which gives 2.
    const struct
    {
        const char* name;
        bool closed;
        int segments;
        float t;
        float depthScale; // nodes carry 1, 2, 3
    } cases[] = {
        {"open: t = 0 lands in segment 0", false, 2, 0.0f, 1.0f},
        {"open: middle of segment 1", false, 2, 0.75f, 2.5f},
        {"open: the end", false, 2, 1.0f, 3.0f},
        {"closed: node 2 at 2/3", true, 3, 2.0f / 3.0f, 3.0f},
        {"closed: the closing segment runs back to node 0", true, 3, 5.0f / 6.0f, 2.0f},
        {"closed: the end is node 0 again", true, 3, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Spline spline;
        spline.Closed = c.closed;
        AddNodes(spline, {Math::Vec3(0, 0, 0), Math::Vec3(10, 0, 0), Math::Vec3(10, 10, 0)});
        // The scales have to be in place before the curve is rebuilt; the values 1, 2, 3 differ so
        // that a wrong segment or a swapped end shows up in the result.
        for (int i = 0; i < 3; ++i)
            spline.Nodes[i].DepthScale = float(i + 1);
        spline.RebuildCurve();
        EXPECT_EQ(spline.GetSegmentCount(), c.segments);
        EXPECT_EQ(spline.Curve.GetSegmentCount(), c.segments);
        // Three nodes make two segments when open and three when closed, so node 2 sits at 1 in
        // the first case and at 2/3 in the second.
        EXPECT_FLOAT_EQ(spline.GetNodeParam(2), 2.0f / float(c.segments));
        EXPECT_NEAR(spline.GetScaleAt(c.t), c.depthScale, 1e-3f);
    }
}

TEST(SplineTest, AClosedCurveReturnsToNodeZero)
{
    Spline spline;
    spline.Closed = true;
    AddNodes(spline, {Math::Vec3(0, 0, 0), Math::Vec3(10, 0, 0), Math::Vec3(10, 10, 0)});
    spline.RebuildCurve();
    Math::Vec3 end;
    // The end of a closed curve is node 0 at (0, 0, 0), not the last node at (10, 10, 0).
    spline.Curve.GetPosition(1.0f, end);
    ExpectNear(end, Math::Vec3(0, 0, 0));
}

TEST(SplineTest, AutoTangentsPointAtTheNeighboursAndMirrorAtOpenEnds)
{
    Spline spline;
    AddNodes(spline, {Math::Vec3(0, 0, 0), Math::Vec3(4, 0, 0), Math::Vec3(4, 3, 0)}, STM_Auto);
    for (int i = 0; i < 3; ++i)
        spline.ComputeNodeTangents(i);
    // An auto handle is the full offset to the neighbour: (4, 3, 0) - (4, 0, 0) = (0, 3, 0) going
    // out, and (0, 0, 0) - (4, 0, 0) = (-4, 0, 0) coming in.
    ExpectNear(spline.Nodes[1].OutHandle, Math::Vec3(0, 3, 0));
    ExpectNear(spline.Nodes[1].InHandle, Math::Vec3(-4, 0, 0));
    ExpectNear(spline.Nodes[0].OutHandle, Math::Vec3(4, 0, 0));
    // Node 0 has no predecessor while the spline is open, so its in handle is the out handle
    // negated. Node 2 does the same the other way round: its in side is (0, -3, 0), which gives
    // (0, 3, 0) going out.
    ExpectNear(spline.Nodes[0].InHandle, Math::Vec3(-4, 0, 0));
    ExpectNear(spline.Nodes[2].OutHandle, Math::Vec3(0, 3, 0));

    spline.Closed = true;
    // Once closed, node 2 is the predecessor of node 0, so the mirrored handle gives way to the
    // offset (4, 3, 0). The tangents are computed again because the handles are stored values.
    spline.ComputeNodeTangents(0);
    ExpectNear(spline.Nodes[0].InHandle, Math::Vec3(4, 3, 0));
}

// The common direction is the unit out handle minus the unit in handle. For the bent pair that is
// (0, 1) - (-1, 0) = (1, 1), and the lengths 2 and 3 are then laid along it, one forwards and one
// backwards. When both handles point the same way the difference is zero and has no direction, so
// the x axis stands in, with lengths 2 and 5 kept.
TEST(SplineTest, AlignedHandlesBecomeOppositeKeepingTheirLengths)
{
    const struct
    {
        const char* name;
        Math::Vec3 out, in, expectedOut, expectedIn;
    } cases[] = {
        {"bent handles", Math::Vec3(0, 2, 0), Math::Vec3(-3, 0, 0),
         Math::Vec3(std::sqrt(2.0f), std::sqrt(2.0f), 0),
         Math::Vec3(-3 / std::sqrt(2.0f), -3 / std::sqrt(2.0f), 0)},
        {"handles on top of each other align along x", Math::Vec3(0, 2, 0), Math::Vec3(0, 5, 0),
         Math::Vec3(2, 0, 0), Math::Vec3(-5, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Spline spline;
        AddNodes(spline, {Math::Vec3()}, STM_Aligned);
        // Replaces the handles AddNodes gave, after the mode is set and before the tangents are
        // computed.
        spline.Nodes[0].OutHandle = c.out;
        spline.Nodes[0].InHandle = c.in;
        spline.ComputeNodeTangents(0);
        ExpectNear(spline.Nodes[0].OutHandle, c.expectedOut);
        ExpectNear(spline.Nodes[0].InHandle, c.expectedIn);
    }
}

TEST(SplineTest, DraggedHandlesAreAtLeastOneLong)
{
    const struct
    {
        const char* name;
        Math::Vec3 point;
        std::int32_t mode;
        Math::Vec3 expectedOut, expectedIn;
    } cases[] = {
        {"onto its own node: the direction stays", Math::Vec3(0.05f, 0, 0), STM_Free, Math::Vec3(0, 1, 0),
         Math::Vec3(-2, 0, 0)},
        {"half a unit away: unit length towards the point", Math::Vec3(0.5f, 0, 0), STM_Free,
         Math::Vec3(1, 0, 0), Math::Vec3(-2, 0, 0)},
        {"far away, aligned: the other handle follows", Math::Vec3(0, -6, 0), STM_Aligned,
         Math::Vec3(0, -6, 0), Math::Vec3(0, 2, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Spline spline;
        AddNodes(spline, {Math::Vec3()}, c.mode);
        spline.Nodes[0].OutHandle = Math::Vec3(0, 4, 0);
        // In aligned mode the dragged handle wins outright, unlike in ComputeNodeTangents, where
        // both turn. Out becomes (0, -6, 0), and the in handle swings opposite while keeping its
        // length of 2.
        spline.MoveNodePart(0, SNOT_OutHandle, c.point);
        ExpectNear(spline.Nodes[0].OutHandle, c.expectedOut);
        ExpectNear(spline.Nodes[0].InHandle, c.expectedIn);
    }
}

TEST(SplineTest, MovingANodeRecomputesItsNeighbours)
{
    Spline spline;
    AddNodes(spline, {Math::Vec3(0, 0, 0), Math::Vec3(4, 0, 0), Math::Vec3(8, 0, 0)}, STM_Auto);
    // No tangent call follows: the move itself has to refresh node 1 and both neighbours. Node 0
    // now points out to (4, 4, 0), and node 2 points in by (4, 4, 0) - (8, 0, 0) = (-4, 4, 0).
    spline.MoveNodePart(1, SNOT_Position, Math::Vec3(4, 4, 0));
    ExpectNear(spline.Nodes[1].Position, Math::Vec3(4, 4, 0));
    ExpectNear(spline.Nodes[0].OutHandle, Math::Vec3(4, 4, 0));
    ExpectNear(spline.Nodes[2].InHandle, Math::Vec3(-4, 4, 0));
    ExpectNear(spline.Nodes[1].OutHandle, Math::Vec3(4, -4, 0));
}

TEST(SplineTest, PickingAndFindingNodes)
{
    Spline spline;
    // Nodes 0 and 2 share a position to make the tie.
    AddNodes(spline, {Math::Vec3(0, 0, 0), Math::Vec3(4, 0, 0), Math::Vec3(0, 0, 0)});
    EXPECT_EQ(spline.FindClosestNode(Math::Vec3(0.1f, 0, 0)), 0) << "a tie goes to the first";
    EXPECT_EQ(spline.FindClosestNode(Math::Vec3(3, 0, 0)), 1);

    float distance = -1.0f;
    // A null list puts no limit on the parts. The out handle of node 1 is at (4, 0, 0) + (2, 0, 0)
    // = (6, 0, 0), which is 0.5 from the point.
    EXPECT_EQ(spline.PickNodePart(1, Math::Vec3(6, 0.5f, 0), nullptr, 0, &distance), SNOT_OutHandle);
    EXPECT_FLOAT_EQ(distance, 0.5f);
    const SplineNodeObjectType positionOnly[] = {SNOT_Position};
    // The list wins over nearness: the point is right on the out handle, yet the position, 2 away,
    // is returned.
    EXPECT_EQ(spline.PickNodePart(1, Math::Vec3(6, 0, 0), positionOnly, 1), SNOT_Position);
    spline.Nodes[1].TangentMode = STM_Auto;
    EXPECT_EQ(spline.PickNodePart(1, Math::Vec3(6, 0, 0), nullptr, 0), SNOT_Position)
        << "auto handles are skipped";
    const SplineNodeObjectType handlesOnly[] = {SNOT_OutHandle, SNOT_InHandle};
    // Naming the handles explicitly does not bring them back on an auto node. With nothing to
    // pick, the distance output stays untouched.
    distance = -1.0f;
    EXPECT_EQ(spline.PickNodePart(1, Math::Vec3(6, 0, 0), handlesOnly, 2, &distance), SNOT_None);
    EXPECT_EQ(distance, -1.0f);
}

TEST(SplineTest, NodeOperationsIgnoreAnIndexOutOfRange)
{
    Spline spline;
    AddNodes(spline, {Math::Vec3(0, 0, 0), Math::Vec3(4, 0, 0)});
    EXPECT_EQ(spline.InsertNode(-1), nullptr);
    // With two nodes the valid insert indices are 0 to 2, the last one being an append.
    EXPECT_EQ(spline.InsertNode(3), nullptr);
    spline.MoveNodePart(2, SNOT_Position, Math::Vec3(9, 9, 0));
    spline.MoveNodePart(-1, SNOT_OutHandle, Math::Vec3(9, 9, 0));
    spline.ComputeNodeTangents(5);
    EXPECT_EQ(spline.PickNodePart(2, Math::Vec3(), nullptr, 0), SNOT_None);
    ExpectNear(spline.GetNodePartPosition(7, SNOT_Position), Math::Vec3());
    EXPECT_EQ(spline.GetNodeCount(), 2);

    SplineNode* inserted = spline.InsertNode(1);
    ASSERT_NE(inserted, nullptr);
    inserted->Position = Math::Vec3(2, 2, 0);
    ExpectNear(spline.Nodes[1].Position, Math::Vec3(2, 2, 0));
    // The former node 1 moves up to index 2 with its position intact, which also shows that the
    // moves with bad indices changed nothing on it.
    ExpectNear(spline.Nodes[2].Position, Math::Vec3(4, 0, 0));
    EXPECT_EQ(spline.Nodes[1].DepthScale, 1.0f);
    EXPECT_EQ(spline.Nodes[1].Torsion, 0.0f);
    EXPECT_NE(spline.InsertNode(3), nullptr) << "before the count is an append";
}

TEST(SplineTest, AssignmentLeavesClosedAndClearsTheCurve)
{
    Spline source;
    AddNodes(source, {Math::Vec3(0, 0, 0), Math::Vec3(4, 0, 0)});
    Math::Mat4 moved;
    moved.SetPosition(Math::Vec3(5, 6, 0));
    source.SetTransform(moved);
    source.Thickness = 3.0f;
    source.Depth = 7.0f;
    source.Reversed = true;
    // Closed is set on the source precisely because the assignment must not carry it over.
    source.Closed = true;
    source.Decorations.push_back(SplineDecorationInstance{42, 0.5f, true, Math::Vec3(2, 2, 2), 0.1f, 0.2f});

    Spline target;
    AddNodes(target, {Math::Vec3(1, 1, 0), Math::Vec3(2, 1, 0), Math::Vec3(3, 1, 0)});
    // The target gets more nodes than the source and a built curve, so leftovers of either would
    // be noticed.
    target.RebuildCurve();
    target = source;
    EXPECT_FALSE(target.Closed);
    // IsEmpty speaks of the curve, not of the nodes: two nodes have arrived, but the curve needs a
    // RebuildCurve before use.
    EXPECT_TRUE(target.IsEmpty());
    ASSERT_EQ(target.GetNodeCount(), 2);
    ExpectNear(target.Nodes[1].Position, Math::Vec3(4, 0, 0));
    EXPECT_EQ(target.Thickness, 3.0f);
    EXPECT_EQ(target.Depth, 7.0f);
    EXPECT_TRUE(target.Reversed);
    ASSERT_EQ(target.Decorations.size(), 1u);
    EXPECT_EQ(target.Decorations[0].MeshId, 42u);
    ExpectNear(target.ToLocal(Math::Vec3(5, 6, 0)), Math::Vec3());
}

TEST(SplineTest, FrameAndClosestPoint)
{
    Spline spline;
    Math::Mat4 moved;
    moved.SetPosition(Math::Vec3(100, 50, 3));
    spline.SetTransform(moved);
    AddNodes(spline, {Math::Vec3(0, 0, 0), Math::Vec3(10, 0, 0)});
    // The two handles mirror each other, so the middle of the curve, x = 5 locally, falls at t =
    // 0.5.
    spline.Nodes[0].OutHandle = Math::Vec3(10, 0, 0);
    spline.Nodes[1].InHandle = Math::Vec3(-10, 0, 0);
    spline.RebuildCurve();

    const Math::Vec2 local = spline.WorldToLocal2D(Math::Vec2(104, 52));
    EXPECT_FLOAT_EQ(local.x, 4.0f);
    EXPECT_FLOAT_EQ(local.y, 2.0f);
    const Math::Vec2 world = spline.LocalToWorld2D(local);
    EXPECT_FLOAT_EQ(world.x, 104.0f);

    Math::Vec3 closest;
    float t = -1.0f;
    // The query is in world space and 3 above the line y = 50. The answer comes back in world x
    // and y, but its z is 0, not the 3 of the transform.
    const float distance = spline.ClosestPoint(Math::Vec3(105, 53, 3), &closest, &t);
    EXPECT_NEAR(distance, 3.0f, 0.1f);
    EXPECT_NEAR(closest.x, 105.0f, 0.2f);
    EXPECT_NEAR(closest.y, 50.0f, 0.1f);
    EXPECT_EQ(closest.z, 0.0f);
    EXPECT_NEAR(t, 0.5f, 0.02f);
}

} // namespace
} // namespace Vorn
