// The level editor page: entering it, its piece list and clearing, the selection core, its keys, its
// layer switch and developer panels.
#include "CF/TemplateFactory.h"
#include "CF/TemplateInfo.h"
#include "Entities/Actor.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/InputEvent.h"
#include "Input/InputManager.h"
#include "Msg/Message.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DisplayInfo.h"
#include "New3D/InputParam.h"
#include "System/MemoryStream.h"
#include "TestSupport/FailingStream.h"
#include "TestSupport/LogCapture.h"
#include "UI/Pointer.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelFiles.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/LightController.h"
#include "Vorn/Piece.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineEditor.h"
#include "Vorn/SplinePiece.h"
#include "support/EditorRig.h"
#include "support/SplineShapes.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using EditorTest::EditorRig;
using Vorn::LevelEditor;
using Vorn::Piece;

// Delete's code, 0xD3, does not fit a signed char, which ends at 127, so the codes are unsigned
// throughout.
constexpr unsigned char KeyJ = 0x24;
constexpr unsigned char KeyNumPadPlus = 0x4E;
constexpr unsigned char KeyDelete = 0xD3;
constexpr unsigned char KeyEscape = 0x01;
constexpr unsigned char KeyLeftShift = 0x2A;
constexpr unsigned char KeyLeftControl = 0x1D;

// The rig enters the page during construction, so each test begins with a level that holds just
// its properties. That is why the piece counts below start at one and not at zero.
class LevelEditorTest : public testing::Test
{
protected:
    LevelEditor& Page() { return m_Rig.Page(); }
    Entities::EntitiesManager& Entities() { return Entities::EntitiesManager::Inst(); }
    // Looked up on each call, because clearing or resetting the level replaces the properties or
    // leaves none, and a stored pointer would then be stale.
    Vorn::LevelProperties* Level() { return Page().GetContext()->CurrentLevel; }

    // Calls the page's key handler directly. Whether a modifier counts as held is decided
    // separately, by HoldKeys.
    void PressKey(unsigned char key)
    {
        Msg::Message message;
        message.SetIntData(key);
        Page().OnKeyPress(nullptr, &message, nullptr);
    }
    void HoldKeys(std::initializer_list<unsigned char> keys, bool down) { m_Rig.HoldKeys(keys, down); }

    // The log is declared before the rig, so it also catches what is logged while the rig is built
    // and torn down.
    TestSupport::LogCapture m_Log;
    EditorRig m_Rig;
};

TEST_F(LevelEditorTest, EnteringThePageStartsFromALevelHoldingOnlyItsProperties)
{
    // The level properties are a piece themselves and sit in the same list as crates and splines,
    // so code that walks the list has to expect them.
    ASSERT_EQ(Page().GetPieces().size(), 1u);
    Vorn::LevelProperties* level = Level();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Page().GetPieces().front(), level);
    EXPECT_EQ(level->GetId(), LevelEditor::LevelPropertiesId);
    EXPECT_EQ(level->GetBackground(), "forest") << "the background of entry 0";
    EXPECT_EQ(level->GetTemplate(), "LevelProps");
    EXPECT_EQ(level->GetContext(), Page().GetContext());
    // PieceOwner holds an interface pointer. The cast selects that base of the page, whose address
    // need not equal the page's own.
    EXPECT_EQ(Page().GetContext()->PieceOwner, static_cast<Vorn::IPieceOwner*>(&Page()));
    EXPECT_EQ(Page().GetNumActivePlayers(), 0);
    EXPECT_FALSE(Entities().IsVisible(Entities().GetRenderingLayerId("Disabled", false)));
    EXPECT_TRUE(Entities().IsVisible(Entities().GetRenderingLayerId("Gizmo", false)))
        << "the editor hides only the Disabled layer";
}

TEST_F(LevelEditorTest, ClearingKeepsOrForgetsTheLevelPropertiesAndTheFileName)
{
    // Reset decides whether fresh level properties are made, Forget whether the file name is
    // dropped. All four combinations are tried because neither flag may affect the other.
    const struct
    {
        bool Reset;
        bool Forget;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << "reset " << entry.Reset << " forget " << entry.Forget);
        // Each round starts with something to clear, including the one that follows a round which
        // left no level properties.
        m_Rig.AddCrate(5.0f, 5.0f);
        Page().SetLevelFileName("root/levels/one.xlv");
        Page().ClearLevel(entry.Reset, entry.Forget);
        EXPECT_EQ(Page().GetLevelFileName().empty(), entry.Forget);
        if (entry.Reset)
        {
            ASSERT_EQ(Page().GetPieces().size(), 1u);
            ASSERT_NE(Level(), nullptr);
            EXPECT_EQ(Level()->GetId(), LevelEditor::LevelPropertiesId);
            EXPECT_EQ(Page().GetPieces().front(), Level());
        }
        else
        {
            EXPECT_TRUE(Page().GetPieces().empty()) << "released pieces leave the list themselves";
            EXPECT_EQ(Level(), nullptr);
        }
        // The log is not cleared between rounds, so this covers the rounds before as well.
        EXPECT_EQ(m_Log.Count("WARNING> m_Pieces is not empty"), 0);
    }
}

