/*
 * Drives the spline editor's scale tool with button presses and pointer moves, then checks the
 * values left on the nodes and the shapes drawn. The fixture lays three nodes 10 apart along x and
 * rests the pointer beside node 1, which becomes the anchor. A drag is a press, a move and a
 * release in that order: button 0 scales the anchor node, button 1 twists it. Drawn shapes collect
 * in the shared GizmoDrawer, so the drawing test empties it before and after.
 */
#include "Utilities/GizmoDrawer.h"
#include "Vorn/ScaleYZTool.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineEditor.h"
#include "support/SplineToolRig.h"

#include <gtest/gtest.h>

namespace SplineToolTest
{
namespace
{

using Utilities::GizmoDrawer;
using Vorn::SplineEditor;

class ScaleToolTest : public SplineToolFixture
{
protected:
    void SetUp() override
    {
        Shape({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
        m_Editor.SetTool(SplineEditor::ToolScale);
        // The anchor on node 1, no motion yet.
        PointAt(10.5f, 0.5f);
        PointAt(10.5f, 0.5f);
    }
};

TEST_F(ScaleToolTest, PointerMotionChangesTheAnchorNodesScalesOrTorsionUnbounded)
{
    struct Case
    {
        const char* what;
        int button;
        Math::Vec2 motion;
        float depth, thickness, torsion;
    };
    // One unit of motion is worth 0.05. From scales of 1, {2, 1} gives depth 1 + 2 × 0.05 = 1.1
    // and thickness 1.05; from torsion 0, y = -4 gives -0.2 and x has no effect.
    const Case cases[] = {
        {"scaling: x the depth, y the thickness", 0, {2, 1}, 1.1f, 1.05f, 0.0f},
        {"twisting: y the torsion", 1, {2, -4}, 1.0f, 1.0f, -0.2f},
        {"no lower bound", 0, {-40, -30}, -1.0f, -0.5f, 0.0f},
        {"no upper bound", 1, {0, 100}, 1.0f, 1.0f, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vorn::SplineNode& node = m_Spline->Nodes[1];
        node.DepthScale = node.ThicknessScale = 1.0f;
        node.Torsion = 0.0f;
        m_Editor.OnButtonDown(c.button);
        // Ending up near node 2 edits node 1 still: the anchor stays while dragging.
        PointAt(10.5f + c.motion.x, 0.5f + c.motion.y, 1);
        m_Editor.OnButtonUp(c.button);
        // With the button up, the way back must change nothing. Were the drag still on, the
        // opposite motion would take the first case's depth from 1.1 back to 1.
        PointAt(10.5f, 0.5f);
        PointAt(10.5f, 0.5f, 1);
        EXPECT_NEAR(node.DepthScale, c.depth, 1e-4f);
        EXPECT_NEAR(node.ThicknessScale, c.thickness, 1e-4f);
        EXPECT_NEAR(node.Torsion, c.torsion, 1e-4f);
        EXPECT_FLOAT_EQ(m_Spline->Nodes[2].DepthScale, 1.0f);
    }
}

TEST_F(ScaleToolTest, OneDragAtATime)
{
    m_Editor.OnButtonDown(0);
    m_Editor.OnButtonDown(1);
    PointAt(10.5f, 2.5f, 1);
    EXPECT_NEAR(m_Spline->Nodes[1].ThicknessScale, 1.1f, 1e-4f);
    EXPECT_EQ(m_Spline->Nodes[1].Torsion, 0.0f) << "the right button does not twist while scaling";
}

TEST_F(ScaleToolTest, ASplineWithoutNodesIsLeftAlone)
{
    // SetUp has already anchored the tool on node 1, so the press, the move and the drawing all
    // meet an anchor whose node is gone.
    Shape({});
    m_Editor.OnButtonDown(0);
    PointAt(20, 20, 1);
    m_Editor.Draw();
    EXPECT_EQ(m_Spline->GetNodeCount(), 0);
}

TEST_F(ScaleToolTest, DrawsTheCrossSectionOutlineAndTheNodesTheAnchorOneInRed)
{
    GizmoDrawer& drawer = GizmoDrawer::Inst();
    drawer.Clear();
    m_Editor.Draw();
    const auto& shapes = drawer.GetShapes();
    // Help text; per sample (4 a segment and the end) four blue edges, from the second on four green
    // lines back; a sphere per node.
    const size_t samples = 4 * 2 + 1;
    // 1 + 36 + 32 + 3 = 72 shapes. A wrong count ends the test here, because the fixed indices
    // below depend on it.
    ASSERT_EQ(shapes.size(), 1u + samples * 4 + (samples - 1) * 4 + 3);
    const Math::Color red(1, 0, 0, 1), white(1, 1, 1, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1);
    EXPECT_EQ(shapes[1].Colors[0], blue);
    EXPECT_EQ(shapes[5].Colors[0], green);
    const size_t spheres = shapes.size() - 3;
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const GizmoDrawer::Shape& sphere = shapes[spheres + i];
        EXPECT_EQ(sphere.Kind, GizmoDrawer::ShapeKind::Sphere);
        EXPECT_EQ(sphere.From, m_Spline->Nodes[i].Position);
        EXPECT_FLOAT_EQ(sphere.Size, 2.0f);
        EXPECT_EQ(sphere.Segments, 4);
        EXPECT_EQ(sphere.Colors[0], i == 1 ? red : white);
    }
    // The outline's first corner lies on the curve's start, the spline being in the identity frame.
    EXPECT_NEAR(shapes[1].From.x, 0.0f, 1e-4f);
    EXPECT_NEAR(shapes[1].From.y, 0.0f, 1e-4f);
    drawer.Clear();
}

} // namespace
} // namespace SplineToolTest
