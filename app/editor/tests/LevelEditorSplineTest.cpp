/*
 * Drives spline editing through the level editor page, against a rig that supplies the page, its
 * data files and its pieces. Some tests call the page's commands directly, while others step it
 * frame by frame with a simulated pointer and keyboard. A spline is reached both through the piece
 * that carries it and through the page's spline editor, so many tests compare the two after a
 * command. The template factory, widget manager, gizmo drawer and random generator are shared
 * singletons, so tests clear or seed them before they measure.
 */
#include "CF/TemplateFactory.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/InputEvent.h"
#include "Input/InputManager.h"
#include "Msg/Message.h"
#include "System/Random.h"
#include "TestSupport/LogCapture.h"
#include "UI/Pointer.h"
#include "UI/Widget.h"
#include "UI/WidgetEvents.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineDecoration.h"
#include "Vorn/SplineEditor.h"
#include "Vorn/SplinePiece.h"
#include "support/EditorInterface.h"
#include "support/EditorRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace EditorTest
{
namespace
{

using Vorn::LevelEditor;
using Vorn::SplineEditor;

// These codes travel two ways: HoldKey passes them to the rig's held-key state, PressKey packs one
// into a message.
constexpr unsigned char SplineTestKeyX = 0x2D;
constexpr unsigned char SplineTestKeyS = 0x1F;
constexpr unsigned char SplineTestKeyTab = 0x0F;

class LevelEditorSplineTest : public testing::Test
{
protected:
    LevelEditor& Page() { return m_Rig.Page(); }
    SplineEditor& Splines() { return Page().GetSplineEditor(); }
    Entities::EntitiesManager& Entities() { return Entities::EntitiesManager::Inst(); }

    // The template the editor makes new spline pieces from.
    void ProvideSplineTemplate()
    {
        // The markup names just a parent. The template is then known by the file's name, which is
        // what the editor asks for when it has to make a spline piece.
        m_Rig.Data().Write("splines/SplinePieceTpl.tpl", "<Template parent=\"SplinePiece\"/>");
        CF::TemplateFactory::Inst().LoadTemplates("splines/", false, false);
    }
    // Changes the held state, which the page reads in its next update. PressKey instead delivers a
    // single key event at once, without marking the key as held.
    void HoldKey(unsigned char key, bool down) { m_Rig.HoldKeys({key}, down); }
    void PressKey(unsigned char key)
    {
        Msg::Message message;
        message.SetIntData(key);
        Page().OnKeyPress(nullptr, &message, nullptr);
    }
    // One step of the page in an editing mode, as its update runs it, then one drawn frame.
    void EditStep(float x, float y, bool buttonDown)
    {
        // The order matters. The update runs before the button change is processed, so a press
        // made in this step first acts on the update of the next step. The painting test counts on
        // this when it expects nothing in the press step itself.
        Page().SetPointerPosition(Math::Vec3(x, y, 0.0f));
        UI::WidgetManager::Inst()->GetPointer(0)->SetButtonDown(0, buttonDown);
        Page().UpdateEditMode(20.0f);
        Page().ProcessPointerButtons();
        Page().CameraUpdate(*m_Camera, 0);
    }
    void Click(float x, float y)
    {
        // Sets the spline editor's own pointer, so no page update is needed. Press and release
        // happen at the same point, which makes it a click and not a drag.
        Splines().SetPointer(Math::Vec2(x, y));
        Page().ProcessSplineButton(0, true);
        Page().ProcessSplineButton(0, false);
    }
    int SplinePieceCount()
    {
        // Counts over the page's whole piece list, selected or not. The level properties and
        // crates are in that list too, hence the filter.
        int count = 0;
        for (Vorn::Piece* piece : Page().GetPieces())
            count += LevelEditor::IsSplinePiece(piece) ? 1 : 0;
        return count;
    }

    // Declaration order is construction order: the log listens before the rig sets itself up and
    // is destroyed after it, and m_Camera needs a finished m_Rig for its initializer.
    TestSupport::LogCapture m_Log;
    EditorRig m_Rig;
    Entities::Camera* m_Camera = m_Rig.AddCamera(Math::Vec3(0.0f, 0.0f, -50.0f));
};

TEST_F(LevelEditorSplineTest, WithoutTheSplineTemplateNoSplineIsEditedAndAnErrorIsLogged)
{
    // With nothing selected, asking for the edited spline tries to make a new piece. The missing
    // template turns that into a null result and a logged error, and starting the mode must then
    // leave the editor as it was.
    EXPECT_EQ(Page().GetEditedSpline(), nullptr);
    EXPECT_TRUE(m_Log.Contains("ERROR> No spline piece can be made from 'SplinePieceTpl'"));
    Page().StartSplineEditing(nullptr, nullptr, nullptr);
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
    EXPECT_EQ(Splines().GetCurrentTool(), SplineEditor::ToolNone);
    EXPECT_EQ(SplinePieceCount(), 0);
    EXPECT_TRUE(Splines().GetSplines().empty());
}

TEST_F(LevelEditorSplineTest, StartingSplineEditingMakesASplinePieceAndHandsItsSplineToTheEditTool)
{
    ProvideSplineTemplate();
    Page().StartSplineEditing(nullptr, nullptr, nullptr);
    // Entity registration is queued, so the new piece is flushed into the scene before it is
    // examined.
    Entities().Flush();
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeSplineEditing);
    EXPECT_EQ(Splines().GetCurrentTool(), SplineEditor::ToolEdit);
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    ASSERT_TRUE(LevelEditor::IsSplinePiece(Page().GetSelection().front()));
    auto* piece = static_cast<Vorn::SplinePiece*>(Page().GetSelection().front());
    ASSERT_NE(piece->GetSpline(), nullptr);
    // The tool must work on the piece's own spline and not on a copy, otherwise edits would not
    // show in the level.
    EXPECT_EQ(Splines().GetCurrentSpline(), piece->GetSpline());
    EXPECT_EQ(Splines().GetSplines().size(), 1u);
    EXPECT_EQ(static_cast<Vorn::Piece*>(piece)->GetTemplate(), "SplinePieceTpl");

    // Again in mode 2: the selected piece is the one edited.
    Page().StartSplineEditing(nullptr, nullptr, nullptr);
    // Had the second start ignored the selection, there would now be two spline pieces.
    EXPECT_EQ(SplinePieceCount(), 1);
    EXPECT_EQ(Page().GetEditedSpline(), piece);
}

TEST_F(LevelEditorSplineTest, HoldingXOrSSwitchesTheToolAndLettingGoSwitchesBack)
{
    // The rig builds this piece itself, so the test needs no spline template.
    Vorn::SplinePiece* piece = m_Rig.AddSplinePiece({{0, 0, 0}, {20, 0, 0}});
    Page().Select(piece);
    Page().StartSplineEditing(nullptr, nullptr, nullptr);
    struct Case
    {
        unsigned char key;
        int held;
    };
    for (const Case& c :
         {Case{SplineTestKeyX, SplineEditor::ToolAddRemove}, Case{SplineTestKeyS, SplineEditor::ToolScale}})
    {
        SCOPED_TRACE(c.held);
        HoldKey(c.key, true);
        // The tool follows the key in the update, so each change of the held state needs one
        // update before it can be checked.
        Page().UpdateSplineEditMode(20.0f);
        EXPECT_EQ(Splines().GetCurrentTool(), c.held);
        EXPECT_EQ(Splines().GetCurrentSpline(), piece->GetSpline());
        // A second update with the key still down shows that the tool follows the key's state and
        // does not flip on each step.
        Page().UpdateSplineEditMode(20.0f);
        EXPECT_EQ(Splines().GetCurrentTool(), c.held);
        HoldKey(c.key, false);
        Page().UpdateSplineEditMode(20.0f);
        EXPECT_EQ(Splines().GetCurrentTool(), SplineEditor::ToolEdit);
    }
    // The add/remove tool adds at the pointer while "x" is held.
    HoldKey(SplineTestKeyX, true);
    Page().UpdateSplineEditMode(20.0f);
    Page().UpdateSplineToolCursor();
    Page().SetPointerPosition(Math::Vec3(30, 0, 0));
    // ProcessSplineButton takes no coordinates, so the cursor has to be refreshed after the
    // pointer moves and before the press, or the node would land at the earlier position.
    Page().UpdateSplineToolCursor();
    Page().ProcessSplineButton(0, true);
    Page().ProcessSplineButton(0, false);
    HoldKey(SplineTestKeyX, false);
    ASSERT_EQ(piece->GetSpline()->GetNodeCount(), 3);
    // The spline ends at x = 20, so a point at 30 is appended as index 2 and not inserted between
    // the two existing nodes.
    EXPECT_FLOAT_EQ(piece->GetSpline()->Nodes[2].Position.x, 30.0f);
}

TEST_F(LevelEditorSplineTest, TwoSelectedSplinePiecesMergeIntoTheFirst)
{
    Vorn::SplinePiece* first = m_Rig.AddSplinePiece({{0, 0, 0}, {10, 0, 0}});
    // The gap between the first spline's end at 10 and this one's start at 11 is small enough to
    // weld. Two and three nodes, less the one shared, give four.
    Vorn::SplinePiece* second = m_Rig.AddSplinePiece({{11, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    Page().Select(first);
    Page().Select(second);
    Page().MergeOrSplitSplines(nullptr, nullptr, nullptr);
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    EXPECT_EQ(Page().GetSelection().front(), first);
    EXPECT_EQ(SplinePieceCount(), 1);
    EXPECT_EQ(Splines().GetSplines().size(), 1u) << "the second piece's spline went with it";
    ASSERT_EQ(first->GetSpline()->GetNodeCount(), 4) << "the touching ends welded";
    // The welded node sits halfway between the two ends: (10 + 11) / 2 = 10.5.
    EXPECT_FLOAT_EQ(first->GetSpline()->Nodes[1].Position.x, 10.5f);
    // The hint belongs to the refused case, so its timer stays at zero after a merge that worked.
    EXPECT_EQ(Page().GetHintTimer(), 0.0f);
}

TEST_F(LevelEditorSplineTest, WhenNeitherMergeNorSplitAppliesTheHintShows)
{
    Vorn::SplinePiece* full = m_Rig.AddSplinePiece({{0, 0, 0}, {10, 0, 0}});
    // An empty point list gives a spline piece whose spline exists but has no nodes, so there is
    // no end to join.
    Vorn::SplinePiece* empty = m_Rig.AddSplinePiece({});
    struct Case
    {
        const char* what;
        std::vector<Vorn::Piece*> selection;
    };
    const Case cases[] = {
        {"a spline without nodes", {full, empty}},
        {"one spline", {full}},
        {"a crate", {full, m_Rig.AddCrate(5, 5)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Pieces stay in the level from case to case; just the selection is rebuilt.
        Page().ClearSelection();
        for (Vorn::Piece* piece : c.selection)
            Page().Select(piece);
        Page().MergeOrSplitSplines(nullptr, nullptr, nullptr);
        EXPECT_FLOAT_EQ(Page().GetHintTimer(), 5.0f);
        // A refused command must change nothing: the selection keeps its size and the full spline
        // keeps both nodes.
        EXPECT_EQ(Page().GetSelection().size(), c.selection.size());
        EXPECT_EQ(full->GetSpline()->GetNodeCount(), 2);
    }
    // The two are full and empty. The crate is not a spline piece, and no case created or removed
    // one.
    EXPECT_EQ(SplinePieceCount(), 2);
}

TEST_F(LevelEditorSplineTest, ASplitAtAnInnerNodeMakesASecondPieceForItsSecondPart)
{
    Vorn::SplinePiece* piece = m_Rig.AddSplinePiece({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    Page().Select(piece);
    Page().StartSplineEditing(nullptr, nullptr, nullptr);
    // Node 2 lies at x = 20, so this click selects it. A split needs one selected node with
    // neighbours on both sides.
    Click(20, 0);
    ASSERT_EQ(Splines().GetEditTool().GetSelection().size(), 1u);

    Page().MergeOrSplitSplines(nullptr, nullptr, nullptr);
    // The second piece is registered through the queue; without the flush the lookup by id below
    // could miss it.
    Entities().Flush();
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
    EXPECT_EQ(Splines().GetCurrentTool(), SplineEditor::ToolNone);
    EXPECT_TRUE(Page().GetSelection().empty());
    ASSERT_EQ(SplinePieceCount(), 2);
    Vorn::SplinePiece* clone = nullptr;
    // The page does not return the new piece, so it is found as the spline piece that is not the
    // original.
    for (Vorn::Piece* other : Page().GetPieces())
        if (LevelEditor::IsSplinePiece(other) && other != piece)
            clone = static_cast<Vorn::SplinePiece*>(other);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->GetId(), piece->GetId());
    EXPECT_EQ(Entities().QueryEntity(clone->GetId()), clone) << "registered";
    // The split node ends up in both parts: 0, 10, 20 stay and 20, 30 go to the new piece, so four
    // nodes become five.
    ASSERT_EQ(piece->GetSpline()->GetNodeCount(), 3);
    ASSERT_EQ(clone->GetSpline()->GetNodeCount(), 2);
    EXPECT_FLOAT_EQ(clone->GetSpline()->Nodes[0].Position.x, 20.0f);
    // Two references each, one from the spline editor and one from the piece. A higher count would
    // keep the spline alive after its piece is deleted.
    EXPECT_EQ(Splines().FindHandle(piece->GetSpline())->GetReferenceCount(), 2);
    EXPECT_EQ(Splines().FindHandle(clone->GetSpline())->GetReferenceCount(), 2);
}

TEST_F(LevelEditorSplineTest, TheBrushPaintsAndErasesOnlyOnASplineWithinTen)
{
    Vorn::SplinePiece* piece = m_Rig.AddSplinePiece({{0, 0, 0}, {20, 0, 0}});
    // The brush is not registered with the scene, so the test owns it.
    std::unique_ptr<Vorn::SplineDecoration> owned(
        static_cast<Vorn::SplineDecoration*>(Vorn::SplineDecoration::Inst()));
    Vorn::SplineDecoration* brush = owned.get();
    brush->SetMeshTemplateName("stone");
    brush->SetDensity(1.5f);
    // A fixed seed makes the random part of painting repeatable.
    Tsrand(7, 0);
    // The spline runs along y = 0, so y is the distance to it: 10.5 is just outside the limit of
    // ten and 2 is well inside.
    Page().PaintDecorationAt(brush, Math::Vec2(10, 10.5f));
    EXPECT_TRUE(piece->GetSpline()->Decorations.empty()) << "10.5 away";
    Page().PaintDecorationAt(brush, Math::Vec2(10, 2));
    ASSERT_EQ(piece->GetSpline()->Decorations.size(), 1u);
    // Passing 30 does not widen the reach to the spline: from 10.5 away nothing is erased, while
    // the same 30 at distance 2 removes the instance.
    Page().EraseDecorationAt(Math::Vec2(10, 10.5f), 30.0f);
    EXPECT_EQ(piece->GetSpline()->Decorations.size(), 1u);
    Page().EraseDecorationAt(Math::Vec2(10, 2), 30.0f);
    EXPECT_TRUE(piece->GetSpline()->Decorations.empty());
}

TEST_F(LevelEditorSplineTest, ASplinePieceDrawsItsSplineOutsideSplineEditing)
{
    Vorn::SplinePiece* piece = m_Rig.AddSplinePiece({{0, 0, 0}, {20, 0, 0}});
    Vorn::Piece* crate = m_Rig.AddCrate(5, 5);
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    // Shapes pile up in the shared drawer until it is cleared, so each measurement starts with a
    // clear.
    drawer.Clear();
    // The result tells whether the piece has a spline, not whether something was drawn. In spline
    // editing it is still true although no shape is added.
    EXPECT_FALSE(Page().DrawPieceSpline(crate, Math::Color(1, 1, 1, 1)));
    EXPECT_TRUE(drawer.GetShapes().empty());
    EXPECT_TRUE(Page().DrawPieceSpline(piece, Math::Color(0, 1, 0, 1)));
    ASSERT_FALSE(drawer.GetShapes().empty());
    EXPECT_EQ(drawer.GetShapes().front().Colors[0], Math::Color(0, 1, 0, 1));

    Page().Select(piece);
    Page().StartSplineEditing(nullptr, nullptr, nullptr);
    drawer.Clear();
    EXPECT_TRUE(Page().DrawPieceSpline(piece, Math::Color(0, 1, 0, 1)));
    EXPECT_TRUE(drawer.GetShapes().empty()) << "the spline editor draws it";
    Page().DrawSplineModes();
    ASSERT_FALSE(drawer.GetShapes().empty());
    // The first shape is text and not a curve, so the mode's help is drawn ahead of the spline.
    EXPECT_EQ(drawer.GetShapes().front().Kind, Utilities::GizmoDrawer::ShapeKind::Text2D);
    drawer.Clear();
}

TEST_F(LevelEditorSplineTest, TheSelectionFeedbackShowsASelectedSplineAndInModeTwoTheSplineEditor)
{
    Vorn::SplinePiece* piece = m_Rig.AddSplinePiece({{0, 0, 0}, {20, 0, 0}});
    Page().Select(piece);
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    // Reads the drawer anew on each call, so one lambda serves both before and after the mode
    // changes.
    const auto count = [&drawer](Utilities::GizmoDrawer::ShapeKind kind)
    {
        int shapes = 0;
        for (const Utilities::GizmoDrawer::Shape& shape : drawer.GetShapes())
            shapes += shape.Kind == kind ? 1 : 0;
        return shapes;
    };
    drawer.Clear();
    Page().DrawSelection(*m_Camera, 0);
    // Five pieces of curve, and on each of the two nodes two handles and a cross; no pick box.
    EXPECT_EQ(count(Utilities::GizmoDrawer::ShapeKind::Line), 5 + 2 * 4);
    EXPECT_EQ(count(Utilities::GizmoDrawer::ShapeKind::Box), 0);

    Page().StartSplineEditing(nullptr, nullptr, nullptr);
    drawer.Clear();
    Page().DrawSelection(*m_Camera, 0);
    EXPECT_EQ(count(Utilities::GizmoDrawer::ShapeKind::Text2D), 1) << "the edit tool's help";
    // While edited, the same segment is drawn with ten lines, giving 10 + 8 = 18. If the selection
    // also drew its own version, 13 more would appear.
    EXPECT_EQ(count(Utilities::GizmoDrawer::ShapeKind::Line), 10 + 2 * 4) << "the edit tool's curve alone";
    drawer.Clear();
}

TEST_F(LevelEditorSplineTest, InSplineEditingThePointerDragsANodeAndWithXHeldAddsOne)
{
    Vorn::SplinePiece* piece = m_Rig.AddSplinePiece({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    Page().Select(piece);
    // A spline piece is already selected, so Tab edits that one and no template is needed.
    PressKey(SplineTestKeyTab);
    ASSERT_EQ(Page().GetEditMode(), LevelEditor::ModeSplineEditing);
    const Vorn::Spline& spline = *piece->GetSpline();

    // A drag of node 1, snapped to the editor's grid of 2.5.
    EditStep(10, 0, false);
    // The step before had the button up over the node, so this one is a fresh press that grabs
    // node 1.
    EditStep(10, 0, true);
    EditStep(12.4f, 4.6f, true);
    EditStep(12.4f, 4.6f, false);
    // Each axis rounds to the nearest multiple of 2.5: 12.4 / 2.5 = 4.96 gives 5 and so 12.5, and
    // 4.6 / 2.5 = 1.84 gives 2 and so 5.
    EXPECT_EQ(spline.Nodes[1].Position, Math::Vec3(12.5f, 5.0f, 0.0f));

    // "x" held: a click past the end adds a node there; let go, the edit tool again.
    HoldKey(SplineTestKeyX, true);
    // A step with the button up lets the update switch tools first; a press in this step would
    // still meet the edit tool.
    EditStep(29, 1, false);
    EXPECT_EQ(Splines().GetCurrentTool(), SplineEditor::ToolAddRemove);
    EditStep(29, 1, true);
    EditStep(29, 1, false);
    HoldKey(SplineTestKeyX, false);
    // The tool changes back in the update, so letting go of the key needs one more step to show.
    EditStep(29, 1, false);
    EXPECT_EQ(Splines().GetCurrentTool(), SplineEditor::ToolEdit);
    ASSERT_EQ(spline.GetNodeCount(), 4);
    // Added nodes snap as well: 29 / 2.5 = 11.6 gives 12 and so 30, and 1 / 2.5 = 0.4 gives 0.
    EXPECT_EQ(spline.Nodes[3].Position, Math::Vec3(30.0f, 0.0f, 0.0f));

    // Tab leaves spline editing through the select tool.
    PressKey(SplineTestKeyTab);
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
    EXPECT_EQ(Splines().GetCurrentTool(), SplineEditor::ToolNone);
    EXPECT_EQ(Splines().GetCurrentSpline(), nullptr);
    // Leaving the mode detaches the spline editor from the spline but leaves the piece and its
    // edits in place.
    EXPECT_EQ(piece->GetSpline()->GetNodeCount(), 4);
}

TEST_F(LevelEditorSplineTest, TabStartsSplineEditingOnlyWhenTheEditorIsFree)
{
    // The selected crate has no spline, so Tab has to make a new piece and needs the template for
    // it.
    ProvideSplineTemplate();
    Vorn::Piece* crate = m_Rig.AddCrate(5, 5);
    Page().Select(crate);
    Page().StartSelectionDrag(false);
    PressKey(SplineTestKeyTab);
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeDragging) << "not while a piece is dragged";
    Page().CancelDrag();
    PressKey(SplineTestKeyTab);
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeSplineEditing);
    // The new spline piece replaces the crate in the selection; it does not join it.
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    EXPECT_TRUE(LevelEditor::IsSplinePiece(Page().GetSelection().front())) << "a new spline piece";
    PressKey(SplineTestKeyTab);
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
    EXPECT_TRUE(Page().GetSelection().empty()) << "the new spline had no nodes and went";
}

TEST_F(LevelEditorSplineTest, TheMoveAndEraseButtonsStartSplineEditingAndMergeOrSplit)
{
    ProvideSplineTemplate();
    // The buttons and their handlers exist once the interface is loaded, so this comes before the
    // first raise.
    LoadEditorInterface(m_Rig);
    const auto raise = [](const char* name)
    {
        UI::Widget* button =
            UI::WidgetManager::Inst()->FindWidget(std::string("/LevelEditor/Inventory/") + name, false);
        // A failed assertion in a lambda leaves just the lambda, so the test itself goes on to its
        // later checks.
        ASSERT_NE(button, nullptr) << name;
        Msg::Message message;
        EXPECT_FALSE(button->RaiseEvent(UI::PointerUnClickEvent, message)) << name;
    };
    raise("InventoryWindowMove");
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeSplineEditing);
    EXPECT_EQ(Splines().GetCurrentTool(), SplineEditor::ToolEdit);
    // The erase button is the merge-or-split command here. The spline just made has no nodes, so
    // the command is refused and spline editing stays on.
    raise("InventoryWindowErase");
    EXPECT_FLOAT_EQ(Page().GetHintTimer(), 5.0f) << "no node to split at";
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeSplineEditing);
}

TEST_F(LevelEditorSplineTest, AHeldButtonPaintsAtTheBrushRateAndTheRightButtonErases)
{
    // The two brushes differ in SpawnVel: pebbles set it to 2 and stones leave it out, which gives
    // the two painting patterns checked below. They are loaded ahead of the interface because the
    // test looks them up in its inventory.
    m_Rig.Data().Write("brushes/Pebbles.tpl",
                       "<Template parent=\"SplineDecoration\"><MeshTemplateName> pebble "
                       "</MeshTemplateName><Density> 1.5 </Density><SpawnVel> 2.0 "
                       "</SpawnVel></Template>");
    m_Rig.Data().Write("brushes/Stones.tpl", "<Template parent=\"SplineDecoration\"><MeshTemplateName> stone "
                                             "</MeshTemplateName><Density> 1.5 </Density></Template>");
    CF::TemplateFactory::Inst().LoadTemplates("brushes/", false, false);
    LoadEditorInterface(m_Rig);
    Vorn::SplinePiece* piece = m_Rig.AddSplinePiece({{0, 0, 0}, {400, 0, 0}});
    const auto& decorations = piece->GetSpline()->Decorations;
    struct Case
    {
        const char* brush;
        std::vector<std::pair<int, size_t>> stepsAndCounts; // steps held after the press, instances then
    };
    // Pebbles fit two instances a second at 20 ms a step, one every 25 steps: none by step 20, one
    // by 30, two by 60. Stones put down one on the first held step and no more, however long the
    // button stays down.
    const Case cases[] = {
        {"pebbles", {{0, 0}, {20, 0}, {30, 1}, {60, 2}}},
        {"stones", {{0, 0}, {1, 1}, {60, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.brush);
        Tsrand(11, 0);
        LevelEditor::InventoryEntry* entry = nullptr;
        for (const auto& item : Page().GetInventory())
            if (item.second->TemplateName == c.brush)
                entry = item.second;
        ASSERT_NE(entry, nullptr);
        Msg::Message message;
        // Raising the entry's button event picks the brush the way a click in the inventory does.
        entry->Button->RaiseEvent(UI::PointerUnClickEvent, message);
        ASSERT_EQ(Page().GetEditMode(), LevelEditor::ModeDecorationPainting);

        EditStep(200, 1, false);
        EditStep(200, 1, true);
        // The step numbers are totals since the press, so held runs on through the pairs: from 20
        // to 30 is ten more steps.
        int held = 0;
        for (const auto& [steps, count] : c.stepsAndCounts)
        {
            for (; held < steps; ++held)
                EditStep(200, 1, true);
            EXPECT_EQ(decorations.size(), count) << "after " << steps << " steps";
        }
        EditStep(200, 1, false);
        // The right button is processed before the update here, the reverse of EditStep, so one
        // update is enough to erase.
        UI::WidgetManager::Inst()->GetPointer(0)->SetButtonDown(1, true);
        Page().ProcessPointerButtons();
        Page().UpdateEditMode(20.0f);
        UI::WidgetManager::Inst()->GetPointer(0)->SetButtonDown(1, false);
        Page().ProcessPointerButtons();
        // This also gives the next brush an empty spline to count from.
        EXPECT_TRUE(decorations.empty()) << "erased around the pointer";
    }
}

} // namespace
} // namespace EditorTest