TEST_F(LevelEditorTest, WithoutABackgroundOfIdZeroTheNewLevelKeepsItsTemplatesBackground)
{
    // A manager without backgrounds stands in for the real one, so the lookup of id 0 has to fail.
    Vorn::BackgroundManager empty;
    Vorn::BackgroundManager* kept = Page().GetContext()->Background;
    Page().GetContext()->Background = &empty;
    m_Log.Clear();
    Page().ResetLevelProperties();
    ASSERT_NE(Level(), nullptr);
    // The factory's own instance of the template holds the default values a new piece starts with,
    // so it serves as the expected result.
    const auto* instance = static_cast<const Vorn::LevelProperties*>(
        CF::TemplateFactory::Inst().GetTemplateData("LevelProps")->GetInst());
    EXPECT_EQ(Level()->GetBackground(), instance->GetBackground());
    EXPECT_EQ(m_Log.Count("WARNING> No background of id 0"), 1);
    EXPECT_EQ(Page().GetPieces().size(), 1u) << "the new piece replaces the old one";
    // The context must get its own manager back before the local one goes out of scope, since the
    // rig still uses the context afterwards.
    Page().GetContext()->Background = kept;
}

TEST_F(LevelEditorTest, ClearingReportsWhatIsLeftInTheSceneButCamerasAndEffects)
{
    // The actor goes straight into the scene and not through the page, so releasing the page's
    // pieces does not take it away.
    auto* stray = static_cast<Entities::Actor*>(Entities::Actor::Inst());
    stray->SetId(4242);
    Math::Mat4 at = Math::Mat4::Identity;
    // Three different coordinates, so a swapped axis would show in the printed position.
    at.SetPosition(Math::Vec3(1.0f, 2.0f, 3.0f));
    stray->SetTransform(at);
    Entities().Register(stray, true, CF::LoadingSessionHolder(), true, 0);
    // Registration is queued. Without the flush the actor might not be in the scene yet when it is
    // searched.
    Entities().Flush();
    m_Log.Clear();

    Page().ClearLevel(false, false);
    EXPECT_EQ(m_Log.Count("WARNING> Scene is not empty\n"), 1);
    EXPECT_EQ(m_Log.Count("\nENTITIES> Entity id 4242, parent id 0, type Actor - 0 controllers"), 1);
    EXPECT_EQ(m_Log.Count("\tposition = (1.000000,2.000000,3.000000)\n"), 1);
    // The report comes first and the clearing second; the other way round there would be nothing
    // left to list.
    EXPECT_EQ(Entities().QueryEntity(4242), nullptr) << "the scene is cleared after the report";

    m_Log.Clear();
    Page().ClearLevel(true, false);
    // The first call emptied the scene, so the second finds no stray entity and stays silent.
    EXPECT_EQ(m_Log.Count("Scene is not empty"), 0);
}

TEST_F(LevelEditorTest, AddedPiecesShareThePagesRecordAndALightController)
{
    Piece* crate = m_Rig.AddCrate(0.0f, 0.0f);
    // New pieces go to the end of the list. Several tests rely on this to find a piece just added.
    ASSERT_EQ(Page().GetPieces().back(), crate);
    EXPECT_EQ(crate->GetContext(), Page().GetContext());
    EXPECT_EQ(crate->GetTemplate(), "Crate");
    // The count is settled here so that the lamp below can be compared with it: bringing its own
    // controller must not lead to a second.
    ASSERT_EQ(crate->GetNumControllers(), 1u);

    // A piece that brings a light controller keeps it as its only one, given the page's record.
    Piece* lamp = Vorn::CreatePiece("Crate", Math::Mat4::Identity, 0);
    auto* light = static_cast<Vorn::LightController*>(Vorn::LightController::Inst());
    lamp->AddController(light, false);
    // The empty name stands for no override, so the template name set by CreatePiece survives.
    Page().AddPiece(lamp, System::TString());
    EXPECT_EQ(lamp->GetNumControllers(), 1u);
    // The controller was made outside the page, so adding the piece has to hand it the page's
    // context.
    EXPECT_EQ(light->GetServices(), Page().GetContext());
    EXPECT_EQ(lamp->GetTemplate(), "Crate") << "an empty name keeps the piece's own";
    EXPECT_EQ(Page().GetPieces().back(), lamp);
    Entities().Flush();
}

