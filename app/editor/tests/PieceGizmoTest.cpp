// The piece gizmo: where its buttons go in the band, which are made in game mode and with the selection's
// permissions, clearing, a missing template, and what each button does to the selection.
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"
#include "Vorn/PieceGizmo.h"
#include "support/EditorInterface.h"
#include "support/EditorRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using EditorTest::EditorRig;
using Vorn::PieceGizmo;

// Checks what PieceGizmo puts into the property window and what its buttons do to the selection.
// The layout tests build a gizmo of their own into m_Window and read its widget list. The
// behaviour tests select crates on the rig's page, which makes the page build its own gizmo, and
// then raise pointer events on buttons found by name. Both kinds rely on the fixture having loaded
// the interface first, since the window is looked up in it. Results are read from the crate's
// transform and properties, the page's pieces and selection, and the window's children.
const Math::Vec2 GizmoMin(0.05f, 0.75f);
// The far corner of the band, not its size: (0.9 - 0.05) / 4 gives the button width 0.2125 and
// (0.95 - 0.75) / 4 the row unit 0.05.
const Math::Vec2 GizmoMax(0.9f, 0.95f);
const char* const PropWindowPath = "/LevelEditor/Prop/PropWindow";

// The expected place of one button, as fractions of the parent window, so y + height = 1 is the
// window's bottom edge.
struct GizmoPlaceRow
{
    const char* Name;
    float X;
    float Y;
    float Width;
    float Height;
};

// Loads the interface for every test and keeps the property window. A derived fixture changes what
// is loaded by overriding Options(); SetUp runs after construction, so its call reaches the
// override.
class PieceGizmoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EditorTest::LoadEditorInterface(m_Rig, Options());
        m_Window = UI::WidgetManager::Inst()->FindWidget(PropWindowPath, false);
        // A fatal failure here keeps the test body from running with a null window.
        ASSERT_NE(m_Window, nullptr);
    }
    virtual EditorTest::InterfaceOptions Options() const { return EditorTest::InterfaceOptions(); }

    // Takes the names from the gizmo's own list, in creation order, so other children of the
    // window do not count.
    std::vector<std::string> Names(const PieceGizmo& gizmo) const
    {
        std::vector<std::string> names;
        for (const UI::Widget* widget : gizmo.GetWidgets())
            names.push_back(widget->GetName().c_str());
        return names;
    }

    // Declared before the rig, so it is constructed first and destroyed after the rig is gone.
    TestSupport::LogCapture m_Log;
    EditorRig m_Rig;
    UI::Widget* m_Window = nullptr;
};

