// What the page's camera pass draws while a level is edited: the level box, the placement grid and the
// selection feedback, as the gizmo drawer's queue shows them.
#include "CF/LoadingSession.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/IKeyboard.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Piece.h"
#include "support/EditorRig.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using EditorTest::EditorRig;
using Shape = Utilities::GizmoDrawer::Shape;
using ShapeKind = Utilities::GizmoDrawer::ShapeKind;
using Vorn::LevelEditor;
using Vorn::Piece;

// Each test puts the page in some state, calls Frame() for the shapes of one camera pass and
// compares them by position, so the order in which the page draws is part of what is tested. The
// drawer is a process-wide singleton, while the page belongs to the rig and is new for each test.
class EditorDrawingTest : public testing::Test
{
protected:
    void SetUp() override { m_Camera = m_Rig.AddCamera(Math::Vec3(0.0f, 0.0f, 200.0f)); }

    LevelEditor& Page() { return m_Rig.Page(); }
    Utilities::GizmoDrawer& Drawer() { return Utilities::GizmoDrawer::Inst(); }

    // The shapes of one camera pass.
    std::vector<Shape> Frame()
    {
        // The queue is emptied first, so shapes of an earlier pass cannot be counted as part of
        // this one.
        Drawer().Clear();
        Page().CameraUpdate(*m_Camera, 0);
        // The result is a copy, so it stays valid when a later Frame() clears the queue again.
        return std::vector<Shape>(Drawer().GetShapes().begin(), Drawer().GetShapes().end());
    }
    // Keeps the shapes of one kind in their drawing order, which lets the tests name a shape by
    // its index, such as boxes[1] for the first box after the level box.
    static std::vector<Shape> OfKind(const std::vector<Shape>& shapes, ShapeKind kind)
    {
        std::vector<Shape> found;
        for (const Shape& shape : shapes)
            if (shape.Kind == kind)
                found.push_back(shape);
        return found;
    }

    // Declared before the rig, so it is constructed first and destroyed last, and is there for the
    // whole life of the rig.
    TestSupport::LogCapture m_Log;
    EditorRig m_Rig;
    Entities::Camera* m_Camera = nullptr;
};