TEST_F(LevelEditorTest, ARemovedPieceIsLoggedWithItsWholeAddress)
{
    Piece* crate = m_Rig.AddCrate(0.0f, 0.0f);
    // The text takes at most 61 characters with a 64-bit address, 17 before it, 16 hex digits and
    // 28 after, so 80 leaves room for the terminator.
    char expected[80];
    std::snprintf(expected, sizeof expected, "Removing piece 0x%" PRIxPTR " from LevelEditor::m_Pieces\n",
                  reinterpret_cast<std::uintptr_t>(crate));
    // RemovePiece takes the piece off the list without destroying it, which is why the same
    // pointer can be passed again below.
    Page().RemovePiece(crate);
    EXPECT_EQ(m_Log.Count(expected), 1);
    EXPECT_EQ(Page().GetPieces().size(), 1u);
    Page().RemovePiece(crate);
    EXPECT_EQ(Page().GetPieces().size(), 1u) << "a piece not in the list removes nothing";
    // The crate is still alive but no longer belongs to the page, so its link to the page's
    // context is cut.
    crate->SetContext(nullptr);
}

TEST_F(LevelEditorTest, ACopyHandedToThePageTakesItsContextAndItsReleaseTakesItOffTheList)
{
    Piece* crate = m_Rig.AddCrate(0.0f, 0.0f);
    const std::size_t before = Page().GetPieces().size();
    // The page is passed as the owner that receives the copy; there is no return value, so the
    // copy is picked up from the end of the list.
    Vorn::DuplicatePiece(&Page(), crate, Math::Mat4::Identity, nullptr);
    Entities().Flush();
    ASSERT_EQ(Page().GetPieces().size(), before + 1);
    Piece* copy = Page().GetPieces().back();
    ASSERT_NE(copy, crate);
    EXPECT_EQ(copy->GetContext(), Page().GetContext());

    // The expected text needs the copy's address, so it is built before the release, after which
    // the pointer must not be used.
    char expected[80];
    std::snprintf(expected, sizeof expected, "Removing piece 0x%" PRIxPTR " from LevelEditor::m_Pieces\n",
                  reinterpret_cast<std::uintptr_t>(copy));
    // Nothing here calls RemovePiece. Releasing the entity is enough for the piece to leave the
    // page's list, exactly once.
    Entities().Release(copy->GetId(), true);
    Entities().Flush();
    EXPECT_EQ(m_Log.Count(expected), 1);
    EXPECT_EQ(Page().GetPieces().size(), before);
}

TEST_F(LevelEditorTest, TheAnchorIsTheFirstSelectedPieceOnThePlacementGrid)
{
    // Positions in order of selection, and which of them ends up first.
    const struct
    {
        std::vector<Math::Vec2> Positions;
        int Anchor;
    } cases[] = {
        {{{1.0f, 1.0f}, {5.0f, 2.5f}}, 1},
        {{{2.5f, 2.5f}, {5.0f, 5.0f}}, 0},
        {{{1.0f, 1.0f}, {2.0f, 2.0f}}, 0},
        {{{1.0f, 1.0f}, {3.0f, 1.0f}, {-7.5f, 10.0f}}, 2},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << "case of " << entry.Positions.size() << " pieces");
        // The crates of earlier cases stay in the level but must not take part in choosing the
        // anchor.
        Page().ClearSelection();
        std::vector<Piece*> pieces;
        for (const Math::Vec2& position : entry.Positions)
        {
            pieces.push_back(m_Rig.AddCrate(position.x, position.y));
            Page().Select(pieces.back());
        }
        ASSERT_EQ(Page().GetSelection().size(), pieces.size());
        EXPECT_EQ(Page().GetSelection().front(), pieces[entry.Anchor]);
        // Selecting an already selected piece has to leave the size unchanged.
        Page().Select(pieces.front());
        EXPECT_EQ(Page().GetSelection().size(), pieces.size()) << "a piece is never selected twice";
    }
}

