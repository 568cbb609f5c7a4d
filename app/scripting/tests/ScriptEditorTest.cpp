// Script links made in the level editor: a right drag from a script piece links it to the piece under the
// release, the link being drawn shows as a green line, a right press by a selected piece's link removes it,
// and the links live through Play and Stop and through an import under new ids.
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "System/AutoMemStream.h"
#include "TestSupport/LogCapture.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/LevelFiles.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/ScriptAction.h"
#include "Vorn/ScriptRelGroup.h"
#include "support/EditorRig.h"

#include <gtest/gtest.h>

namespace ScriptEditorTests
{

using EditorTest::EditorRig;
using Vorn::LevelEditor;
using Vorn::Piece;
using Vorn::ScriptPiece;

// Drives the level editor's page by hand to make, draw, remove, play and import script links. A
// test places the pointer and names the hovered piece with PointAt, then presses or releases a
// button, which runs one Step of the page; button 1 is the right one. PointAt has to come first,
// because the page reads the point and the hovered piece during that step. The group stands at the
// origin and the two bodies on the x and y axes, so distances to a link can be read off the
// coordinates.
class ScriptEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Rig.AddCamera(Math::Vec3(0.0f, 0.0f, 200.0f));
        // The pointer belongs to the shared widget manager, so a button left down by an earlier
        // test is let go before this one starts.
        Release(0);
        Release(1);
        m_Group = static_cast<Vorn::ScriptRelGroup*>(Add("ScriptRelGroup", 0.0f, 0.0f));
        m_Body = Add("DynamicBody", 20.0f, 0.0f);
        m_Plank = Add("DynamicBody", 0.0f, 20.0f);
    }
    void TearDown() override
    {
        Release(0);
        Release(1);
    }

    LevelEditor& Page() { return m_Rig.Page(); }
    UI::Pointer& Pointer() { return *UI::WidgetManager::Inst()->GetPointer(0); }

    Piece* Add(const char* name, float x, float y)
    {
        Math::Mat4 transform = Math::Mat4::Identity;
        transform.SetPosition(Math::Vec3(x, y, 0.0f));
        Piece* piece = Vorn::CreatePiece(name, transform, 0);
        Page().AddPiece(piece, System::TString());
        Entities::EntitiesManager::Inst().Flush();
        return piece;
    }
    void Step()
    {
        Page().UpdateEditMode(20.0f);
        Page().ProcessPointerButtons();
    }
    void Press(int button)
    {
        Pointer().SetButtonDown(button, true);
        Step();
    }
    void Release(int button)
    {
        Pointer().SetButtonDown(button, false);
        Step();
    }
    // Nothing is picked here: the hovered piece is given by hand and need not match the point. The
    // buttons act on both at the next Step.
    void PointAt(const Math::Vec2& point, Piece* hovered)
    {
        Page().SetPointerPosition(Math::Vec3(point.x, point.y, 0.0f));
        Page().SetHoveredPiece(hovered);
    }
    // A right drag from the group to the piece.
    void RightDrag(Piece* to)
    {
        // Starts at the origin, where SetUp put the group. No step runs between the move and the
        // release, so the release is handled with the target piece already hovered.
        PointAt(Math::Vec2(0.0f, 0.0f), m_Group);
        Press(1);
        PointAt(Math::Vec2(to->GetPosition().x, to->GetPosition().y), to);
        Release(1);
    }
    // Looks the group up afresh, so that a test need not rely on m_Group still being the page's
    // piece after Play or Stop. Null when the page has none.
    Vorn::ScriptRelGroup* FindGroup()
    {
        for (Piece* piece : Page().GetPieces())
            if (piece->GetClassId() == Vorn::ScriptRelGroup::StaticClassId)
                return static_cast<Vorn::ScriptRelGroup*>(piece);
        return nullptr;
    }

    TestSupport::LogCapture m_Log;
    EditorRig m_Rig;
    Vorn::ScriptRelGroup* m_Group = nullptr;
    Piece* m_Body = nullptr;
    Piece* m_Plank = nullptr;
};

TEST_F(ScriptEditorTest, ARightDragFromAScriptPieceLinksItToThePieceUnderTheRelease)
{
    PointAt(Math::Vec2(0.0f, 0.0f), m_Group);
    Press(1);
    EXPECT_EQ(Page().GetLinkSource(), m_Group);
    EXPECT_TRUE(Page().IsBusy());

    PointAt(Math::Vec2(12.0f, 5.0f), nullptr);
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    // Leaves only the shapes of the call below in the shared drawer.
    drawer.Clear();
    Page().DrawSelection(*Entities::EntitiesManager::Inst().GetFirstCamera(), 0);
    bool green = false;
    for (const auto& shape : drawer.GetShapes())
        green = green ||
                (shape.Kind == Utilities::GizmoDrawer::ShapeKind::Line && shape.From == Math::Vec3(0, 0, 0) &&
                 shape.To == Math::Vec3(12, 5, 0) && shape.Colors[0] == Math::Color(0, 1, 0, 1) &&
                 shape.Colors[1] == Math::Color(0, 1, 0, 1));
    EXPECT_TRUE(green) << "the link being made: a still green line to the pointer";
    drawer.Clear();

    PointAt(Math::Vec2(20.0f, 0.0f), m_Body);
    Release(1);
    EXPECT_EQ(Page().GetLinkSource(), nullptr);
    EXPECT_EQ(m_Group->GetRelationshipIds(), ScriptPiece::IdList({m_Body->GetId()}));

    // Released over nothing, the link is dropped.
    PointAt(Math::Vec2(0.0f, 0.0f), m_Group);
    Press(1);
    PointAt(Math::Vec2(50.0f, 50.0f), nullptr);
    Release(1);
    EXPECT_EQ(Page().GetLinkSource(), nullptr);
    EXPECT_EQ(m_Group->GetRelationshipIds().size(), 1u);
}