TEST_F(PieceGizmoTest, TheButtonsFillTheEditorsBandInCreationOrder)
{
    PieceGizmo gizmo(&m_Rig.Page());
    // The last three flags allow the horizontal flip, the vertical flip and the turns. Columns
    // step by W + 0.01, so the second starts at 0.075 + 0.2125 + 0.01 = 0.2975. Flip buttons are
    // 2W wide (0.425) and H high; turn buttons are 1.5W wide (0.31875) and 0.75H high (0.0375).
    // The two turn columns meet at x = 0.5, the left one starting at 0.5 - 0.31875 = 0.18125.
    gizmo.Build(m_Window, GizmoMin, GizmoMax, false, nullptr, true, true, true);

    // W = 0.2125, H = 0.05 and the margin m = 0.075 (half a quarter of the band's height).
    const GizmoPlaceRow rows[] = {
        {"DELETE", 0.075f, 0.75f, 0.2125f, 0.025f},
        {"DUPLICATE", 0.2975f, 0.75f, 0.2125f, 0.025f},
        {"RESET", 0.52f, 0.75f, 0.2125f, 0.025f},
        {"RESETROT", 0.7425f, 0.75f, 0.2125f, 0.025f},
        {"GizmoSlowLeft", 0.075f, 0.825f, 0.2125f, 0.025f},
        {"GizmoSlowRigth", 0.2975f, 0.825f, 0.2125f, 0.025f},
        {"GizmoSlowUp", 0.19125f, 0.8f, 0.2125f, 0.025f},
        {"GizmoSlowDown", 0.19125f, 0.85f, 0.2125f, 0.025f},
        {"GizmoFastLeft", 0.52f, 0.825f, 0.2125f, 0.025f},
        {"GizmoFastRigth", 0.7425f, 0.825f, 0.2125f, 0.025f},
        {"GizmoFastUp", 0.63125f, 0.8f, 0.2125f, 0.025f},
        {"GizmoFastDown", 0.63125f, 0.85f, 0.2125f, 0.025f},
        {"GizmoFH", 0.075f, 0.875f, 0.425f, 0.05f},
        {"GizmoFV", 0.51f, 0.875f, 0.425f, 0.05f},
        {"GizmoRL", 0.5f, 0.925f, 0.31875f, 0.0375f},
        {"GizmoRR", 0.18125f, 0.925f, 0.31875f, 0.0375f},
        {"GizmoRLF", 0.5f, 0.9625f, 0.31875f, 0.0375f},
        {"GizmoRRF", 0.18125f, 0.9625f, 0.31875f, 0.0375f},
    };
    // Fatal, because the loop indexes the gizmo's list by the table's length.
    ASSERT_EQ(gizmo.GetWidgets().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].Name);
        const UI::Widget* button = gizmo.GetWidgets()[i];
        EXPECT_EQ(button->GetName(), rows[i].Name);
        EXPECT_NEAR(button->GetPosition().x, rows[i].X, 1e-6f);
        EXPECT_NEAR(button->GetPosition().y, rows[i].Y, 1e-6f);
        EXPECT_NEAR(button->GetSize().x, rows[i].Width, 1e-6f);
        EXPECT_NEAR(button->GetSize().y, rows[i].Height, 1e-6f);
        EXPECT_EQ(button->GetParent(), m_Window);
        EXPECT_TRUE(button->GetCreatedByCode());
        EXPECT_EQ(button->GetUserData(), nullptr);
    }
    // The last row ends at the window's bottom edge.
    const UI::Widget* last = gizmo.GetWidgets().back();
    // 0.9625 + 0.0375 = 1.0, which is below the band's own lower edge at 0.95: the band sets the
    // scale and the start, but does not clip the rows.
    EXPECT_NEAR(last->GetPosition().y + last->GetSize().y, 1.0f, 1e-6f);
}

TEST_F(PieceGizmoTest, GameModeAndTheSelectionsPermissionsChooseTheButtons)
{
    // The twelve buttons that the editor makes whatever the permissions are, and that game mode
    // leaves out.
    const std::vector<std::string> edits = {
        "DELETE",      "DUPLICATE",     "RESET",         "RESETROT",       "GizmoSlowLeft", "GizmoSlowRigth",
        "GizmoSlowUp", "GizmoSlowDown", "GizmoFastLeft", "GizmoFastRigth", "GizmoFastUp",   "GizmoFastDown"};
    // Puts the permission-dependent names after the fixed ones, matching the creation order. The
    // copy leaves `edits` unchanged for the next case.
    auto with = [&edits](std::vector<std::string> tail)
    {
        std::vector<std::string> names = edits;
        names.insert(names.end(), tail.begin(), tail.end());
        return names;
    };
    const struct
    {
        bool GameMode;
        bool FlipHorizontal;
        bool FlipVertical;
        bool Rotate;
        std::vector<std::string> Names;
        // The row follows from the flip row's top plus its height: 0.75 + 0.05 = 0.8 in game mode,
        // where the flips start the band, and 0.875 + 0.05 = 0.925 in the editor.
        float TurnRow; // y of the first turn row; 0 without turns
    } cases[] = {
        {true, true, true, true, {"GizmoFH", "GizmoFV", "GizmoRL", "GizmoRR", "GizmoRLF", "GizmoRRF"}, 0.8f},
        {true, false, false, false, {}, 0.0f},
        // The flip row is passed over even when neither flip is allowed.
        {true, false, false, true, {"GizmoRL", "GizmoRR", "GizmoRLF", "GizmoRRF"}, 0.8f},
        {true, false, true, false, {"GizmoFV"}, 0.0f},
        {false, true, true, false, with({"GizmoFH", "GizmoFV"}), 0.0f},
        {false, true, false, true, with({"GizmoFH", "GizmoRL", "GizmoRR", "GizmoRLF", "GizmoRRF"}), 0.925f},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << "game " << entry.GameMode << " flips " << entry.FlipHorizontal
                                        << entry.FlipVertical << " rotate " << entry.Rotate);
        // A new gizmo for each case, so its list starts empty and holds the buttons of this case
        // alone.
        PieceGizmo gizmo(&m_Rig.Page());
        gizmo.Build(m_Window, GizmoMin, GizmoMax, entry.GameMode, nullptr, entry.FlipHorizontal,
                    entry.FlipVertical, entry.Rotate);
        EXPECT_EQ(Names(gizmo), entry.Names);
        for (const UI::Widget* button : gizmo.GetWidgets())
        {
            const std::string name = button->GetName().c_str();
            // Without the twelve edit buttons above them, the flips move up from 0.875 to the
            // band's top.
            if (entry.GameMode && (name == "GizmoFH" || name == "GizmoFV"))
            {
                EXPECT_NEAR(button->GetPosition().y, 0.75f, 1e-6f) << name;
            }
            if (name == "GizmoRL" || name == "GizmoRR")
            {
                EXPECT_NEAR(button->GetPosition().y, entry.TurnRow, 1e-6f) << name;
            }
            if (name == "GizmoRLF" || name == "GizmoRRF")
            {
                // The fast turns lie one turn button's height lower: 0.8 + 0.0375 = 0.8375 in game
                // mode, 0.9625 in the editor.
                EXPECT_NEAR(button->GetPosition().y, entry.TurnRow + 0.0375f, 1e-6f) << name;
            }
        }
    }
}