TEST_F(LevelEditorTest, NothingJoinsTheLevelPropertiesInTheSelection)
{
    Piece* crate = m_Rig.AddCrate(0.0f, 0.0f);
    // The level properties are selected alone: while they are in, the crate is turned away, and
    // once they are out it is accepted.
    Page().Select(Level());
    Page().Select(crate);
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    EXPECT_EQ(Page().GetSelection().front(), Level());
    Page().Deselect(Level());
    EXPECT_TRUE(Page().GetSelection().empty());
    Page().Select(crate);
    EXPECT_TRUE(Page().IsSelected(crate));
}

TEST_F(LevelEditorTest, SnappingMovesAPointWithItsOffsetOntoTheGrid)
{
    const struct
    {
        Math::Vec3 Point;
        Math::Vec3 Offset;
        Math::Vec3 Snapped;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{1.2f, 1.3f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 2.5f, 0.0f}},
        {{3.74f, -3.76f, 1.25f}, {0.0f, 0.0f, 0.0f}, {2.5f, -5.0f, 2.5f}},
        {{1.0f, 1.0f, 0.0f}, {0.5f, -1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}},
    };
    for (const auto& entry : cases)
    {
        const Math::Vec3 snapped = Page().SnapToPlacementGrid(entry.Point, entry.Offset);
        EXPECT_NEAR(snapped.x, entry.Snapped.x, 1e-5f);
        EXPECT_NEAR(snapped.y, entry.Snapped.y, 1e-5f);
        EXPECT_NEAR(snapped.z, entry.Snapped.z, 1e-5f);
        // The rule behind the table: the point with its offset is on the grid, although the point
        // alone need not be.
        EXPECT_TRUE(Page().IsOnPlacementGrid(snapped + entry.Offset));
    }
    // Being on the grid allows a small error for float arithmetic: 0.00005 off still counts,
    // 0.0002 does not.
    EXPECT_TRUE(Page().IsOnPlacementGrid(Math::Vec3(2.50005f, -5.0f, 0.0f)));
    EXPECT_FALSE(Page().IsOnPlacementGrid(Math::Vec3(2.5002f, -5.0f, 0.0f)));
}

TEST_F(LevelEditorTest, ASnappedMoveLandsTheAnchorOnTheGridAndKeepsTheOthersOffsets)
{
    // The anchor starts on the grid and the other piece off it, so the anchor keeps the front and
    // the other shows whether pieces are snapped one by one.
    Piece* anchor = m_Rig.AddCrate(5.0f, 5.0f);
    Piece* other = m_Rig.AddCrate(8.0f, 6.0f);
    Page().Select(anchor);
    Page().Select(other);
    ASSERT_EQ(Page().GetSelection().front(), anchor);

    Page().MoveSelection(Math::Vec2(0.25f, 0.0f), false);
    EXPECT_FLOAT_EQ(anchor->GetPosition().x, 5.25f);
    EXPECT_FLOAT_EQ(other->GetPosition().x, 8.25f);

    // The snap changes the whole step and not each piece: 5.25 + 2.5 = 7.75 rounds to 7.5, so the
    // step becomes 2.25 and the other piece goes from 8.25 to 10.5. Snapped by itself, it would
    // have lost its offset.
    Page().MoveSelection(Math::Vec2(2.5f, 0.0f), true);
    EXPECT_FLOAT_EQ(anchor->GetPosition().x, 7.5f) << "5.25 + 2.5 lands on the nearest grid point";
    EXPECT_FLOAT_EQ(anchor->GetPosition().y, 5.0f);
    EXPECT_FLOAT_EQ(other->GetPosition().x, 10.5f) << "the other piece keeps its offset of 3";
    EXPECT_FLOAT_EQ(other->GetPosition().y, 6.0f);

    // The level properties never move with a selection.
    Page().ClearSelection();
    // The selection is cleared first because the level properties do not share it with other
    // pieces.
    Page().Select(Level());
    Page().MoveSelection(Math::Vec2(10.0f, 10.0f), false);
    EXPECT_FLOAT_EQ(Level()->GetPosition().x, 0.0f);
}

