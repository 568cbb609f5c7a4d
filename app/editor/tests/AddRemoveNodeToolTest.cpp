/*
 * Drives the add/remove tool through the editor with simulated clicks and checks the resulting
 * nodes, tangents and decorations. Left clicks insert on a segment, extend the nearer end or start
 * an empty spline; right clicks remove the nearest node. Decorations are stored as a fraction of
 * the curve's length, so the tests multiply by Length() to check that the distance along the curve
 * is kept.
 */
#include "Vorn/AddRemoveNodeTool.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineEditor.h"
#include "support/SplineToolRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace SplineToolTest
{
namespace
{

using Vorn::SplineEditor;

class AddRemoveToolTest : public SplineToolFixture
{
protected:
    void SetUp() override { m_Editor.SetTool(SplineEditor::ToolAddRemove); }

    // Points first, since the button calls carry no position; button 0 adds and 1 removes.
    void Click(float x, float y, int button)
    {
        PointAt(x, y);
        m_Editor.OnButtonDown(button);
        m_Editor.OnButtonUp(button);
    }
    // Aligned nodes at the points with handles 5 long along x: a straight curve along x.
    void StraightAligned(const std::vector<Math::Vec3>& points)
    {
        Shape(points);
        for (Vorn::SplineNode& node : m_Spline->Nodes)
        {
            node.TangentMode = Vorn::STM_Aligned;
            node.OutHandle = Math::Vec3(5, 0, 0);
            node.InHandle = Math::Vec3(-5, 0, 0);
        }
        // The handles were set after Shape, so the curve has to be built again from them.
        m_Spline->RebuildCurve();
    }
    // One decoration at that fraction of the length.
    void Decorate(float fraction)
    {
        m_Spline->Decorations.resize(1);
        m_Spline->Decorations[0].ArcPosition = fraction;
    }
    float Length() const { return m_Spline->Curve.GetLength(); }
    float Decoration() const { return m_Spline->Decorations[0].ArcPosition; }
};

TEST_F(AddRemoveToolTest, AClickOnASegmentInsertsASnappedNodeBetweenItsEnds)
{
    StraightAligned({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    m_Spline->Nodes[1].DepthScale = 1.0f;
    m_Spline->Nodes[2].DepthScale = 3.0f;
    m_Spline->Nodes[2].Torsion = 0.6f;
    Decorate(0.5f);
    Math::Vec3 closest;
    float t = 0.0f;
    m_Spline->Curve.ClosestPoint(Math::Vec3(14, 1, 0), closest, t, 0.5f, 0.0f);

    // Snaps to (14, 1), off the straight line, which makes the curve longer than 20; the
    // decoration at 0.5 of 20 must stay 10 from the start, so its fraction drops.
    Click(14.2f, 0.8f, 0);
    ASSERT_EQ(m_Spline->GetNodeCount(), 4);
    const Vorn::SplineNode& added = m_Spline->Nodes[2];
    EXPECT_EQ(added.Position, Math::Vec3(14, 1, 0));
    EXPECT_EQ(added.TangentMode, Vorn::STM_Aligned);
    EXPECT_NEAR(added.OutHandle.x, 5.0f, 1e-3f) << "along the curve, the segment's mean handle length";
    EXPECT_NEAR(added.InHandle.x, -5.0f, 1e-3f);
    // Between nodes 1 and 3 at parameters 1/3 and 1 of the new curve.
    const float u = (t - 1.0f / 3.0f) / (2.0f / 3.0f);
    EXPECT_NEAR(added.DepthScale, 1.0f + 2.0f * u, 1e-4f);
    EXPECT_NEAR(added.Torsion, 0.6f * u, 1e-4f);
    EXPECT_GT(Length(), 20.0f);
    EXPECT_NEAR(Decoration() * Length(), 10.0f, 1e-3f) << "the decoration keeps its distance from the start";
}

TEST_F(AddRemoveToolTest, BesideAnAutoNeighbourTheInsertedNodeIsAutoToo)
{
    StraightAligned({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    m_Spline->Nodes[2].TangentMode = Vorn::STM_Auto;
    Click(14, 1, 0);
    ASSERT_EQ(m_Spline->GetNodeCount(), 4);
    EXPECT_EQ(m_Spline->Nodes[2].TangentMode, Vorn::STM_Auto);
    // 20 - 14 = 6 along x, and the last node's handle comes back by the same amount.
    EXPECT_NEAR(m_Spline->Nodes[2].OutHandle.x, 6.0f, 1e-4f) << "pointing at the next node";
    EXPECT_NEAR(m_Spline->Nodes[3].InHandle.x, -6.0f, 1e-4f);
}

TEST_F(AddRemoveToolTest, AwayFromTheCurveTheNodeGoesToTheNearerEnd)
{
    struct Case
    {
        const char* what;
        Math::Vec2 click;
        int index;
        Math::Vec3 outHandle;
        bool fromEnd; // the decoration keeps its distance from the end, else from the start
    };
    // The new handle is half the way between the click and the old end: from (-8, 3) to (0, 0)
    // gives (4, -1.5), and from (10, 0) to (18, 2) gives (4, 1).
    const Case cases[] = {
        {"before the first node", {-8, 3}, 0, {4, -1.5f, 0}, true},
        {"after the last node", {18, 2}, 2, {4, 1, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StraightAligned({{0, 0, 0}, {10, 0, 0}});
        m_Spline->Nodes[c.index == 0 ? 0 : 1].ThicknessScale = 2.5f;
        Decorate(0.3f);
        Click(c.click.x, c.click.y, 0);
        ASSERT_EQ(m_Spline->GetNodeCount(), 3);
        const Vorn::SplineNode& added = m_Spline->Nodes[c.index];
        EXPECT_EQ(added.Position, Math::Vec3(c.click.x, c.click.y, 0));
        EXPECT_EQ(added.OutHandle, c.outHandle);
        EXPECT_EQ(added.InHandle, -c.outHandle);
        EXPECT_EQ(added.TangentMode, Vorn::STM_Aligned);
        EXPECT_FLOAT_EQ(added.ThicknessScale, 2.5f) << "its neighbour's scales";
        // At 0.3 of a length of 10 the decoration is 3 from the start and 7 from the end; a node
        // put in front adds length before it, so there the 7 is what holds.
        const float kept = c.fromEnd ? (1.0f - Decoration()) * Length() : Decoration() * Length();
        EXPECT_NEAR(kept, c.fromEnd ? 7.0f : 3.0f, 1e-3f);
    }
}

TEST_F(AddRemoveToolTest, BesideTheClosingSegmentTheNodeIsAppended)
{
    Shape({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}}, true);
    for (Vorn::SplineNode& node : m_Spline->Nodes)
        node.TangentMode = Vorn::STM_Aligned;
    // The closing segment runs from (0, 20) back to (0, 0), so a node beside it belongs after the
    // last one; the handle is half of (-1, -8).
    Click(-1, 12, 0);
    ASSERT_EQ(m_Spline->GetNodeCount(), 5);
    EXPECT_EQ(m_Spline->Nodes[4].Position, Math::Vec3(-1, 12, 0));
    EXPECT_EQ(m_Spline->Nodes[4].OutHandle, Math::Vec3(-0.5f, -4, 0)) << "half the way from the last node";
    EXPECT_EQ(m_Spline->Curve.GetSegmentCount(), 5);
}

TEST_F(AddRemoveToolTest, TheFirstNodesOfAnEmptySplineAreAuto)
{
    // Snaps to (3, 5). A lone node has no neighbour to point at, so its handles are one unit along
    // x, and with no segment the spline still counts as empty.
    Click(3.4f, 4.6f, 0);
    ASSERT_EQ(m_Spline->GetNodeCount(), 1);
    EXPECT_EQ(m_Spline->Nodes[0].Position, Math::Vec3(3, 5, 0));
    EXPECT_EQ(m_Spline->Nodes[0].TangentMode, Vorn::STM_Auto);
    EXPECT_EQ(m_Spline->Nodes[0].OutHandle, Math::Vec3(1, 0, 0));
    EXPECT_EQ(m_Spline->Nodes[0].InHandle, Math::Vec3(-1, 0, 0));
    EXPECT_TRUE(m_Spline->IsEmpty());

    Hold(KeySpace);
    Click(9.5f, 5.0f, 0);
    Release(KeySpace);
    ASSERT_EQ(m_Spline->GetNodeCount(), 2);
    EXPECT_EQ(m_Spline->Nodes[1].Position, Math::Vec3(9.5f, 5, 0)) << "Space: not snapped";
    EXPECT_EQ(m_Spline->Nodes[1].TangentMode, Vorn::STM_Auto);
    // 9.5 - 3 = 6.5: the first node now points at the second.
    EXPECT_EQ(m_Spline->Nodes[0].OutHandle, Math::Vec3(6.5f, 0, 0));
    EXPECT_FALSE(m_Spline->IsEmpty());
}

TEST_F(AddRemoveToolTest, OnACurveWithoutLengthTheDecorationsStayWhereTheyAre)
{
    Shape({{5, 5, 0}, {5, 5, 0}});
    Decorate(0.3f);
    // Keeping the distance would mean 0.3 * 0 = 0 and send the decoration to the start; with no
    // length the fraction itself is kept.
    Click(9, 5, 0);
    ASSERT_EQ(m_Spline->GetNodeCount(), 3);
    EXPECT_EQ(Decoration(), 0.3f);
}

TEST_F(AddRemoveToolTest, ARightClickRemovesTheNearestNodeUntilNoneIsLeft)
{
    Shape({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    // No distance limit applies here: (10, 0) is the nearest node though the click is 30 away, and
    // its neighbours then span the full 20.
    Click(12, 30, 1);
    ASSERT_EQ(m_Spline->GetNodeCount(), 2);
    EXPECT_EQ(m_Spline->Nodes[0].OutHandle, Math::Vec3(20, 0, 0)) << "the neighbours' tangents follow";
    EXPECT_EQ(m_Spline->Nodes[1].InHandle, Math::Vec3(-20, 0, 0));
    Click(-50, 0, 1);
    ASSERT_EQ(m_Spline->GetNodeCount(), 1);
    EXPECT_EQ(m_Spline->Nodes[0].Position, Math::Vec3(20, 0, 0));
    Click(0, 0, 1);
    EXPECT_EQ(m_Spline->GetNodeCount(), 0);
    EXPECT_TRUE(m_Spline->IsEmpty());
    Click(0, 0, 1);
    EXPECT_EQ(m_Spline->GetNodeCount(), 0) << "nothing to remove";
}

} // namespace
} // namespace SplineToolTest