TEST_F(ScriptEditorTest, ARightPressNearALinkOfTheSelectedScriptPieceRemovesIt)
{
    RightDrag(m_Body);
    RightDrag(m_Plank);
    ASSERT_EQ(m_Group->GetRelationshipIds().size(), 2u);
    Page().Select(m_Group);

    // The link to the body runs along y = 0 from x = 0 to 20, so this point is 3.5 away from it
    // and 10 from the plank's link. At 2.0, further down, the press removes the body's link alone,
    // so the reach lies between these two distances.
    PointAt(Math::Vec2(10.0f, 3.5f), nullptr);
    Press(1);
    Release(1);
    EXPECT_EQ(m_Group->GetRelationshipIds().size(), 2u) << "3.5 away from the line is too far";
    EXPECT_TRUE(Page().IsSelected(m_Group)) << "the selection stays";

    PointAt(Math::Vec2(10.0f, 2.0f), nullptr);
    Press(1);
    Release(1);
    EXPECT_EQ(m_Group->GetRelationshipIds(), ScriptPiece::IdList({m_Plank->GetId()}));

    Page().ClearSelection();
    Page().Select(m_Body);
    // Right on the plank's link, at distance 0, yet the link stays: the selected body is no script
    // piece.
    PointAt(Math::Vec2(0.0f, 10.0f), nullptr);
    Press(1);
    Release(1);
    EXPECT_TRUE(Page().GetSelection().empty()) << "no script piece selected: the press clears the selection";
    EXPECT_EQ(m_Group->GetRelationshipIds().size(), 1u);
}

TEST_F(ScriptEditorTest, APendingLinkToAPieceThatIsDeletedIsForgotten)
{
    PointAt(Math::Vec2(0.0f, 0.0f), m_Group);
    Press(1);
    // Deleted while the button is still down. The page has to drop its link source, or the release
    // below would link from a piece that is gone.
    Page().DeletePiece(m_Group);
    EXPECT_EQ(Page().GetLinkSource(), nullptr);
    PointAt(Math::Vec2(20.0f, 0.0f), m_Body);
    Release(1);
}

TEST_F(ScriptEditorTest, TheLinksLiveThroughPlayAndStop)
{
    RightDrag(m_Body);
    RightDrag(m_Plank);
    // Kept by value, to compare with once the group itself may have been replaced.
    const ScriptPiece::IdList links = m_Group->GetRelationshipIds();
    Page().OnPlayButton(nullptr, nullptr, nullptr);
    ASSERT_TRUE(Page().IsPlaying());
    Vorn::ScriptRelGroup* played = FindGroup();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->GetRelationshipIds(), links);
    EXPECT_NE(played->GetGame(), nullptr);
    Page().OnStopButton(nullptr, nullptr, nullptr);
    Vorn::ScriptRelGroup* stopped = FindGroup();
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->GetRelationshipIds(), links);
    EXPECT_EQ(stopped->GetGame(), nullptr);
}

TEST_F(ScriptEditorTest, AnImportRemapsTheLinksToTheNewIds)
{
    RightDrag(m_Body);
    System::AutoMemStream saved(4096);
    // The import appends the pieces in this order, so the group is found at index before and the
    // body right after it.
    const System::TVector<Piece*> pieces = {m_Group, m_Body};
    ASSERT_TRUE(Vorn::LevelFiles::WriteLevel(saved, pieces, true));
    // Writing left the position at the end; reading has to start from the front.
    saved.Seek(0, System::IDataStream::SeekStart);
    const std::size_t before = Page().GetPieces().size();
    ASSERT_TRUE(Page().LoadLevel(saved, false, true, false, true));
    ASSERT_EQ(Page().GetPieces().size(), before + 2);
    auto* imported = static_cast<Vorn::ScriptRelGroup*>(Page().GetPieces()[before]);
    Piece* importedBody = Page().GetPieces()[before + 1];
    ASSERT_EQ(imported->GetClassId(), Vorn::ScriptRelGroup::StaticClassId);
    EXPECT_NE(importedBody->GetId(), m_Body->GetId());
    // The saved link held the old body's id, which is still in use on the page. The imported group
    // must point to the new body, while the original group keeps its own link.
    EXPECT_EQ(imported->GetRelationshipIds(), ScriptPiece::IdList({importedBody->GetId()}));
    EXPECT_EQ(m_Group->GetRelationshipIds(), ScriptPiece::IdList({m_Body->GetId()}));
}

} // namespace ScriptEditorTests