TEST_F(LevelEditorTest, DeletingSkipsTheLevelPropertiesAndPlaysTheSoundOnlyForARealDeletion)
{
    Page().SetDeletePieceSound("delete");
    Page().Select(Level());
    // Cleared so that the sound's name can be in the log just from the deletion that follows.
    m_Log.Clear();
    Page().DeleteSelection();
    // The level properties leave the selection although they are not deleted.
    EXPECT_TRUE(Page().GetSelection().empty());
    ASSERT_EQ(Page().GetPieces().size(), 1u);
    EXPECT_EQ(m_Log.Count("delete"), 0) << "no sound when nothing went";

    Piece* first = m_Rig.AddCrate(0.0f, 0.0f);
    Piece* second = m_Rig.AddCrate(10.0f, 0.0f);
    Piece* kept = m_Rig.AddCrate(20.0f, 0.0f);
    Page().Select(first);
    Page().Select(second);
    Page().DeleteSelection();
    EXPECT_TRUE(Page().GetSelection().empty());
    // What remains is the level properties at index 0 and the crate that was not selected at index
    // 1.
    ASSERT_EQ(Page().GetPieces().size(), 2u);
    EXPECT_EQ(Page().GetPieces()[1], kept);
}

TEST_F(LevelEditorTest, DuplicatesLandTenRightAndTenUpAndBecomeTheSelection)
{
    // All three lie on the 2.5 grid, so the first selected stays the anchor and the selection
    // keeps this order. The index comparison below depends on it.
    std::vector<Piece*> sources = {m_Rig.AddCrate(2.5f, 2.5f), m_Rig.AddCrate(7.5f, 2.5f),
                                   m_Rig.AddCrate(12.5f, 5.0f)};
    for (Piece* source : sources)
        Page().Select(source);
    // The request just sets a flag; the copies are made by the next Update, which also clears it.
    Page().RequestDuplicate();
    Page().Update(20.0f, true);
    Entities().Flush();

    EXPECT_FALSE(Page().IsDuplicateRequested());
    // The level properties, three sources and three copies make seven, so the copies begin at
    // index 4.
    ASSERT_EQ(Page().GetPieces().size(), 7u);
    ASSERT_EQ(Page().GetSelection().size(), 3u);
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        SCOPED_TRACE(i);
        Piece* clone = Page().GetSelection()[i];
        EXPECT_NE(clone, sources[i]);
        EXPECT_EQ(clone, Page().GetPieces()[4 + i]);
        EXPECT_FLOAT_EQ(clone->GetPosition().x, sources[i]->GetPosition().x + 10.0f);
        EXPECT_FLOAT_EQ(clone->GetPosition().y, sources[i]->GetPosition().y + 10.0f);
        EXPECT_NE(clone->GetId(), sources[i]->GetId());
        EXPECT_EQ(clone->GetTemplate(), "Crate");
        EXPECT_NE(Entities().QueryEntity(clone->GetId()), nullptr);
        // The copies take over the selection, so a move right after duplicating leaves the sources
        // where they are.
        EXPECT_FALSE(Page().IsSelected(sources[i]));
    }
}

TEST_F(LevelEditorTest, TheLevelPropertiesAreNeverDuplicated)
{
    Page().Select(Level());
    // Called directly, without the request flag and the update, since the outcome is the same:
    // nothing is copied, and the selection, which would pass to the copies, ends up empty.
    Page().DuplicateSelection();
    Entities().Flush();
    EXPECT_EQ(Page().GetPieces().size(), 1u);
    EXPECT_TRUE(Page().GetSelection().empty());
}

TEST_F(LevelEditorTest, ResettingGivesTheTemplatesValuesBackButKeepsPlaceAndId)
{
    Piece* crate = m_Rig.AddCrate(12.0f, 3.0f);
    const System::EntityId id = crate->GetId();
    // Both values are changed away from the template's first, so that the reset has something to
    // undo.
    crate->SetMoveable(false);
    crate->SetUIOwner("button");
    Page().Select(crate);
    Page().ResetSelectionToTemplate();
    EXPECT_TRUE(crate->GetMoveable());
    EXPECT_TRUE(crate->GetUIOwner().empty());
    // The id and the position belong to this one piece and not to its template, so a reset must
    // not touch them: other objects may refer to the id.
    EXPECT_EQ(crate->GetId(), id);
    EXPECT_FLOAT_EQ(crate->GetPosition().x, 12.0f);
    EXPECT_EQ(crate->GetTemplate(), "Crate");

    // A piece whose template the factory does not know is skipped.
    crate->SetTemplate("Vanished");
    // Set to false again because the first reset made it true. That it stays false shows the
    // skipped piece was left alone.
    crate->SetMoveable(false);
    Page().ResetSelectionToTemplate();
    EXPECT_FALSE(crate->GetMoveable());
}