TEST_F(PieceGizmoTest, BuildingAddsToWhatIsThereAndClearingTakesEverythingOut)
{
    PieceGizmo gizmo(&m_Rig.Page());
    gizmo.Clear();
    EXPECT_TRUE(gizmo.GetWidgets().empty()) << "clearing an empty gizmo does nothing";

    gizmo.Build(m_Window, GizmoMin, GizmoMax, true, nullptr, true, true, true);
    gizmo.Build(m_Window, GizmoMin, GizmoMax, true, nullptr, true, true, true);
    EXPECT_EQ(gizmo.GetWidgets().size(), 12u) << "Build does not clear first";
    // Six buttons from each build. Nothing is selected, so the page has added no gizmo of its own
    // to the count.
    EXPECT_EQ(m_Window->GetChildren().size(), 12u);

    gizmo.Clear();
    EXPECT_TRUE(gizmo.GetWidgets().empty());
    EXPECT_TRUE(m_Window->GetChildren().empty());
    // Looks the button up by its path as well, so that Clear is seen to take it out of the
    // manager's reach and not just out of the gizmo's list.
    EXPECT_EQ(UI::WidgetManager::Inst()->FindWidget(std::string(PropWindowPath) + "/GizmoFH", false),
              nullptr);
}

// Same set-up with one button template held back; the override works because the base SetUp asks
// for the options.
class PieceGizmoWithoutATemplateTest : public PieceGizmoTest
{
protected:
    // No template for "GizmoRR".
    EditorTest::InterfaceOptions Options() const override
    {
        EditorTest::InterfaceOptions options;
        options.MissingTemplates = {"RRButton"};
        return options;
    }
};

TEST_F(PieceGizmoWithoutATemplateTest, AButtonWhoseTemplateIsMissingIsLeftOutWithOneErrorLine)
{
    // Drops what loading the interface may have logged, so that the count below covers Build
    // alone.
    m_Log.Clear();
    PieceGizmo gizmo(&m_Rig.Page());
    gizmo.Build(m_Window, GizmoMin, GizmoMax, true, nullptr, true, true, true);
    EXPECT_EQ(m_Log.Count("ERROR>"), 1) << m_Log.Text();
    // The buttons after the missing one are still made, and GizmoRRF is among them: the failure
    // stops neither the build nor the other turn to the same side.
    EXPECT_EQ(Names(gizmo),
              (std::vector<std::string>{"GizmoFH", "GizmoFV", "GizmoRL", "GizmoRLF", "GizmoRRF"}));
}