// Starts with the grid off, switches it on with a key message and then walks through all its
// lines. The vertical lines come first, then the horizontal ones.
TEST_F(EditorDrawingTest, TheLevelBoxAndTheGridWithAMajorLineEveryTenth)
{
    // This grey serves both the level box and the ordinary grid lines; only the major lines are
    // black.
    const Math::Color grid(0.5f, 0.5f, 0.5f, 1.0f);
    const Math::Color major(0.0f, 0.0f, 0.0f, 1.0f);

    std::vector<Shape> shapes = Frame();
    ASSERT_EQ(shapes.size(), 1u) << "the grid is off at first";
    EXPECT_EQ(shapes[0].Kind, ShapeKind::Box);
    EXPECT_EQ(shapes[0].From, LevelEditor::GetDefaultLevelBounds().min);
    EXPECT_EQ(shapes[0].To, LevelEditor::GetDefaultLevelBounds().max);
    EXPECT_EQ(shapes[0].Colors[0], grid);

    // The page gets the key as the integer of a message, and the frame after it holds the grid
    // lines. The other two arguments of the handler are not needed here.
    Msg::Message j;
    j.SetIntData(0x24);
    Page().OnKeyPress(nullptr, &j, nullptr);
    const std::vector<Shape> lines = OfKind(Frame(), ShapeKind::Line);
    ASSERT_EQ(lines.size(), 240u + 160u);
    int verticalMajors = 0;
    int horizontalMajors = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const Shape& line = lines[i];
        const bool vertical = i < 240;
        const int index = static_cast<int>(vertical ? i : i - 240);
        SCOPED_TRACE(testing::Message() << (vertical ? "vertical " : "horizontal ") << index);
        EXPECT_EQ(line.From.z, 0.0f);
        EXPECT_EQ(line.To.z, 0.0f);
        if (vertical)
        {
            EXPECT_EQ(line.From.x, line.To.x);
            EXPECT_EQ(line.From.y, -200.0f);
            EXPECT_EQ(line.To.y, 200.0f);
            // For index 10 this is -300 + 25 = -275. The tolerance leaves room for rounding in the
            // way the position is computed.
            EXPECT_NEAR(line.From.x, -300.0f + 2.5f * index, 1e-3f);
        }
        else
        {
            EXPECT_EQ(line.From.y, line.To.y);
            EXPECT_EQ(line.From.x, -300.0f);
            EXPECT_EQ(line.To.x, 300.0f);
            EXPECT_NEAR(line.From.y, -200.0f + 2.5f * index, 1e-3f);
        }
        // Majors are counted from the low edge, not from the origin: the vertical ones lie at x =
        // -300, -275, -250 and so on.
        EXPECT_EQ(line.Colors[0], index % 10 == 0 ? major : grid);
        EXPECT_EQ(line.Colors[1], line.Colors[0]);
        (vertical ? verticalMajors : horizontalMajors) += line.Colors[0] == major;
    }
    EXPECT_EQ(verticalMajors, 24);
    EXPECT_EQ(horizontalMajors, 16);
    // The last vertical line is at -300 + 2.5 * 239 = 297.5, so the grid has no line on the far
    // edge at 300. The last horizontal one likewise stops at 197.5, short of 200.
    EXPECT_FLOAT_EQ(lines[239].From.x, 297.5f);
    EXPECT_FLOAT_EQ(lines[399].From.y, 197.5f);

    // The play page draws neither, grid switch or not.
    Page().SetGameMode(true);
    // The grid is still switched on here, so the empty queue shows that game mode hides it along
    // with the level box.
    EXPECT_TRUE(Frame().empty());
    Page().SetGameMode(false);
}

// A piece that counts the calls for its helpers.
class HelperCountingPiece : public PieceTest::TestPiece
{
public:
    // Draws nothing and only records the call, so a test can tell which pieces were asked for
    // helpers, and with which editor flag.
    void DrawHelpers(Entities::Camera& /*camera*/, unsigned /*flags*/, bool fromEditor) override
    {
        ++Calls;
        FromEditor = fromEditor;
    }
    // Grows with each call until a test sets it back to 0.
    int Calls = 0;
    bool FromEditor = false;
};

// Runs one frame per case over the same three pieces, the last of them hidden, and compares the
// calls each piece received. In edit mode, helpers need a selection of exactly one visible piece;
// in game mode, the selection makes no difference.
TEST_F(EditorDrawingTest, OnlyAPieceSelectedAloneDrawsItsHelpersButThePlayPageDrawsEveryVisibleOne)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    HelperCountingPiece* pieces[3];
    // The loop variable is a reference to the pointer, so assigning to it fills the array.
    for (HelperCountingPiece*& piece : pieces)
    {
        piece = new HelperCountingPiece();
        // The piece gets its unique id before it goes to the page and the entities manager, which
        // look pieces up by that id.
        piece->SetId(entities.GenerateUniqueEntityId(1));
        Page().AddPiece(piece, System::TString());
        entities.Register(piece, true, CF::LoadingSessionHolder(), true, 0);
    }
    entities.Flush();
    pieces[2]->SetVisible(false);

    // The table copies the pointers out of the array, so it has to come after the loop that
    // creates the pieces.
    const struct
    {
        const char* Name;
        bool GameMode;
        std::vector<Piece*> Selected;
        int Calls[3];
    } cases[] = {
        {"nothing selected", false, {}, {0, 0, 0}},
        {"one selected alone", false, {pieces[1]}, {0, 1, 0}},
        {"two selected", false, {pieces[0], pieces[1]}, {0, 0, 0}},
        {"a hidden piece alone", false, {pieces[2]}, {0, 0, 0}},
        {"the play page", true, {pieces[0]}, {1, 1, 0}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Name);
        Page().SetGameMode(entry.GameMode);
        // The selection outlives a case. Without this, "a hidden piece alone" would still hold the
        // two pieces of the case before it.
        Page().ClearSelection();
        for (Piece* piece : entry.Selected)
            Page().Select(piece);
        for (HelperCountingPiece* piece : pieces)
            piece->Calls = 0;
        // The shapes are of no interest here; the pass is run for the calls it makes on the
        // pieces.
        Frame();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pieces[i]->Calls, entry.Calls[i]) << i;
    }
    // The first piece is called in the last case only, so this flag comes from the play page:
    // helpers are drawn with the editor flag set there too.
    EXPECT_TRUE(pieces[0]->FromEditor);
    Page().SetGameMode(false);
}