TEST_F(LevelEditorTest, KeysFlipTheGridRequestDuplicatesDeleteAndPauseTheSound)
{
    PressKey(KeyJ);
    EXPECT_TRUE(Page().IsGridShown());
    PressKey(KeyJ);
    EXPECT_FALSE(Page().IsGridShown());

    PressKey(KeyNumPadPlus);
    // No update follows in this test, so the request stays pending and adds no copies to the count
    // after Delete.
    EXPECT_TRUE(Page().IsDuplicateRequested());

    Piece* crate = m_Rig.AddCrate(0.0f, 0.0f);
    Page().Select(crate);
    PressKey(KeyDelete);
    // The crate is gone and the level properties are left.
    EXPECT_EQ(Page().GetPieces().size(), 1u);

    // Taking the events empties the record, so the next take holds just what Escape raised.
    m_Rig.TakeEvents();
    PressKey(KeyEscape);
    EXPECT_EQ(m_Rig.TakeEvents(), "OnPauseSound ");
}

TEST_F(LevelEditorTest, TheDebugChordDuplicatesNothing)
{
    // With both modifiers held, NumPad Plus belongs to the debug panels and must not request a
    // duplicate as well.
    HoldKeys({KeyLeftShift, KeyLeftControl}, true);
    PressKey(KeyNumPadPlus);
    EXPECT_FALSE(Page().IsDuplicateRequested());
    // Left Shift stays down, which shows that both modifiers are needed before the key loses its
    // plain meaning.
    HoldKeys({KeyLeftControl}, false);
    PressKey(KeyNumPadPlus);
    EXPECT_TRUE(Page().IsDuplicateRequested()) << "Left Shift alone is no chord";
    HoldKeys({KeyLeftShift}, false);
}

TEST_F(LevelEditorTest, TheGizmoLayerSwitchesTheGizmoDrawerWithIt)
{
    const int gizmo = Entities().GetRenderingLayerId("Gizmo", false);
    const int dynamic = Entities().GetRenderingLayerId("Dynamic", false);
    // Hiding this one layer has two effects: the scene stops showing it and the drawer is
    // disabled.
    Page().SetLayerVisible(gizmo, false);
    EXPECT_FALSE(Entities().IsVisible(gizmo));
    EXPECT_FALSE(Utilities::GizmoDrawer::Inst().IsEnabled());
    // The drawer is still off from before. Changing the Dynamic layer must not turn it on or alter
    // it.
    Page().SetLayerVisible(dynamic, false);
    EXPECT_FALSE(Utilities::GizmoDrawer::Inst().IsEnabled()) << "another layer leaves the drawer alone";
    Page().SetLayerVisible(gizmo, true);
    EXPECT_TRUE(Entities().IsVisible(gizmo));
    EXPECT_TRUE(Utilities::GizmoDrawer::Inst().IsEnabled());
    // Showing the gizmos again restores that layer alone.
    EXPECT_FALSE(Entities().IsVisible(dynamic));
}

// Adds bare widgets in place of the real panels. The page finds a panel by its name, so a plain
// widget with the right name is enough.
class DebugPanelsTest : public LevelEditorTest
{
protected:
    UI::Widget* AddPanel(const char* name)
    {
        auto* panel = static_cast<UI::Widget*>(UI::Widget::Inst());
        panel->SetName(name);
        panel->SetCreatedByCode(true);
        UI::WidgetManager::Inst()->AddWidget(panel);
        // Starts hidden, so a visible panel later proves that the page showed it.
        panel->Hide();
        return panel;
    }
};

TEST_F(DebugPanelsTest, TheSwitchShowsAndHidesBothPanelsAndHidingEmptiesTheSelection)
{
    UI::Widget* lights = AddPanel("LightEditor");
    UI::Widget* profiler = AddPanel("Profiler");
    Page().ToggleDebugPanels();
    EXPECT_TRUE(Page().GetContext()->DebugPanelsShown);
    EXPECT_TRUE(lights->GetVisible());
    EXPECT_TRUE(profiler->GetVisible());

    // Something has to be selected for the next switch to clear.
    Page().Select(m_Rig.AddCrate(0.0f, 0.0f));
    Page().ToggleDebugPanels();
    EXPECT_FALSE(Page().GetContext()->DebugPanelsShown);
    EXPECT_FALSE(lights->GetVisible());
    EXPECT_FALSE(profiler->GetVisible());
    EXPECT_TRUE(Page().GetSelection().empty());

    // Leaving the page hides them but keeps the switch, and the next entry shows them again.
    Page().ToggleDebugPanels();
    // Whether the panels are visible and whether they are switched on are kept apart: releasing
    // the interface hides the widgets, while the flag in the context lasts until the next setup
    // reads it.
    Page().ReleaseInterface();
    EXPECT_FALSE(lights->GetVisible());
    EXPECT_TRUE(Page().GetContext()->DebugPanelsShown);
    Page().SetUpEditorWidgets();
    EXPECT_TRUE(lights->GetVisible());
}

