/*
 * Exercises the spline editor from list bookkeeping up to geometry: creating, copying and removing
 * splines, driving the tools by simulated keys and pointer clicks, then splitting and joining
 * curves. Plain tests build their own editor, while the tool tests share an inherited fixture
 * whose editor, spline and key state last through one test, so rows of a table can depend on the
 * rows before them. Handles and transforms are chosen so that a swapped, mirrored or unrotated
 * vector gives a visibly different number. Drawing is observed through the global gizmo drawer,
 * which must be cleared around each reading.
 */
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineEditor.h"
#include "support/SplineShapes.h"
#include "support/SplineToolRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Vorn
{
namespace
{

TEST(SplineEditorTest, CreatedSplinesJoinTheListInOrderAndRemovingForgetsOnlyThatOne)
{
    SplineEditor editor;
    Spline* first = editor.CreateSpline();
    Spline* second = editor.CreateSpline();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(editor.GetSplines().size(), 2u);
    // A count of 1 also shows that the raw pointers returned by CreateSpline hold no reference:
    // the list alone keeps these splines alive.
    EXPECT_EQ(editor.GetSplines()[0].GetReferenceCount(), 1) << "the editor holds one reference";
    EXPECT_EQ(editor.GetSplines()[0].Get(), first);
    EXPECT_EQ(editor.GetSplines()[1].Get(), second);

    editor.SetCurrentSpline(second);
    editor.RemoveSpline(first);
    ASSERT_EQ(editor.GetSplines().size(), 1u);
    EXPECT_EQ(editor.GetSplines()[0].Get(), second);
    EXPECT_EQ(editor.GetCurrentSpline(), second) << "another spline's removal keeps the current one";
    // From here on the first pointer serves only as a key to compare, since the editor's reference
    // to it has been dropped.
    EXPECT_EQ(editor.FindHandle(first), nullptr);

    editor.RemoveSpline(second);
    EXPECT_TRUE(editor.GetSplines().empty());
    EXPECT_EQ(editor.GetCurrentSpline(), nullptr);
}

// Covers the two arguments that match no entry, a live spline the editor never created and null.
// Neither may disturb the list, the current spline or the outsider's reference count.
TEST(SplineEditorTest, RemovingASplineOutsideTheListChangesNothing)
{
    SplineEditor editor;
    Spline* kept = editor.CreateSpline();
    editor.SetCurrentSpline(kept);
    SplineHandle outside = SplineHandle::Create();

    editor.RemoveSpline(outside.Get());
    editor.RemoveSpline(nullptr);
    EXPECT_EQ(editor.GetSplines().size(), 1u);
    EXPECT_EQ(editor.GetCurrentSpline(), kept);
    EXPECT_EQ(outside.GetReferenceCount(), 1);
    outside.Release();
}

TEST(SplineEditorTest, ASplineHeldByAPieceOutlivesTheEditorsRemoval)
{
    SplineEditor editor;
    Spline* spline = editor.CreateSpline();
    spline->AppendNode()->Position = Math::Vec3(4.0f, 5.0f, 0.0f);
    // Copying the handle out of the list takes a second reference, one for the editor and one for
    // the piece. It has to happen before RemoveSpline, because FindHandle returns null once the
    // spline has left the list.
    SplineHandle piece = *editor.FindHandle(spline);
    ASSERT_EQ(piece.GetReferenceCount(), 2);

    editor.RemoveSpline(spline);
    EXPECT_EQ(piece.GetReferenceCount(), 1);
    // The node is read through the piece's handle after the editor let go, so the content must
    // have survived along with the object.
    ASSERT_EQ(piece->GetNodeCount(), 1);
    EXPECT_FLOAT_EQ(piece->Nodes[0].Position.x, 4.0f);
    piece.Release();
}

TEST(SplineEditorTest, ACopyIsANewSplineOfTheListThatEditsApart)
{
    SplineEditor editor;
    Spline* source = editor.CreateSpline();
    source->AppendNode()->Position = Math::Vec3(0.0f, 0.0f, 0.0f);
    source->AppendNode()->Position = Math::Vec3(10.0f, 0.0f, 0.0f);
    source->Decorations.push_back(SplineDecorationInstance());
    // Nodes are edited directly, so the curve has to be rebuilt by hand before it reflects them.
    source->RebuildCurve();

    Spline* copy = editor.CopySpline(*source);
    ASSERT_NE(copy, source);
    ASSERT_EQ(editor.GetSplines().size(), 2u);
    EXPECT_EQ(editor.GetSplines()[1].Get(), copy);
    ASSERT_EQ(copy->GetNodeCount(), 2);
    EXPECT_EQ(copy->Decorations.size(), 1u);
    EXPECT_FALSE(copy->IsEmpty()) << "the copy's curve is rebuilt";

    // Moving a node of the copy would also move the source's node if the two shared storage. The
    // source has to stay at 10 while the copy goes to 20.
    copy->Nodes[1].Position = Math::Vec3(20.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(source->Nodes[1].Position.x, 10.0f);
}

using SplineToolTest::KeyLeftShift;
using SplineToolTest::KeyNumPadMinus;
using SplineToolTest::KeyNumPadPlus;
using SplineToolTest::KeySpace;
using Utilities::GizmoDrawer;

// Adds key presses and text capture to the shared fixture, which supplies the editor, its spline
// and the Hold, Step and Release helpers.
class SplineEditorToolsTest : public SplineToolTest::SplineToolFixture
{
protected:
    // Runs one update with the key down and one with it up. The second matters: without it the
    // next Press would look like the same key still being held, and the editor would count only
    // one press.
    void Press(unsigned char key)
    {
        Hold(key);
        Step(1);
        Release(key);
        Step(1);
    }
    // The texts drawn by the editor's Draw, in order.
    std::vector<std::string> DrawnTexts()
    {
        // The drawer is a single global instance, so shapes left by earlier drawing are dropped
        // before the capture, and the captured ones afterwards, to keep them out of later
        // readings.
        GizmoDrawer& drawer = GizmoDrawer::Inst();
        drawer.Clear();
        m_Editor.Draw();
        std::vector<std::string> texts;
        for (const GizmoDrawer::Shape& shape : drawer.GetShapes())
            if (shape.Kind == GizmoDrawer::ShapeKind::Text2D)
                texts.push_back(shape.Text.c_str());
        drawer.Clear();
        return texts;
    }
};

TEST_F(SplineEditorToolsTest, TheGridMultiplierDoublesAndHalvesOncePerPressWithinOneToSixteen)
{
    EXPECT_EQ(m_Editor.GetGridMultiplier(), 1);
    // Four updates with the key down must give 2, not 16: the multiplier reacts to the key going
    // down, not to its being down.
    Hold(KeyNumPadPlus);
    Step(4);
    EXPECT_EQ(m_Editor.GetGridMultiplier(), 2) << "held over several updates: once";
    Release(KeyNumPadPlus);
    Step(1);
    // Starting from 2, the five presses give 4, 8, 16 and then two more that stay at the upper
    // limit.
    for (int i = 0; i < 5; ++i)
        Press(KeyNumPadPlus);
    EXPECT_EQ(m_Editor.GetGridMultiplier(), 16);
    Press(KeyNumPadMinus);
    EXPECT_EQ(m_Editor.GetGridMultiplier(), 8);
    // Starting from 8, the five presses give 4, 2, 1 and then two more that stay at the lower
    // limit.
    for (int i = 0; i < 5; ++i)
        Press(KeyNumPadMinus);
    EXPECT_EQ(m_Editor.GetGridMultiplier(), 1);
}

TEST_F(SplineEditorToolsTest, SnappingGoesToTheNearestCellUnlessSpaceIsHeldWithoutForce)
{
    m_Editor.SetGridStep(Math::Vec2(2.5f, 2.5f));
    struct Case
    {
        const char* what;
        bool space;
        bool force;
        // Presses are added to whatever multiplier the earlier rows left, since nothing resets it
        // between rows. The row that uses them therefore comes last.
        int plusPresses;
        Math::Vec3 point;
        Math::Vec3 snapped;
    };
    // With a cell of 2.5, 3.6 is 1.44 cells and goes to 1, giving 2.5, while -1.3 is -0.52 cells
    // and goes to -1, giving -2.5. Halves go up, not away from zero: 1.25 becomes 2.5 but -1.25
    // becomes 0. Two presses make the multiplier 4 and the cell 10, so 14.9 falls to 10 and 15.1
    // rises to 20.
    const Case cases[] = {
        {"to the nearest multiple, z kept", false, false, 0, {3.6f, -1.3f, 7}, {2.5f, -2.5f, 7}},
        {"half way rounds up", false, false, 0, {1.25f, -1.25f, 0}, {2.5f, 0, 0}},
        {"Space held: as it is", true, false, 0, {3.6f, -1.3f, 7}, {3.6f, -1.3f, 7}},
        {"Space held, forced: snapped", true, true, 0, {3.6f, -1.3f, 7}, {2.5f, -2.5f, 7}},
        {"the cell grows with the multiplier", false, false, 2, {14.9f, 15.1f, 0}, {10, 20, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.plusPresses; ++i)
            Press(KeyNumPadPlus);
        if (c.space)
            Hold(KeySpace);
        const Math::Vec3 snapped = m_Editor.SnapToGrid(c.point, c.force);
        EXPECT_NEAR(snapped.x, c.snapped.x, 1e-5f);
        EXPECT_NEAR(snapped.y, c.snapped.y, 1e-5f);
        EXPECT_EQ(snapped.z, c.snapped.z);
        // Forcing the snap makes this hold in the Space row too, where the unforced result stays
        // off the grid.
        EXPECT_TRUE(m_Editor.IsOnGrid(m_Editor.SnapToGrid(c.point, true))) << "Space or not";
        Release(KeySpace);
    }
    // The multiplier is still 4 here, so the cell is 10 and the point misses a grid line by 0.001:
    // the tolerance of IsOnGrid must be tighter than that.
    EXPECT_FALSE(m_Editor.IsOnGrid(Math::Vec3(10.001f, 0, 0)));
}

TEST_F(SplineEditorToolsTest, DrawShowsTheCurrentToolsHelpAndTheMultiplierWhenNotOne)
{
    EXPECT_TRUE(DrawnTexts().empty()) << "no tool, no text";
    const std::vector<std::pair<int, std::string>> tools = {
        {SplineEditor::ToolEdit,
         "Spline editing mode (hold 'x' to add/remove points, hold 's' to scale nodes)"},
        {SplineEditor::ToolAddRemove, "Clic to add a node ; right clic to remove a node"},
        {SplineEditor::ToolScale,
         "Clic on a node and move the cursor to edit its scale, right clic to edit torsion"},
    };
    for (const auto& [tool, help] : tools)
    {
        m_Editor.SetTool(tool);
        // Comparing the whole list also proves that no multiplier text is drawn while the
        // multiplier is 1.
        EXPECT_EQ(DrawnTexts(), std::vector<std::string>({help}));
    }
    // Two presses bring the multiplier to 4. The last tool of the table is still active, so its
    // help is expected as the first shape and the grid text as the second.
    Press(KeyNumPadPlus);
    Press(KeyNumPadPlus);
    GizmoDrawer& drawer = GizmoDrawer::Inst();
    drawer.Clear();
    m_Editor.Draw();
    const auto& shapes = drawer.GetShapes();
    ASSERT_GE(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].ScreenPosition, Math::Vec2(10, 160));
    EXPECT_EQ(shapes[0].Scale, Math::Vec2(0.3f, 0.3f));
    EXPECT_EQ(std::string(shapes[1].Text.c_str()), "Grid x4");
    EXPECT_EQ(shapes[1].ScreenPosition, Math::Vec2(300, 120));
    EXPECT_EQ(shapes[1].Scale, Math::Vec2(0.5f, 0.5f));
    EXPECT_EQ(shapes[1].Colors[0], Math::Color(1, 1, 1, 1));
    drawer.Clear();
}

// Uses the edit tool's selection as a witness: it has to survive setting the same tool again and
// setting an id that belongs to no tool.
TEST_F(SplineEditorToolsTest, SettingAToolActivatesItOnceAndToolZeroForgetsTheSpline)
{
    PieceTest::ShapeSpline(*m_Spline, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, false);
    m_Editor.SetTool(SplineEditor::ToolEdit);
    // The pointer is placed on the middle node, so a press and release there selects exactly one.
    m_Editor.SetPointer(Math::Vec2(10, 0));
    m_Editor.OnButtonDown(0);
    m_Editor.OnButtonUp(0);
    ASSERT_EQ(m_Editor.GetEditTool().GetSelection().size(), 1u);
    m_Editor.SetTool(SplineEditor::ToolEdit);
    m_Editor.SetTool(7);
    EXPECT_EQ(m_Editor.GetCurrentTool(), SplineEditor::ToolEdit);
    EXPECT_EQ(m_Editor.GetEditTool().GetSelection().size(), 1u) << "the same tool is not activated again";
    m_Editor.SetTool(SplineEditor::ToolNone);
    EXPECT_EQ(m_Editor.GetCurrentSpline(), nullptr);
    // Nothing is asserted after these calls. They check that input and updates can still arrive
    // with no tool and no current spline.
    m_Editor.OnButtonDown(0);
    m_Editor.Update(20.0f);
}

TEST_F(SplineEditorToolsTest, TheClosestSplineIsTheFirstOfTheNearestCurves)
{
    Spline* below = m_Spline;
    PieceTest::ShapeSpline(*below, {{0, 0, 0}, {10, 0, 0}}, false);
    m_Editor.CreateSpline(); // no nodes, no curve: skipped
    Spline* above = m_Editor.CreateSpline();
    // An identity transform makes the node coordinates below equal to world coordinates, so the
    // distances can be read straight off them.
    above->SetTransform(Math::Mat4::Identity);
    PieceTest::ShapeSpline(*above, {{0, 10, 0}, {10, 10, 0}}, false);

    float distance = 0.0f;
    // The point at y 6 lies 4 from the curve at y 10 and 6 from the curve at y 0.
    EXPECT_EQ(m_Editor.FindClosestSpline(Math::Vec3(5, 6, 0), &distance), above);
    EXPECT_NEAR(distance, 4.0f, 0.1f);
    // At y 5 both curves are 5 away, so list order decides. The call also leaves out the distance
    // argument, which is optional.
    EXPECT_EQ(m_Editor.FindClosestSpline(Math::Vec3(5, 5, 0)), below) << "a tie keeps the first";
    // Once both curves are gone, the spline without nodes is still in the list, yet the answer is
    // null: a spline with no curve is never a candidate.
    m_Editor.RemoveSpline(below);
    m_Editor.RemoveSpline(above);
    EXPECT_EQ(m_Editor.FindClosestSpline(Math::Vec3(5, 5, 0), &distance), nullptr);
}

TEST_F(SplineEditorToolsTest, ASplitCutsAtTheOneSelectedInnerNodeWhichEndsBothParts)
{
    PieceTest::ShapeSpline(*m_Spline, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, false);
    m_Spline->Nodes[2].Torsion = 0.5f;
    m_Spline->Decorations.resize(2);
    // The copy has the same nodes as the edited spline, so when the split is refused for it the
    // reason can only be that the selection belongs to the other one.
    Spline* other = m_Editor.CopySpline(*m_Spline);
    m_Editor.SetTool(SplineEditor::ToolEdit);
    // Clicks the nodes at the given x positions. The first click is made without Shift and starts
    // a new selection, and the later ones hold Shift to add to it, so a row does not inherit the
    // nodes of the row before.
    const auto select = [this](const std::vector<float>& xs)
    {
        bool first = true;
        for (float x : xs)
        {
            if (!first)
                Hold(KeyLeftShift);
            m_Editor.SetPointer(Math::Vec2(x, 0));
            m_Editor.OnButtonDown(0);
            m_Editor.OnButtonUp(0);
            Release(KeyLeftShift);
            first = false;
        }
    };
    struct Case
    {
        const char* what;
        std::vector<float> selected;
        int tool;
        bool onOther;
        bool can;
    };
    // The one row that allows a split stands last because it leaves the node at 20 selected with
    // the edit tool active, which is the state the real split after the loop needs.
    const Case cases[] = {
        {"the first node", {0}, SplineEditor::ToolEdit, false, false},
        {"the last node", {30}, SplineEditor::ToolEdit, false, false},
        {"two nodes", {10, 20}, SplineEditor::ToolEdit, false, false},
        {"another tool", {20}, SplineEditor::ToolAddRemove, false, false},
        {"another spline", {20}, SplineEditor::ToolEdit, true, false},
        {"an inner node", {20}, SplineEditor::ToolEdit, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An earlier row may have left another tool active, and clicks select nodes only under the
        // edit tool. The row's own tool is therefore set after selecting.
        m_Editor.SetTool(SplineEditor::ToolEdit);
        select(c.selected);
        m_Editor.SetTool(c.tool);
        Spline& asked = c.onOther ? *other : *m_Spline;
        EXPECT_EQ(m_Editor.CanSplitAtSelection(asked), c.can);
        if (!c.can)
        {
            EXPECT_EQ(m_Editor.SplitSpline(asked), nullptr);
        }
    }

    // Four nodes become three and two, five in all, because the node at 20 is kept by the first
    // part and copied into the second.
    Spline* split = m_Editor.SplitSpline(*m_Spline);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(m_Editor.GetSplines().back().Get(), split);
    ASSERT_EQ(m_Spline->GetNodeCount(), 3);
    ASSERT_EQ(split->GetNodeCount(), 2);
    EXPECT_EQ(m_Spline->Nodes[2].Position, Math::Vec3(20, 0, 0));
    EXPECT_EQ(split->Nodes[0].Position, Math::Vec3(20, 0, 0));
    EXPECT_EQ(split->Nodes[0].Torsion, 0.5f) << "copied whole";
    EXPECT_EQ(split->Nodes[1].Position, Math::Vec3(30, 0, 0));
    // Both curves must already be rebuilt on return. The segments still add up to the original
    // three, 2 for the part that stays and 1 for the new one.
    EXPECT_EQ(m_Spline->Curve.GetSegmentCount(), 2);
    EXPECT_EQ(split->Curve.GetSegmentCount(), 1);
    EXPECT_EQ(m_Spline->Decorations.size(), 2u);
    EXPECT_TRUE(split->Decorations.empty());
}

// The edit tool holds decorations as parameters of the whole curve while it is active: a split must not
// move those on the part that stays.
TEST_F(SplineEditorToolsTest, ASplitKeepsTheDecorationsOfThePartThatStaysInPlace)
{
    PieceTest::ShapeSpline(*m_Spline, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, false);
    m_Spline->Decorations.resize(2);
    // Arc positions are fractions of the curve's length, here 30, so these decorations sit 5 and
    // 25 along, one on each side of the cut at 20.
    m_Spline->Decorations[0].ArcPosition = 5.0f / 30.0f;
    m_Spline->Decorations[1].ArcPosition = 25.0f / 30.0f;
    m_Editor.SetTool(SplineEditor::ToolEdit);
    m_Editor.SetPointer(Math::Vec2(20, 0));
    m_Editor.OnButtonDown(0);
    m_Editor.OnButtonUp(0);
    ASSERT_NE(m_Editor.SplitSpline(*m_Spline), nullptr);
    // Leaving the edit tool makes it write its held parameters back as arc positions, so the
    // values are read only after this switch.
    m_Editor.SetTool(SplineEditor::ToolAddRemove);
    // The stored fraction has to change for the place to stay the same: 5 of 20 is 0.25, whereas
    // the old 5 of 30 would now land at about 3.3. The second one lay at 25, beyond the new length
    // of 20, so it is held at the end, 1.
    EXPECT_NEAR(m_Spline->Decorations[0].ArcPosition, 5.0f / 20.0f, 1e-3f) << "still 5 along";
    EXPECT_NEAR(m_Spline->Decorations[1].ArcPosition, 1.0f, 1e-3f) << "from the part cut off, at the end";
}

// Recomputing an automatic node leaves the other nodes' handles to their own modes; an automatic end
// node mirrors its one neighbour handle.
TEST(SplineTangentsTest, AnAutomaticNodeRewritesOnlyItsOwnHandles)
{
    Spline spline;
    for (const Math::Vec3& point : {Math::Vec3(0, 0, 0), Math::Vec3(10, 0, 0), Math::Vec3(20, 0, 0)})
        spline.AppendNode()->Position = point;
    spline.Nodes[0].TangentMode = STM_Free;
    // This handle and the one set on the last node's outer side point along y, off the line of the
    // points, so any mirroring by the middle node's update would show.
    spline.Nodes[0].InHandle = Math::Vec3(0, 5, 0);
    spline.Nodes[0].OutHandle = Math::Vec3(3, 0, 0);
    spline.Nodes[1].TangentMode = STM_Auto;
    spline.Nodes[2].TangentMode = STM_Aligned;
    spline.Nodes[2].InHandle = Math::Vec3(-2, 0, 0);
    spline.Nodes[2].OutHandle = Math::Vec3(0, 7, 0);
    spline.ComputeNodeTangents(1);
    EXPECT_EQ(spline.Nodes[1].OutHandle, Math::Vec3(10, 0, 0));
    EXPECT_EQ(spline.Nodes[1].InHandle, Math::Vec3(-10, 0, 0));
    EXPECT_EQ(spline.Nodes[0].InHandle, Math::Vec3(0, 5, 0)) << "a free end keeps its handle";
    EXPECT_EQ(spline.Nodes[2].OutHandle, Math::Vec3(0, 7, 0)) << "an aligned end keeps its handle";

    spline.Nodes[0].TangentMode = STM_Auto;
    // The first node has a neighbour on one side only. Its out-handle reaches that neighbour, and
    // the in-handle is the same vector negated, replacing the free value set earlier.
    spline.ComputeNodeTangents(0);
    EXPECT_EQ(spline.Nodes[0].OutHandle, Math::Vec3(10, 0, 0));
    EXPECT_EQ(spline.Nodes[0].InHandle, Math::Vec3(-10, 0, 0)) << "an automatic end mirrors";
}

// Two splines A (the target) and B (the source), aligned nodes with handles 3 long along x in A and
// along y in B, so a copy's handles show whether they turned round.
class SplineJoinTest : public ::testing::Test
{
protected:
    SplineJoinTest()
    {
        m_Target = m_Editor.CreateSpline();
        m_Source = m_Editor.CreateSpline();
    }

    // Replaces all nodes, so a table row can reuse the same two splines without traces of the
    // previous join. The curve is rebuilt last, after the positions and handles it is made from.
    static void Place(Spline& spline, const std::vector<Math::Vec3>& points, const Math::Vec3& handle)
    {
        spline.Nodes.clear();
        for (const Math::Vec3& point : points)
        {
            // The reference is used only until the next AppendNode, which may move the nodes in
            // memory.
            SplineNode& node = *spline.AppendNode();
            node.Position = point;
            node.TangentMode = STM_Aligned;
            node.OutHandle = handle;
            node.InHandle = -handle;
        }
        spline.RebuildCurve();
    }

    // The x values in node order reveal in one comparison which ends met, whether they were welded
    // and in which direction the source was walked.
    std::vector<float> TargetXs() const
    {
        std::vector<float> xs;
        for (const SplineNode& node : m_Target->Nodes)
            xs.push_back(node.Position.x);
        return xs;
    }

    SplineEditor m_Editor;
    Spline* m_Target = nullptr;
    Spline* m_Source = nullptr;
};

TEST_F(SplineJoinTest, TheNearestEndsJoinWeldedBelowThreeWalkingTheSourceAwayFromTheJoint)
{
    struct Case
    {
        const char* what;
        std::vector<Math::Vec3> source;
        std::vector<float> xs;
        float copiedOutY; // the out-handle y of the copied source node farthest from the joint
    };
    // The target runs from 0 to 10. A gap of 2.9 welds 10 and 12.9 into their mean, 11.45, while a
    // gap of exactly 3 keeps both nodes. Where two first or two last ends meet, the source is
    // walked backwards and each copied node swaps its handles, turning 3 into -3. In the last row
    // all four end pairs are about 7.07 apart, and the source goes in front of the target
    // unturned.
    const Case cases[] = {
        {"source first at target last, 2.9 apart: welded",
         {{12.9f, 0, 0}, {22.9f, 0, 0}},
         {0, 11.45f, 22.9f},
         3},
        {"3.0 apart: both ends kept", {{13, 0, 0}, {23, 0, 0}}, {0, 10, 13, 23}, 3},
        {"source last at target first", {{-22, 0, 0}, {-2, 0, 0}}, {-22, -1, 10}, 3},
        {"source first at target first: walked against", {{-2, 0, 0}, {-12, 0, 0}}, {-12, -1, 10}, -3},
        {"source last at target last: walked against", {{22, 0, 0}, {12, 0, 0}}, {0, 11, 22}, -3},
        {"equal distances: source last before target first", {{5, 5, 0}, {5, 5, 0}}, {5, 5, 0, 10}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Place(*m_Target, {{0, 0, 0}, {10, 0, 0}}, Math::Vec3(3, 0, 0));
        Place(*m_Source, c.source, Math::Vec3(0, 3, 0));
        m_Editor.JoinSplines(*m_Source, *m_Target);
        const std::vector<float> xs = TargetXs();
        ASSERT_EQ(xs.size(), c.xs.size());
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.xs[i], 1e-4f) << i;
        // The target starts at x 0, so a front value of 0 means the source was added behind it and
        // its farthest node is the last. Otherwise it was added in front and that node is the
        // first.
        const SplineNode& far = c.xs.front() == 0 ? m_Target->Nodes.back() : m_Target->Nodes.front();
        EXPECT_NEAR(far.OutHandle.y, c.copiedOutY, 1e-4f);
        EXPECT_EQ(m_Source->GetNodeCount(), static_cast<int>(c.source.size())) << "the source is left alone";
        EXPECT_EQ(m_Target->Curve.GetSegmentCount(), static_cast<int>(c.xs.size()) - 1);
    }
}

TEST_F(SplineJoinTest, TheSourceNodesComeIntoTheTargetsFrame)
{
    // The source's frame is shifted by 50, so its local -37 and -27 become 13 and 23. That leaves
    // a gap of 3 to the target's end, enough to avoid a weld and keep every copied node visible.
    Math::Mat4 frame;
    frame.SetPosition(Math::Vec3(50, 0, 0));
    m_Source->SetTransform(frame);
    Place(*m_Target, {{0, 0, 0}, {10, 0, 0}}, Math::Vec3(3, 0, 0));
    Place(*m_Source, {{-37, 0, 0}, {-27, 0, 0}}, Math::Vec3(0, 3, 0));
    m_Editor.JoinSplines(*m_Source, *m_Target);
    EXPECT_EQ(TargetXs(), std::vector<float>({0, 10, 13, 23}));
    EXPECT_EQ(m_Target->Nodes[3].OutHandle, Math::Vec3(0, 3, 0)) << "a handle is a direction: no shift";
}

// The source's handle that a weld takes over is a direction in the source's frame: it turns into the
// target's, as every copied node's handles do.
TEST_F(SplineJoinTest, AWeldTurnsTheSourcesHandleIntoTheTargetsFrame)
{
    for (const int mode : {STM_Free, STM_Aligned})
    {
        SCOPED_TRACE(mode);
        // A quarter turn lays the source's y axis along the target's x axis, and the shift puts
        // its first node at 11, only 1 from the target's end, so the two weld. A handle left
        // unturned would still point along y.
        Math::Mat4 frame = Math::Mat4::MakeRotation(Math::Vec3(0.0f, 0.0f, 1.5707964f));
        frame.SetPosition(Math::Vec3(11, 0, 0));
        m_Source->SetTransform(frame);
        Place(*m_Target, {{0, 0, 0}, {10, 0, 0}}, Math::Vec3(3, 0, 0));
        Place(*m_Source, {{0, 0, 0}, {0, -8, 0}}, Math::Vec3(0, -4, 0));
        m_Target->Nodes[1].TangentMode = mode;
        m_Editor.JoinSplines(*m_Source, *m_Target);
        ASSERT_EQ(m_Target->GetNodeCount(), 3);
        // TransformVector turns without shifting, which is right for a direction. Taking the
        // expected value from the frame itself keeps the check independent of which way a positive
        // angle turns.
        const Math::Vec3 turned = frame.TransformVector(Math::Vec3(0, -4, 0));
        const SplineNode& joint = m_Target->Nodes[1];
        if (mode == STM_Free)
        {
            EXPECT_NEAR(joint.OutHandle.x, turned.x, 1e-4f);
            EXPECT_NEAR(joint.OutHandle.y, turned.y, 1e-4f);
        }
        else
        {
            // Both inward handles point back along x: the joint keeps its line.
            EXPECT_NEAR(joint.OutHandle.y, 0.0f, 1e-4f);
            EXPECT_NEAR(joint.InHandle.y, 0.0f, 1e-4f);
        }
        // The copied node carries on along the target's line.
        EXPECT_NEAR(m_Target->Nodes[2].Position.y, 0.0f, 1e-3f);
    }
}

TEST_F(SplineJoinTest, AWeldTakesTheMeansAndAModeFromBothEnds)
{
    const float r = std::sqrt(0.5f);
    struct Case
    {
        const char* what;
        int targetMode, sourceMode;
        int mode;
        Math::Vec3 inHandle, outHandle;
    };
    // The joint lies at 11 between neighbours at 0 and 20, so automatic handles are -11 and 9. A
    // free joint keeps the target's in-handle and takes the source's out-handle. Two aligned ends
    // share the direction halfway between x and y, where each component is r, while the lengths 3
    // and 4 stay on their own sides.
    const Case cases[] = {
        {"either auto: auto, pointing at the neighbours",
         STM_Aligned,
         STM_Auto,
         STM_Auto,
         {-11, 0, 0},
         {9, 0, 0}},
        {"either free: the source's handle into it", STM_Free, STM_Aligned, STM_Free, {-3, 0, 0}, {0, 4, 0}},
        {"both aligned: between both inward handles",
         STM_Aligned,
         STM_Aligned,
         STM_Aligned,
         {-3 * r, -3 * r, 0},
         {4 * r, 4 * r, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Place(*m_Target, {{0, 0, 0}, {10, 0, 0}}, Math::Vec3(3, 0, 0));
        Place(*m_Source, {{12, 0, 0}, {20, 0, 0}}, Math::Vec3(0, 4, 0));
        m_Target->Nodes[1].TangentMode = c.targetMode;
        // Only the target's end is given these values. The expected means of 1.5 and 0.5 come from
        // averaging them with a fresh node's 1 and 0.
        m_Target->Nodes[1].DepthScale = 2.0f;
        m_Target->Nodes[1].Torsion = 1.0f;
        m_Source->Nodes[0].TangentMode = c.sourceMode;
        m_Editor.JoinSplines(*m_Source, *m_Target);
        ASSERT_EQ(m_Target->GetNodeCount(), 3);
        const SplineNode& joint = m_Target->Nodes[1];
        EXPECT_EQ(joint.Position, Math::Vec3(11, 0, 0));
        EXPECT_FLOAT_EQ(joint.DepthScale, 1.5f);
        EXPECT_FLOAT_EQ(joint.Torsion, 0.5f);
        EXPECT_EQ(joint.TangentMode, c.mode);
        EXPECT_NEAR(joint.InHandle.x, c.inHandle.x, 1e-4f);
        EXPECT_NEAR(joint.InHandle.y, c.inHandle.y, 1e-4f);
        EXPECT_NEAR(joint.OutHandle.x, c.outHandle.x, 1e-4f);
        EXPECT_NEAR(joint.OutHandle.y, c.outHandle.y, 1e-4f);
    }
}

TEST_F(SplineJoinTest, AJoinRecomputesOnlyTheNodesThatExist)
{
    // With a single target node the joint has a neighbour on one side only. The source is walked
    // backwards in front of it: 12 comes first, then 0 and 2 weld into 1.
    Place(*m_Target, {{0, 0, 0}}, Math::Vec3(3, 0, 0));
    Place(*m_Source, {{2, 0, 0}, {12, 0, 0}}, Math::Vec3(3, 0, 0));
    m_Editor.JoinSplines(*m_Source, *m_Target);
    // The one node is first and last: the source's first end meets it as the target's first.
    EXPECT_EQ(TargetXs(), std::vector<float>({12, 1}));

    Place(*m_Source, {}, Math::Vec3(3, 0, 0));
    m_Editor.JoinSplines(*m_Source, *m_Target);
    EXPECT_EQ(m_Target->GetNodeCount(), 2) << "nothing to join";
    // An empty target has no end to meet, so it stays empty rather than taking over the other
    // spline's nodes.
    m_Editor.JoinSplines(*m_Target, *m_Source);
    EXPECT_EQ(m_Source->GetNodeCount(), 0);
}

} // namespace
} // namespace Vorn