// The pulse value s that a colour of the form (a s, b + c s, ...) carries, from its red or blue part.
float PulseOf(float part, float base, float scale)
{
    // Solves part = base + scale * s for s. A red of 0.2 with base 0 and scale 0.4 gives s = 0.5.
    // The scale must not be zero, so pass a channel that does change with the pulse.
    return (part - base) / scale;
}

// Two crates are selected and a third is hovered. In each frame, s is worked out from one channel
// of the first selected box, and the other colours must agree with that same s.
TEST_F(EditorDrawingTest, SelectedPiecesTheirBoundsAndTheHoveredPieceShowInPulsingColours)
{
    Piece* a = m_Rig.AddCrate(0.0f, 0.0f, 1.0f, 1.0f);
    Piece* b = m_Rig.AddCrate(10.0f, 0.0f, 1.0f, 1.0f);
    Piece* hovered = m_Rig.AddCrate(20.0f, 0.0f, 2.0f, 2.0f);
    Page().Select(a);
    Page().Select(b);
    Page().SetHoveredPiece(hovered);

    // A negative value means that there is no earlier frame yet, since s itself stays between 0
    // and 1.
    float previous = -1.0f;
    // Thirty frames make 29 steps of 0.05, or 1.45 in all. That is more than the whole range, so
    // the pulse reaches an end and turns wherever it starts.
    for (int frame = 0; frame < 30; ++frame)
    {
        SCOPED_TRACE(frame);
        const std::vector<Shape> shapes = Frame();
        const std::vector<Shape> boxes = OfKind(shapes, ShapeKind::Box);
        const std::vector<Shape> rects = OfKind(shapes, ShapeKind::Rect);
        // The level box, the two selected pieces, the hovered one.
        ASSERT_EQ(boxes.size(), 4u);
        // The single rectangle is the common bounds of the selection.
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_FALSE(boxes[0].Front) << "the level box draws with the scene";
        for (std::size_t i = 1; i < boxes.size(); ++i)
            EXPECT_TRUE(boxes[i].Front) << "pick boxes draw over it";
        // The flag lives in the shared drawer, so if it stayed raised, later shapes would draw in
        // front as well.
        EXPECT_FALSE(Drawer().IsDrawInFront()) << "the flag is lowered again";

        const Math::Color& selected = boxes[1].Colors[0];
        // Selected pieces have the colour (0.4 s, 0.5 + 0.5 s, 0.3 s). At s = 0.5 that is (0.2,
        // 0.75, 0.15).
        const float s = PulseOf(selected.r, 0.0f, 0.4f);
        ASSERT_GE(s, 0.0f);
        ASSERT_LE(s, 1.0f);
        EXPECT_NEAR(selected.g, 0.5f + 0.5f * s, 1e-5f);
        EXPECT_NEAR(selected.b, 0.3f * s, 1e-5f);
        EXPECT_EQ(boxes[1].From, a->GetPickBBox().min);
        EXPECT_EQ(boxes[2].Colors[0], selected);
        EXPECT_EQ(boxes[2].From, b->GetPickBBox().min);

        // The hovered piece comes after the selected ones and pulses towards blue on the same s.
        EXPECT_EQ(boxes[3].From, hovered->GetPickBBox().min);
        EXPECT_NEAR(boxes[3].Colors[0].r, 0.5f * s, 1e-5f);
        EXPECT_NEAR(boxes[3].Colors[0].b, 0.5f + 0.5f * s, 1e-5f);

        EXPECT_NEAR(rects[0].Colors[0].r, 0.3f + 0.5f * s, 1e-5f);
        // The first crate reaches from -1 to 1 in x and the second from 9 to 11, so the union runs
        // from -1 to 11. The hovered crate at 20 is not selected and does not widen it.
        EXPECT_EQ(rects[0].From, Math::Vec3(-1.0f, -1.0f, 0.0f));
        EXPECT_EQ(rects[0].To, Math::Vec3(11.0f, 1.0f, 0.0f));

        // Each frame moves the pulse by 0.05, turning at 0 and 1.
        if (previous >= 0.0f)
        {
            const float step = s - previous;
            // Any step is accepted in a frame where s is exactly 0 or 1, because the step that
            // reaches an end can be shorter than 0.05.
            EXPECT_TRUE(std::fabs(std::fabs(step) - 0.05f) < 1e-4f || (s == 0.0f || s == 1.0f)) << step;
        }
        previous = s;
    }
}