TEST_F(DebugPanelsTest, TheFrameLoopTogglesThePanelsOnceForEachPressOfTheChord)
{
    // The frame loop reads the keyboard itself, once a step.
    using Input::InputEvent;
    UI::Widget* lights = AddPanel("LightEditor");
    // The chord is defined by the keys held together, not by their order: here NumPad Plus goes
    // down before Left Control and still completes it.
    m_Rig.Input({InputEvent::Key(KeyLeftShift, true), InputEvent::Key(KeyNumPadPlus, true),
                 InputEvent::Key(KeyLeftControl, true)});
    m_Rig.App().StepFrame(20.0f);
    EXPECT_TRUE(lights->GetVisible());
    // No new input arrives between these two frames, so the keys count as held and not as pressed
    // again.
    m_Rig.App().StepFrame(20.0f);
    EXPECT_TRUE(lights->GetVisible()) << "held, the chord toggles once";
    // Releasing NumPad Plus alone is enough to arm the chord again; both modifiers stay down
    // through the second press.
    m_Rig.Input({InputEvent::Key(KeyNumPadPlus, false)});
    m_Rig.App().StepFrame(20.0f);
    m_Rig.Input({InputEvent::Key(KeyNumPadPlus, true)});
    m_Rig.App().StepFrame(20.0f);
    EXPECT_FALSE(lights->GetVisible());
    m_Rig.Input({InputEvent::Key(KeyLeftShift, false), InputEvent::Key(KeyNumPadPlus, false),
                 InputEvent::Key(KeyLeftControl, false)});
}

TEST_F(DebugPanelsTest, AMissingPanelIsSkipped)
{
    // No widget called LightEditor exists here. The missing one must not stop the page from
    // reaching the other.
    UI::Widget* profiler = AddPanel("Profiler");
    Page().ToggleDebugPanels();
    EXPECT_TRUE(profiler->GetVisible());
    Page().ToggleDebugPanels();
    EXPECT_FALSE(profiler->GetVisible());
}

} // namespace

namespace
{

class SplineDuplicateTest : public LevelEditorTest
{
protected:
    Vorn::SplinePiece* AddSplinePiece(const std::vector<Math::Vec3>& points)
    {
        return m_Rig.AddSplinePiece(points);
    }
};

TEST_F(SplineDuplicateTest, ADuplicatedSplinePieceEditsApartFromItsSource)
{
    Vorn::SplinePiece* source = AddSplinePiece({{0, 0, 0}, {20, 4, 0}, {45, -3, 0}});
    // Kept so that the source can be checked afterwards for still having the same spline object,
    // and not one that was swapped or shared.
    Vorn::Spline* sourceSpline = source->GetSpline();
    Page().Select(source);
    Page().DuplicateSelection();
    Entities().Flush();

    ASSERT_EQ(Page().GetSelection().size(), 1u);
    ASSERT_TRUE(LevelEditor::IsSplinePiece(Page().GetSelection().front()));
    auto* clone = static_cast<Vorn::SplinePiece*>(Page().GetSelection().front());
    ASSERT_NE(clone, source);
    Vorn::Spline* cloneSpline = clone->GetSpline();
    ASSERT_NE(cloneSpline, nullptr);
    EXPECT_NE(cloneSpline, sourceSpline) << "the clone has its own record";
    EXPECT_EQ(source->GetSpline(), sourceSpline) << "the source keeps its record";
    // The spline editor lists one record per spline piece, so the copy adds a second.
    EXPECT_EQ(Page().GetSplineEditor().GetSplines().size(), 2u);
    ASSERT_EQ(cloneSpline->GetNodeCount(), 3);

    // Node 1 starts at y = 4 in both. Moving it to 30 in the copy and still reading 4 in the
    // source shows that the nodes are not shared.
    cloneSpline->Nodes[1].Position = Math::Vec3(20.0f, 30.0f, 0.0f);
    EXPECT_FLOAT_EQ(sourceSpline->Nodes[1].Position.y, 4.0f);
    EXPECT_EQ(Page().GetSplineEditor().FindHandle(sourceSpline)->GetReferenceCount(), 2)
        << "held by the editor and the source piece, no more";

    // As the editor's own deletions do, the piece leaves the selection before it goes.
    Page().ClearSelection();
    // Its spline leaves the spline editor's list within this call; no flush is needed first.
    Page().DeletePiece(clone);
    EXPECT_EQ(Page().GetSplineEditor().GetSplines().size(), 1u) << "a deleted spline piece's record goes";
}

} // namespace