TEST_F(PieceGizmoTest, EachButtonForwardsToTheEditorOnItsOwnEvent)
{
    // An eighth of Pi, 22.5 degrees, for the slow turns; the fast ones ask for twice that, 45
    // degrees.
    constexpr float Step = 0.3926991f;
    constexpr float Pi = 3.1415927f;
    // One button per row. A slow move is 0.25 and a fast one 2.5 along one axis. Rows with an
    // empty Turn expect the crate's rotation to stay as it was, and flips are half turns: about y
    // for the horizontal one, about x for the vertical one.
    const struct
    {
        const char* Name;
        const char* Event;
        bool Consumed;
        Math::Vec3 Position; // of the crate afterwards, from (0, 0)
        Math::Vec3 Turn;     // what RotateSelection was asked for
    } cases[] = {
        {"GizmoSlowLeft", UI::PointerClickEvent, true, {-0.25f, 0.0f, 0.0f}, {}},
        {"GizmoSlowRigth", UI::PointerClickEvent, true, {0.25f, 0.0f, 0.0f}, {}},
        {"GizmoSlowUp", UI::PointerClickEvent, true, {0.0f, 0.25f, 0.0f}, {}},
        {"GizmoSlowDown", UI::PointerClickEvent, true, {0.0f, -0.25f, 0.0f}, {}},
        {"GizmoFastLeft", UI::PointerClickEvent, true, {-2.5f, 0.0f, 0.0f}, {}},
        {"GizmoFastRigth", UI::PointerClickEvent, true, {2.5f, 0.0f, 0.0f}, {}},
        {"GizmoFastUp", UI::PointerClickEvent, true, {0.0f, 2.5f, 0.0f}, {}},
        {"GizmoFastDown", UI::PointerClickEvent, true, {0.0f, -2.5f, 0.0f}, {}},
        // The positive turns are the left-hand buttons.
        {"GizmoRR", UI::PointerClickEvent, true, {}, {0.0f, 0.0f, Step}},
        {"GizmoRL", UI::PointerClickEvent, true, {}, {0.0f, 0.0f, -Step}},
        {"GizmoRRF", UI::PointerClickEvent, true, {}, {0.0f, 0.0f, 2.0f * Step}},
        {"GizmoRLF", UI::PointerClickEvent, true, {}, {0.0f, 0.0f, -2.0f * Step}},
        {"GizmoFH", UI::PointerClickEvent, true, {}, {0.0f, Pi, 0.0f}},
        {"GizmoFV", UI::PointerClickEvent, true, {}, {Pi, 0.0f, 0.0f}},
        // The edit buttons act on release only: a press changes nothing and is not consumed.
        {"DUPLICATE", UI::PointerClickEvent, false, {}, {}},
        {"DELETE", UI::PointerClickEvent, false, {}, {}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Name);
        // Selecting the crate builds the page's own gizmo in the property window.
        Vorn::Piece* crate = m_Rig.AddCrate(0.0f, 0.0f);
        m_Rig.Page().Select(crate);
        // Looked up after selecting, since the selection is what brings the buttons into the
        // window.
        UI::Widget* button = m_Window->FindChild(entry.Name);
        ASSERT_NE(button, nullptr);

        Msg::Message message;
        EXPECT_EQ(button->RaiseEvent(entry.Event, message), entry.Consumed);
        ASSERT_EQ(m_Rig.Page().GetSelection().size(), 1u);
        EXPECT_FALSE(m_Rig.Page().IsDuplicateRequested());
        // Has to be a copy: the crate is reset and turned again below, and a reference would then
        // compare the second result with itself.
        const Math::Mat4 pressed = crate->GetTransform();
        EXPECT_NEAR(pressed.GetPosition().x, entry.Position.x, 1e-4f);
        EXPECT_NEAR(pressed.GetPosition().y, entry.Position.y, 1e-4f);

        // The same turn asked of the editor directly, from the crate's first frame, ends alike.
        m_Rig.Page().ResetSelectionRotation();
        // For move and edit rows the turn is zero, so this leaves the crate unrotated and the
        // comparison checks that the button did not turn it.
        m_Rig.Page().RotateSelection(entry.Turn, true);
        const Math::Mat4& direct = crate->GetTransform();
        for (int axis = 0; axis < 3; ++axis)
        {
            // Each unit axis is carried through both rotations and the ends compared, which checks
            // the orientation without relying on how the matrix stores it.
            const Math::Vec3 unit(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
            const Math::Vec3 a = pressed.RotateVector(unit);
            const Math::Vec3 b = direct.RotateVector(unit);
            EXPECT_NEAR((a - b).Length(), 0.0f, 1e-4f) << "axis " << axis;
        }
        // Selecting adds to the selection, so it is emptied before the crate goes; the next case
        // then starts with just its own crate selected.
        m_Rig.Page().ClearSelection();
        m_Rig.Page().DeletePiece(crate);
    }
}

TEST_F(PieceGizmoTest, TheEditButtonsResetDuplicateAndDeleteOnRelease)
{
    Vorn::Piece* crate = m_Rig.AddCrate(0.0f, 0.0f);
    m_Rig.Page().Select(crate);
    Msg::Message message;
    // Finds the button by name on each call, because an edit can rebuild or remove the gizmo. The
    // check is non-fatal because a fatal one returns void, which a lambda returning bool cannot
    // do.
    auto release = [&](const char* name)
    {
        UI::Widget* button = m_Window->FindChild(name);
        EXPECT_NE(button, nullptr) << name;
        return button && button->RaiseEvent(UI::PointerUnClickEvent, message);
    };

    // Turned, then the turn taken back.
    m_Window->FindChild("GizmoRR")->RaiseEvent(UI::PointerClickEvent, message);
    EXPECT_TRUE(release("RESETROT"));
    // The x axis turned by 22.5 degrees would have a y of about 0.38 in size, so a y of 0 shows
    // that the turn is gone.
    EXPECT_NEAR(crate->GetTransform().RotateVector(Math::Vec3(1.0f, 0.0f, 0.0f)).y, 0.0f, 1e-6f);

    // A property set apart from its template's value comes back.
    crate->SetRotatable(false);
    EXPECT_TRUE(release("RESET"));
    EXPECT_TRUE(crate->GetRotatable());

    // The release only records the request and reports the event as not consumed; the piece
    // appears in the page's next Update.
    EXPECT_FALSE(release("DUPLICATE"));
    EXPECT_TRUE(m_Rig.Page().IsDuplicateRequested()) << "the next update duplicates";
    m_Rig.Page().Update(20.0f, true);
    EXPECT_FALSE(m_Rig.Page().IsDuplicateRequested());
    // The crate, its duplicate and one piece the page held before the crate was added.
    ASSERT_EQ(m_Rig.Page().GetPieces().size(), 3u);

    // The duplicate is selected now.
    EXPECT_FALSE(release("DELETE"));
    // The duplicate alone was selected, so the crate stays and the count falls from 3 to 2.
    EXPECT_EQ(m_Rig.Page().GetPieces().size(), 2u);
    EXPECT_TRUE(m_Rig.Page().GetSelection().empty());
    EXPECT_EQ(m_Window->FindChild("DELETE"), nullptr) << "an empty selection shows no gizmo";
}

TEST_F(PieceGizmoTest, ThePropertyWindowIsBuiltAgainOnlyWhenWhatItShowsChanges)
{
    Vorn::Piece* first = m_Rig.AddCrate(0.0f, 0.0f);
    Vorn::Piece* second = m_Rig.AddCrate(10.0f, 0.0f);
    // Set before selection, because the gizmo reads the permission when it is built.
    second->SetRotatable(false);
    Msg::Message message;

    m_Rig.Page().Select(first);
    UI::Widget* turn = m_Window->FindChild("GizmoRR");
    ASSERT_NE(turn, nullptr);
    // The text serves as a marker: a rebuilt button would come from its template without it.
    turn->SetText("kept");
    turn->RaiseEvent(UI::PointerClickEvent, message);
    ASSERT_NE(m_Window->FindChild("GizmoRR"), nullptr);
    EXPECT_EQ(m_Window->FindChild("GizmoRR")->GetText(), "kept")
        << "a turn changes neither the piece shown nor the permissions";

    // Two pieces, one of them not rotatable: no single piece, no turns, flips kept.
    m_Rig.Page().Select(second);
    EXPECT_EQ(m_Window->FindChild("GizmoRR"), nullptr);
    EXPECT_NE(m_Window->FindChild("GizmoFH"), nullptr);
    EXPECT_NE(m_Window->FindChild("DELETE"), nullptr);

    m_Rig.Page().ClearSelection();
    EXPECT_TRUE(m_Window->GetChildren().empty());
}

} // namespace
