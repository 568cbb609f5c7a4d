#include "CF/TemplateFactory.h"
#include "Entities/EntitiesManager.h"
#include "Input/InputEvent.h"
#include "Input/InputManager.h"
#include "System/Random.h"
#include "TestSupport/LogCapture.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineDecoration.h"
#include "Vorn/SplineEditor.h"
#include "Vorn/SplinePiece.h"
#include "support/EditorRig.h"
#include "support/SplineShapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace EditorTest
{
namespace
{

using Vorn::LevelEditor;
using Vorn::SplineEditor;

constexpr unsigned char SplineTestKeyX = 0x2D;
constexpr unsigned char SplineTestKeyS = 0x1F;

class LevelEditorSplineTest : public testing::Test
{
protected:
    LevelEditor& Page() { return m_Rig.Page(); }
    SplineEditor& Splines() { return Page().GetSplineEditor(); }
    Entities::EntitiesManager& Entities() { return Entities::EntitiesManager::Inst(); }

    // The template the editor makes new spline pieces from.
    void ProvideSplineTemplate()
    {
        m_Rig.Data().Write("splines/SplinePieceTpl.tpl", "<Template parent=\"SplinePiece\"/>");
        CF::TemplateFactory::Inst().LoadTemplates("splines/", false, false);
    }
    // A spline piece holding one of the spline editor's splines, through the points.
    Vorn::SplinePiece* AddSplinePiece(const std::vector<Math::Vec3>& points)
    {
        auto* piece = static_cast<Vorn::SplinePiece*>(Vorn::SplinePiece::Inst());
        piece->SetId(Entities().GenerateUniqueEntityId(1));
        Vorn::Spline* spline = Splines().CreateSpline();
        PieceTest::ShapeSpline(*spline, points, false);
        piece->RebuildCurve(*Splines().FindHandle(spline), false);
        Page().AddPiece(piece, System::TString());
        Entities().Register(piece, true, CF::LoadingSessionHolder(), true, 0);
        Entities().Flush();
        return piece;
    }
    void HoldKey(unsigned char key, bool down)
    {
        m_Rig.Input({Input::InputEvent::Key(key, down)});
        Input::InputManager::Inst().GetKeyboard().Read();
    }
    void Click(float x, float y)
    {
        Splines().SetPointer(Math::Vec2(x, y));
        Page().ProcessSplineButton(0, true);
        Page().ProcessSplineButton(0, false);
    }
    int SplinePieceCount()
    {
        int count = 0;
        for (Vorn::Piece* piece : Page().GetPieces())
            count += LevelEditor::IsSplinePiece(piece) ? 1 : 0;
        return count;
    }

    TestSupport::LogCapture m_Log;
    EditorRig m_Rig;
};

TEST_F(LevelEditorSplineTest, WithoutTheSplineTemplateNoSplineIsEditedAndAnErrorIsLogged)
{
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
    Entities().Flush();
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeSplineEditing);
    EXPECT_EQ(Splines().GetCurrentTool(), SplineEditor::ToolEdit);
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    ASSERT_TRUE(LevelEditor::IsSplinePiece(Page().GetSelection().front()));
    auto* piece = static_cast<Vorn::SplinePiece*>(Page().GetSelection().front());
    ASSERT_NE(piece->GetSpline(), nullptr);
    EXPECT_EQ(Splines().GetCurrentSpline(), piece->GetSpline());
    EXPECT_EQ(Splines().GetSplines().size(), 1u);
    EXPECT_EQ(static_cast<Vorn::Piece*>(piece)->GetTemplate(), "SplinePieceTpl");

    // Again in mode 2: the selected piece is the one edited.
    Page().StartSplineEditing(nullptr, nullptr, nullptr);
    EXPECT_EQ(SplinePieceCount(), 1);
    EXPECT_EQ(Page().GetEditedSpline(), piece);
}

TEST_F(LevelEditorSplineTest, HoldingXOrSSwitchesTheToolAndLettingGoSwitchesBack)
{
    Vorn::SplinePiece* piece = AddSplinePiece({{0, 0, 0}, {20, 0, 0}});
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
        Page().UpdateSplineEditMode(20.0f);
        EXPECT_EQ(Splines().GetCurrentTool(), c.held);
        EXPECT_EQ(Splines().GetCurrentSpline(), piece->GetSpline());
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
    Page().UpdateSplineToolCursor();
    Page().ProcessSplineButton(0, true);
    Page().ProcessSplineButton(0, false);
    HoldKey(SplineTestKeyX, false);
    ASSERT_EQ(piece->GetSpline()->GetNodeCount(), 3);
    EXPECT_FLOAT_EQ(piece->GetSpline()->Nodes[2].Position.x, 30.0f);
}

TEST_F(LevelEditorSplineTest, TwoSelectedSplinePiecesMergeIntoTheFirst)
{
    Vorn::SplinePiece* first = AddSplinePiece({{0, 0, 0}, {10, 0, 0}});
    Vorn::SplinePiece* second = AddSplinePiece({{11, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    Page().Select(first);
    Page().Select(second);
    Page().MergeOrSplitSplines(nullptr, nullptr, nullptr);
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    EXPECT_EQ(Page().GetSelection().front(), first);
    EXPECT_EQ(SplinePieceCount(), 1);
    EXPECT_EQ(Splines().GetSplines().size(), 1u) << "the second piece's spline went with it";
    ASSERT_EQ(first->GetSpline()->GetNodeCount(), 4) << "the touching ends welded";
    EXPECT_FLOAT_EQ(first->GetSpline()->Nodes[1].Position.x, 10.5f);
    EXPECT_EQ(Page().GetHintTimer(), 0.0f);
}

TEST_F(LevelEditorSplineTest, WhenNeitherMergeNorSplitAppliesTheHintShows)
{
    Vorn::SplinePiece* full = AddSplinePiece({{0, 0, 0}, {10, 0, 0}});
    Vorn::SplinePiece* empty = AddSplinePiece({});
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
        Page().ClearSelection();
        for (Vorn::Piece* piece : c.selection)
            Page().Select(piece);
        Page().MergeOrSplitSplines(nullptr, nullptr, nullptr);
        EXPECT_FLOAT_EQ(Page().GetHintTimer(), 5.0f);
        EXPECT_EQ(Page().GetSelection().size(), c.selection.size());
        EXPECT_EQ(full->GetSpline()->GetNodeCount(), 2);
    }
    EXPECT_EQ(SplinePieceCount(), 2);
}

TEST_F(LevelEditorSplineTest, ASplitAtAnInnerNodeMakesASecondPieceForItsSecondPart)
{
    Vorn::SplinePiece* piece = AddSplinePiece({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    Page().Select(piece);
    Page().StartSplineEditing(nullptr, nullptr, nullptr);
    Click(20, 0);
    ASSERT_EQ(Splines().GetEditTool().GetSelection().size(), 1u);

    Page().MergeOrSplitSplines(nullptr, nullptr, nullptr);
    Entities().Flush();
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
    EXPECT_EQ(Splines().GetCurrentTool(), SplineEditor::ToolNone);
    EXPECT_TRUE(Page().GetSelection().empty());
    ASSERT_EQ(SplinePieceCount(), 2);
    Vorn::SplinePiece* clone = nullptr;
    for (Vorn::Piece* other : Page().GetPieces())
        if (LevelEditor::IsSplinePiece(other) && other != piece)
            clone = static_cast<Vorn::SplinePiece*>(other);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->GetId(), piece->GetId());
    EXPECT_EQ(Entities().QueryEntity(clone->GetId()), clone) << "registered";
    ASSERT_EQ(piece->GetSpline()->GetNodeCount(), 3);
    ASSERT_EQ(clone->GetSpline()->GetNodeCount(), 2);
    EXPECT_FLOAT_EQ(clone->GetSpline()->Nodes[0].Position.x, 20.0f);
    EXPECT_EQ(Splines().FindHandle(piece->GetSpline())->GetReferenceCount(), 2);
    EXPECT_EQ(Splines().FindHandle(clone->GetSpline())->GetReferenceCount(), 2);
}

TEST_F(LevelEditorSplineTest, TheBrushPaintsAndErasesOnlyOnASplineWithinTen)
{
    Vorn::SplinePiece* piece = AddSplinePiece({{0, 0, 0}, {20, 0, 0}});
    std::unique_ptr<Vorn::SplineDecoration> owned(
        static_cast<Vorn::SplineDecoration*>(Vorn::SplineDecoration::Inst()));
    Vorn::SplineDecoration* brush = owned.get();
    brush->SetMeshTemplateName("stone");
    brush->SetDensity(1.5f);
    Tsrand(7, 0);
    Page().PaintDecorationAt(brush, Math::Vec2(10, 10.5f));
    EXPECT_TRUE(piece->GetSpline()->Decorations.empty()) << "10.5 away";
    Page().PaintDecorationAt(brush, Math::Vec2(10, 2));
    ASSERT_EQ(piece->GetSpline()->Decorations.size(), 1u);
    Page().EraseDecorationAt(Math::Vec2(10, 10.5f), 30.0f);
    EXPECT_EQ(piece->GetSpline()->Decorations.size(), 1u);
    Page().EraseDecorationAt(Math::Vec2(10, 2), 30.0f);
    EXPECT_TRUE(piece->GetSpline()->Decorations.empty());
}

TEST_F(LevelEditorSplineTest, ASplinePieceDrawsItsSplineOutsideSplineEditing)
{
    Vorn::SplinePiece* piece = AddSplinePiece({{0, 0, 0}, {20, 0, 0}});
    Vorn::Piece* crate = m_Rig.AddCrate(5, 5);
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    drawer.Clear();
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
    EXPECT_EQ(drawer.GetShapes().front().Kind, Utilities::GizmoDrawer::ShapeKind::Text2D);
    drawer.Clear();
}

} // namespace
} // namespace EditorTest