namespace
{

// Reads back what the page gave the renderer. The result is -1 when the parameter has no value,
// which lies outside the tested range of 0 to 0.4 and so fails the comparison.
float BackgroundLightEffect()
{
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    const int id = renderer->GetInputParamId("BGLightEffect");
    auto* value = static_cast<New3D::InputParam::Float*>(renderer->GetInputParamValue(id));
    return value ? value->getValue() : -1.0f;
}

TEST_F(LevelEditorTest, TheBackgroundLightFollowsTheCameraHeight)
{
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    const struct
    {
        float Height;
        float Effect;
    } cases[] = {{-100.0f, 0.0f}, {25.0f, 0.0f}, {50.0f, 0.2f}, {62.5f, 0.3f}, {75.0f, 0.4f}, {500.0f, 0.4f}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Height);
        camera->SetPosition(Math::Vec3(3.0f, 4.0f, entry.Height));
        Page().CameraUpdate(*camera, 0);
        EXPECT_NEAR(BackgroundLightEffect(), entry.Effect, 1e-6f);
    }
    // This camera was created here and not registered with the scene, so the test has to destroy
    // it.
    camera->Destruct(true);
}

TEST_F(LevelEditorTest, ThePointerMeetsThePlayPlaneThroughTheLastDrawnCamera)
{
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    // Camera and look-at point share x and y, so the view runs straight along z and the expected
    // hit can be read off directly.
    camera->SetPosition(Math::Vec3(10.0f, 20.0f, -100.0f));
    camera->SetLookat(Math::Vec3(10.0f, 20.0f, 0.0f));
    // Both calls come before the Update below, which turns the pointer's pixel into a point on the
    // plane using the camera drawn last.
    camera->ToRenderer();
    Page().CameraUpdate(*camera, 0);

    // The pointer at the screen's centre meets the plane z = 0 below the camera.
    UI::Pointer* pointer = UI::WidgetManager::Inst()->GetPointer(0);
    const New3D::DisplayInfo* display = New3D::DX8RenderManager::Inst()->GetDisplayInfo();
    // The centre pixel lies on the view axis, so its ray meets z = 0 at (10, 20) for any field of
    // view or screen size.
    pointer->SetPixelPosition(Math::Vec2(display->Width * 0.5f, display->Height * 0.5f));
    Page().Update(20.0f, true);
    EXPECT_NEAR(Page().GetPointerPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(Page().GetPointerPosition().y, 20.0f, 1e-3f);
    EXPECT_NEAR(Page().GetPointerPosition().z, 0.0f, 1e-3f);
    camera->Destruct(true);
}

} // namespace

namespace
{

TEST_F(SplineDuplicateTest, BothLevelFormsGiveBackASplinePiecesNodes)
{
    Vorn::SplinePiece* source = AddSplinePiece({{0, 0, 0}, {20, 4, 0}, {45, -3, 0}});
    // Writing and reading use the same flag in each round, since the two forms are not
    // interchangeable.
    for (bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "binary" : "XML");
        // Used as a sink in memory: the write must succeed, and Bytes() gives back what was
        // written.
        TestSupport::FailingStream written(1u << 30);
        ASSERT_TRUE(Vorn::LevelFiles::WriteLevel(written, {source}, binary));
        // A named variable, because the reading stream is built on this buffer and it has to last
        // until the level is read.
        System::TString bytes = written.Bytes();
        System::MemoryStream stream(bytes.data(), bytes.size(), false);
        Entities::LoadSave::EntityList read;
        ASSERT_TRUE(Vorn::LevelFiles::ReadLevel(stream, binary, read));
        ASSERT_EQ(read.size(), 1u);
        // The list holds plain scene entities, so the dynamic cast also checks that the entity
        // came back as its own class.
        auto* piece = dynamic_cast<Vorn::SplinePiece*>(read.front());
        ASSERT_NE(piece, nullptr);
        ASSERT_NE(piece->GetSpline(), nullptr);
        ASSERT_EQ(piece->GetSpline()->GetNodeCount(), 3);
        // Exact comparison is possible because the coordinates are small whole numbers, which both
        // binary floats and decimal text can carry without rounding.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(piece->GetSpline()->Nodes[i].Position, source->GetSpline()->Nodes[i].Position) << i;
        // The entities read were not registered with the scene, so the test destroys them itself.
        for (Entities::SceneEntity* entity : read)
            entity->Destruct(true);
    }
}

} // namespace