TEST_F(EditorDrawingTest, TheHoveredSelectedPieceShowsOnceAndABoxBeingDrawnHidesTheHover)
{
    Piece* a = m_Rig.AddCrate(0.0f, 0.0f, 1.0f, 1.0f);
    Page().Select(a);
    Page().SetHoveredPiece(a);
    std::vector<Shape> boxes = OfKind(Frame(), ShapeKind::Box);
    // The level box and one box for the crate. Drawing it once as selected and once as hovered
    // would give three.
    ASSERT_EQ(boxes.size(), 2u);
    // This colour is (0, 1 - s, s), so blue is the pulse itself and needs no PulseOf().
    const float s = boxes[1].Colors[0].b;
    EXPECT_EQ(boxes[1].Colors[0].r, 0.0f);
    EXPECT_NEAR(boxes[1].Colors[0].g, 1.0f - s, 1e-5f);

    // A box being drawn shows from the press point to the current one, in the colour of the keys held:
    // each channel is base + scale * s.
    const struct
    {
        const char* Name;
        std::vector<unsigned char> Keys;
        Math::Vec3 Base;
        Math::Vec3 Scale;
    } cases[] = {
        {"Shift adds", {Input::Key::LeftShift}, {0.0f, 0.0f, 0.5f}, {0.5f, 0.3f, 0.5f}},
        {"Ctrl removes", {Input::Key::RightControl}, {0.5f, 0.0f, 0.0f}, {0.5f, 0.3f, 0.5f}},
        {"both do nothing",
         {Input::Key::LeftShift, Input::Key::LeftControl},
         {0.2f, 0.2f, 0.2f},
         {0.5f, 0.5f, 0.5f}},
    };
    UI::Pointer& pointer = *UI::WidgetManager::Inst()->GetPointer(0);
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Name);
        // The keys are held from before the press until the frame has been drawn, so they are down
        // at every point where the page could read them.
        m_Rig.HoldKeys(entry.Keys, true);
        pointer.SetPixelPosition(Math::Vec2(200.0f, 200.0f));
        // The position is set before BeginPress(), which makes (5, 6) the fixed corner of the box.
        Page().SetPointerPosition(Math::Vec3(5.0f, 6.0f, 0.0f));
        Page().BeginPress();
        // The pointer moves 50 pixels with the button down, so the update sees a drag and not a
        // click.
        pointer.SetPixelPosition(Math::Vec2(250.0f, 200.0f));
        pointer.SetButtonDown(0, true);
        Page().UpdateEditMode(20.0f);
        // The second update moves the free corner to (-2, 3), left of and below the press point.
        Page().SetPointerPosition(Math::Vec3(-2.0f, 3.0f, 0.0f));
        Page().UpdateEditMode(20.0f);
        const std::vector<Shape> shapes = Frame();
        // Button, keys and press are released before the results are compared. A failed ASSERT
        // leaves the test at once, and would otherwise leave them held.
        pointer.SetButtonDown(0, false);
        m_Rig.HoldKeys(entry.Keys, false);
        Page().EndPress();

        boxes = OfKind(shapes, ShapeKind::Box);
        ASSERT_EQ(boxes.size(), 1u) << "the level box only: no hover while a box is drawn";
        const std::vector<Shape> rects = OfKind(shapes, ShapeKind::Rect);
        ASSERT_EQ(rects.size(), 1u);
        // The corners come out sorted: the rectangle runs from the smaller to the larger
        // coordinates although the press began at the larger ones.
        EXPECT_EQ(rects[0].From, Math::Vec3(-2.0f, 3.0f, 0.0f));
        EXPECT_EQ(rects[0].To, Math::Vec3(5.0f, 6.0f, 0.0f));
        const Math::Color& colour = rects[0].Colors[0];
        // For "Shift adds", a red of 0.25 gives a pulse of 0.25 / 0.5 = 0.5, which calls for green
        // 0.15 and blue 0.5 + 0.25 = 0.75.
        const float pulse = PulseOf(colour.r, entry.Base.x, entry.Scale.x);
        EXPECT_NEAR(colour.g, entry.Base.y + entry.Scale.y * pulse, 1e-5f);
        EXPECT_NEAR(colour.b, entry.Base.z + entry.Scale.z * pulse, 1e-5f);
        EXPECT_EQ(colour.a, 1.0f);
    }
}

