/*
 * Drives the spline editor's edit tool with simulated pointer, button and key input and checks
 * what it does to the selection, the nodes and the curve. The fixture lays out a spline and makes
 * the edit tool current; a test then places the pointer, presses, moves or lets time pass,
 * releases, and reads the result from Selection() or straight from the spline. Several tests run a
 * table of cases on one fixture, so state carries over from case to case and each loop begins by
 * putting back the shape or selection it relies on.
 */
#include "Vorn/EditSplineTool.h"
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

// Five nodes along x, 10 apart; current tool: the edit tool.
class EditToolTest : public SplineToolFixture
{
protected:
    void SetUp() override
    {
        // The spacing matters to the picks below: a point 3 from a node still reaches it, while a
        // midpoint such as x = 5 or x = 15 is 5 from both neighbours and reaches neither.
        Shape({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
        m_Editor.SetTool(SplineEditor::ToolEdit);
    }

    const std::vector<int> Selection() const
    {
        // The copy keeps the order in which the tool's container iterates, so the expected lists
        // are compared by order as well as by content.
        const auto& selection = m_Editor.GetEditTool().GetSelection();
        return std::vector<int>(selection.begin(), selection.end());
    }

    // A press and release at the point, with no update between: a click.
    void Click(float x, float y)
    {
        PointAt(x, y);
        m_Editor.OnButtonDown(0);
        m_Editor.OnButtonUp(0);
    }
    void ShiftClick(float x, float y)
    {
        // The key goes down before the press and comes up after the release, so the whole click
        // sees it and the next plain Click does not.
        Hold(KeyLeftShift);
        Click(x, y);
        Release(KeyLeftShift);
    }
    // Aligned nodes with handles 2 long along x, which the tool can pick (STM_Auto ones hide theirs).
    void AlignHandles()
    {
        for (Vorn::SplineNode& node : m_Spline->Nodes)
        {
            node.TangentMode = Vorn::STM_Aligned;
            node.OutHandle = Math::Vec3(2, 0, 0);
            node.InHandle = Math::Vec3(-2, 0, 0);
        }
        m_Spline->RebuildCurve();
    }
};

TEST_F(EditToolTest, APressOnANodeSelectsItAndAShortStillReleaseSelectsAgainAtThePress)
{
    Click(10.5f, 0.5f);
    EXPECT_EQ(Selection(), std::vector<int>({1}));
    Click(23.0f, 0.0f);
    EXPECT_EQ(Selection(), std::vector<int>({2})) << "3.0 from a node is within reach";
    Click(5.0f, 0.0f);
    EXPECT_TRUE(Selection().empty()) << "a press far from every node clears the selection";
}

TEST_F(EditToolTest, APressOnTheSelectionIsAClickOnlyWhenShortAndStill)
{
    struct Case
    {
        const char* what;
        float heldMs;
        float moved;
        std::vector<int> selection;
    };
    // Each limit is tried from both sides while the other quantity stays well below its own: 199
    // and 200 ms without movement, then 0.99 and 1.0 of movement at 20 ms.
    const Case cases[] = {
        {"199 ms still: a click selects the pressed node alone", 199.0f, 0.0f, {2}},
        {"200 ms: a drag keeps the selection", 200.0f, 0.0f, {1, 2}},
        {"0.99 away: a click", 20.0f, 0.99f, {2}},
        {"1.0 away: a drag", 20.0f, 1.0f, {1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Editor.SetTool(SplineEditor::ToolNone);
        m_Editor.SetCurrentSpline(m_Spline);
        m_Editor.SetTool(SplineEditor::ToolEdit);
        Click(10, 0);
        ShiftClick(20, 0);
        ASSERT_EQ(Selection(), std::vector<int>({1, 2}));

        PointAt(20, 0);
        m_Editor.OnButtonDown(0);
        PointAt(20.0f + c.moved, 0.0f);
        // This is the only update during the press, so heldMs is all the time the tool sees pass,
        // and the pointer is already at its new place by then.
        m_Editor.Update(c.heldMs);
        m_Editor.OnButtonUp(0);
        EXPECT_EQ(Selection(), c.selection);
    }
}

TEST_F(EditToolTest, ShiftAddsTheNearestUnselectedNodeAndCtrlTakesAwayTheNearestSelectedOne)
{
    struct Case
    {
        const char* what;
        unsigned char modifier;
        float x;
        std::vector<int> selection;
    };
    const Case cases[] = {
        {"Shift on another node adds it", KeyLeftShift, 19.0f, {1, 2}},
        {"Shift on a selected node does nothing", KeyLeftShift, 10.0f, {1}},
        {"Shift far from every node does nothing", KeyLeftShift, 15.0f, {1}},
        {"Ctrl on the selected node takes it away", KeyRightControl, 11.0f, {}},
        {"Ctrl far from the selection does nothing", KeyRightControl, 20.0f, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A plain click replaces whatever the previous case left, including the empty selection
        // after Ctrl took node 1 away.
        Click(10, 0);
        ASSERT_EQ(Selection(), std::vector<int>({1}));
        Hold(c.modifier);
        PointAt(c.x, 0.0f);
        m_Editor.OnButtonDown(0);
        // No drag follows a modifier click, however long and far it goes.
        PointAt(c.x + 5.0f, 5.0f, 3);
        m_Editor.OnButtonUp(0);
        Release(c.modifier);
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_FLOAT_EQ(m_Spline->Nodes[1].Position.x, 10.0f);
        EXPECT_FLOAT_EQ(m_Spline->Nodes[2].Position.y, 0.0f);
    }
}

TEST_F(EditToolTest, DragsMoveAHandleOrTheWholeSelectionOnTheGridUnlessSpaceIsHeld)
{
    struct Case
    {
        const char* what;
        bool space;
        Math::Vec3 outHandle;  // node 1's after the handle drag
        Math::Vec3 firstMoved; // nodes 1 and 2 after the selection drag
        Math::Vec3 secondMoved;
    };
    const Case cases[] = {
        {"snapped", false, {3, 3, 0}, {14, 2, 0}, {24, 2, 0}},
        {"Space held", true, {2.8f, 3.2f, 0}, {14.4f, 2.4f, 0}, {24.4f, 2.4f, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The previous case moved nodes 1 and 2 and turned node 1's handles, so the shape is laid
        // out afresh before the clicks aim at x = 10 and 20.
        Shape({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
        AlignHandles();
        Click(10, 0);
        if (c.space)
            Hold(KeySpace);

        // The out handle's end is at (12, 0); the grab keeps the pointer's offset from it.
        PointAt(12.5f, 0.4f);
        m_Editor.OnButtonDown(0);
        // The grab was (0.5, 0.4) off the handle's end, so the end goes to (12.8, 3.2), which is
        // (2.8, 3.2) from the node. On the grid the end is (13, 3), hence (3, 3).
        PointAt(13.3f, 3.6f, 1);
        m_Editor.OnButtonUp(0);
        const Vorn::SplineNode& node = m_Spline->Nodes[1];
        EXPECT_NEAR(node.OutHandle.x, c.outHandle.x, 1e-4f);
        EXPECT_NEAR(node.OutHandle.y, c.outHandle.y, 1e-4f);
        EXPECT_NEAR(node.InHandle.Length(), 2.0f, 1e-4f) << "the aligned in-handle keeps its length";
        // A dot product of -1 between the unit vectors means the in-handle has turned to point
        // exactly opposite the out-handle.
        EXPECT_NEAR(node.InHandle.Normalized().Dot(node.OutHandle.Normalized()), -1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(node.Position.x, 10.0f);

        Release(KeySpace);
        ShiftClick(20, 0);
        ASSERT_EQ(Selection(), std::vector<int>({1, 2}));
        if (c.space)
            Hold(KeySpace);
        PointAt(10.2f, 0.3f);
        m_Editor.OnButtonDown(0);
        // The pointer travels (4.4, 2.4) from the grab, taking node 1 to (14.4, 2.4) and node 2 to
        // (24.4, 2.4); snapped, they land on (14, 2) and (24, 2).
        PointAt(14.6f, 2.7f, 1);
        m_Editor.OnButtonUp(0);
        Release(KeySpace);
        EXPECT_NEAR(m_Spline->Nodes[1].Position.x, c.firstMoved.x, 1e-4f);
        EXPECT_NEAR(m_Spline->Nodes[1].Position.y, c.firstMoved.y, 1e-4f);
        EXPECT_NEAR(m_Spline->Nodes[2].Position.x, c.secondMoved.x, 1e-4f);
        EXPECT_NEAR(m_Spline->Nodes[2].Position.y, c.secondMoved.y, 1e-4f);
        Math::Vec3 onCurve;
        // Five nodes make four segments, so parameter 0.25 is where node 1 sits.
        m_Spline->Curve.GetPosition(0.25f, onCurve);
        EXPECT_NEAR(onCurve.x, c.firstMoved.x, 1e-4f) << "the curve is rebuilt";
    }
}

TEST_F(EditToolTest, APressOffTheNodesPicksTheNearestHandleOfAnyNode)
{
    AlignHandles();
    m_Spline->Nodes[3].InHandle = Math::Vec3(-5, 0, 0);
    PointAt(25.5f, 0.5f);
    m_Editor.OnButtonDown(0);
    EXPECT_EQ(Selection(), std::vector<int>({3})) << "node 3's in-handle ends at (25, 0)";
    // With the grab offset of (0.5, 0.5) kept, the end would be at (24.5, 2.5); the grid takes it
    // to (25, 3), which is (-5, 3) from node 3.
    PointAt(25.0f, 3.0f, 1);
    m_Editor.OnButtonUp(0);
    EXPECT_NEAR(m_Spline->Nodes[3].InHandle.x, -5.0f, 1e-4f);
    EXPECT_NEAR(m_Spline->Nodes[3].InHandle.y, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(m_Spline->Nodes[3].Position.x, 30.0f);
}

TEST_F(EditToolTest, TheDeleteKeyErasesTheSelectedNodesFromTheHighestIndexDown)
{
    AlignHandles();
    m_Spline->Nodes[0].OutHandle = Math::Vec3(3, 3, 0);
    Click(10, 0);
    ShiftClick(30, 0);
    Hold(KeyQ);
    m_Editor.OnButtonDown(0);
    Step(1);
    EXPECT_EQ(m_Spline->GetNodeCount(), 5) << "not while a press is tracked";
    m_Editor.OnButtonUp(0);
    // The release above may have changed the selection, so it is built again. Q is still down, but
    // a click runs no update, so nothing is erased before the Step that follows.
    Click(10, 0);
    ShiftClick(30, 0);
    Step(1);
    Release(KeyQ);
    // Nodes 1 and 3 go, leaving x = 0, 20 and 40. Erasing 1 first would shift the rest down, and
    // index 3 would then be the node at 40.
    ASSERT_EQ(m_Spline->GetNodeCount(), 3);
    EXPECT_FLOAT_EQ(m_Spline->Nodes[1].Position.x, 20.0f);
    EXPECT_FLOAT_EQ(m_Spline->Nodes[2].Position.x, 40.0f);
    EXPECT_EQ(m_Spline->Nodes[0].OutHandle, Math::Vec3(3, 3, 0)) << "neighbours keep their handles";
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(m_Spline->Curve.GetSegmentCount(), 2);
}

TEST_F(EditToolTest, TheTangentCycleGivesTheSelectionTheModeAfterTheLeadingOne)
{
    struct Case
    {
        std::vector<int> modes; // of nodes 0, 1, ..., selected in that order
        int expected;
    };
    // The leading mode is the most frequent one, and on a tie the one met first; the cycle runs 0,
    // 1, 2 and back to 0. So {2, 0} ties, 2 leads and the result is 0, while {0, 1, 1} is led by 1
    // and gives 2.
    const Case cases[] = {
        {{2, 0}, 0}, {{0}, 1}, {{1, 1, 0}, 2}, {{0, 1, 1}, 2}, {{1, 2}, 2}, {{0, 2, 2, 1, 1}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.modes));
        Shape({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
        for (size_t i = 0; i < c.modes.size(); ++i)
            m_Spline->Nodes[i].TangentMode = c.modes[i];
        Click(0, 0);
        for (size_t i = 1; i < c.modes.size(); ++i)
            ShiftClick(10.0f * static_cast<float>(i), 0.0f);
        Hold(KeyT);
        Step(2);
        Release(KeyT);
        // An update with the key up separates this press from the next case's.
        Step(1);
        for (size_t i = 0; i < c.modes.size(); ++i)
            EXPECT_EQ(m_Spline->Nodes[i].TangentMode, c.expected) << "node " << i << ", one cycle while held";
    }
}

TEST_F(EditToolTest, WhileActiveTheDecorationsHoldCurveParameters)
{
    // Uneven segments: half the length lies at x = 20, on the second segment.
    m_Editor.SetTool(SplineEditor::ToolNone);
    Shape({{0, 0, 0}, {10, 0, 0}, {40, 0, 0}});
    m_Spline->Decorations.resize(1);
    // Set while the edit tool is not active, this is a fraction of the curve's length: 0.5 of 40
    // is x = 20. Entering the tool turns it into a curve parameter, which exceeds 0.5 because the
    // second segment only starts at x = 10. Leaving turns it back.
    m_Spline->Decorations[0].ArcPosition = 0.5f;
    m_Editor.SetCurrentSpline(m_Spline);
    m_Editor.SetTool(SplineEditor::ToolEdit);
    const float t = m_Spline->Decorations[0].ArcPosition;
    Math::Vec3 at;
    m_Spline->Curve.GetPosition(t, at);
    EXPECT_NEAR(at.x, 20.0f, 0.01f);
    EXPECT_GT(t, 0.5f);
    m_Editor.SetTool(SplineEditor::ToolAddRemove);
    EXPECT_NEAR(m_Spline->Decorations[0].ArcPosition, 0.5f, 1e-3f);

    // A curve without length leaves them as they are.
    Shape({{5, 5, 0}, {5, 5, 0}});
    m_Spline->Decorations[0].ArcPosition = 0.3f;
    m_Editor.SetTool(SplineEditor::ToolEdit);
    m_Editor.SetTool(SplineEditor::ToolAddRemove);
    EXPECT_EQ(m_Spline->Decorations[0].ArcPosition, 0.3f);
}

TEST_F(EditToolTest, LeavingTheToolEndsItsDrag)
{
    PointAt(10, 0);
    m_Editor.OnButtonDown(0);
    // The press alone starts the drag; the time and distance limits only decide at the release
    // whether it was a click.
    ASSERT_TRUE(m_Editor.GetEditTool().IsDragging());
    m_Editor.SetTool(SplineEditor::ToolScale);
    EXPECT_FALSE(m_Editor.GetEditTool().IsDragging());
    m_Editor.SetTool(SplineEditor::ToolEdit);
    // The button was never released, so a drag that outlived the tool change would pull node 1
    // along here.
    PointAt(15, 5, 2);
    EXPECT_FLOAT_EQ(m_Spline->Nodes[1].Position.x, 10.0f);
}

} // namespace
} // namespace SplineToolTest