// One of two dragged pieces is hidden after the drag begins. It must still be drawn, in a colour
// of its own, while the other keeps the colour of a selected piece.
TEST_F(EditorDrawingTest, WhileDraggingAHiddenPieceShowsInTheWarningColour)
{
    Piece* a = m_Rig.AddCrate(0.0f, 0.0f, 1.0f, 1.0f);
    Piece* b = m_Rig.AddCrate(10.0f, 0.0f, 1.0f, 1.0f);
    Page().Select(a);
    Page().Select(b);
    Page().SetPointerPosition(Math::Vec3(0.0f, 0.0f, 0.0f));
    Page().StartSelectionDrag(false);
    // The piece is hidden only now, so that it is already part of the drag.
    b->SetVisible(false);
    // Hovered while dragging, a piece still shows as selected.
    Page().SetHoveredPiece(a);

    const std::vector<Shape> boxes = OfKind(Frame(), ShapeKind::Box);
    // A separate box for the hovered crate would make four.
    ASSERT_EQ(boxes.size(), 3u) << "the level box and the two dragged pieces";
    const Math::Color& shown = boxes[1].Colors[0];
    const float s = PulseOf(shown.r, 0.0f, 0.4f);
    EXPECT_NEAR(shown.g, 0.5f + 0.5f * s, 1e-5f);
    const Math::Color& warning = boxes[2].Colors[0];
    // The warning colour is (0.5 + 0.5 s, 1 - s, 0), on the s taken from the other box. At s = 0.5
    // that is (0.75, 0.5, 0).
    EXPECT_NEAR(warning.r, 0.5f + 0.5f * s, 1e-5f);
    EXPECT_NEAR(warning.g, 1.0f - s, 1e-5f);
    EXPECT_EQ(warning.b, 0.0f);
    // Visibility is given back and the drag is ended before the rig is torn down.
    b->SetVisible(true);
    Page().CancelDrag();
}

} // namespace
