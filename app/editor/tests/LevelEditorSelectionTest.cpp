// The selection operations of the page: picking, the press that selects, toggles, boxes or drags,
// dropping and cancelling drags, nudging, turning, resetting the turn and the select tool.
#include "Entities/EntitiesManager.h"
#include "Input/IKeyboard.h"
#include "Math/Mat4.h"
#include "TestSupport/LogCapture.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Piece.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePiece.h"
#include "support/EditorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

using EditorTest::EditorRig;
using Vorn::LevelEditor;
using Vorn::Piece;

constexpr float Pi = 3.14159265f;

// Sets up the page's inputs by hand and calls its operations one at a time, so a test decides what
// each step sees. Level position, screen pixels and hovered piece are separate inputs here: pixels
// decide when a press has moved far enough, level positions decide what a box covers. Results are
// read from the selection, the edit mode, the pieces' transforms and the captured log.
class SelectionTest : public testing::Test
{
protected:
    LevelEditor& Page() { return m_Rig.Page(); }
    UI::Pointer& Pointer() { return *UI::WidgetManager::Inst()->GetPointer(0); }

    // The pointer over the level point, at the screen pixels, with that piece under it.
    void PointAt(const Math::Vec2& point, const Math::Vec2& pixels, Piece* hovered)
    {
        Page().SetPointerPosition(Math::Vec3(point.x, point.y, 0.0f));
        Pointer().SetPixelPosition(pixels);
        Page().SetHoveredPiece(hovered);
    }
    // Selects in the order given, so the first piece listed becomes the front of the selection,
    // which nudging uses as its anchor.
    void SelectOnly(std::initializer_list<Piece*> pieces)
    {
        Page().ClearSelection();
        for (Piece* piece : pieces)
            Page().Select(piece);
    }
    // A copy in selection order, so comparing it with an expected list checks the order as well as
    // the members.
    std::vector<Piece*> Selection()
    {
        return std::vector<Piece*>(Page().GetSelection().begin(), Page().GetSelection().end());
    }
    // The ray runs parallel to the z axis from below the level, so x and y alone decide which
    // boxes it crosses.
    Piece* Pick(float x, float y)
    {
        return Page().PickPiece(Math::Vec3(x, y, -100.0f), Math::Vec3(0.0f, 0.0f, 1.0f), Math::Vec2(x, y));
    }

    TestSupport::LogCapture m_Log;
    EditorRig m_Rig;
};

TEST_F(SelectionTest, TheSmallestBoxUnderThePointerWinsAndASplineOnlyWhenNoBoxIsHit)
{
    // AddCrate takes a centre and half sizes: the platform spans x -20 to 20 and y -2 to 2, and
    // the crate at 5 lies wholly over it.
    Piece* platform = m_Rig.AddCrate(0.0f, 0.0f, 20.0f, 2.0f);
    Piece* crate = m_Rig.AddCrate(5.0f, 0.0f, 1.0f, 1.0f);
    // Spans x -11 to -9, and the next crate, of equal size, -11.5 to -9.5. The point at -10.2 is
    // in both and on the larger platform too, so only the order of adding can settle it.
    Piece* first = m_Rig.AddCrate(-10.0f, 0.0f, 1.0f, 1.0f);
    m_Rig.AddCrate(-10.5f, 0.0f, 1.0f, 1.0f);
    // Its box covers y 20 to 22 and so touches the spline at y 20; the point tested is 1 away from
    // the spline, well within reach of it.
    Piece* nearSpline = m_Rig.AddCrate(-20.0f, 21.0f, 1.0f, 1.0f);
    Piece* hidden = m_Rig.AddCrate(40.0f, 0.0f, 1.0f, 1.0f);
    hidden->SetVisible(false);
    // A straight line at y 20, so a point's distance is its y less 20: 24.9 is 4.9 away and
    // picked, 26 is 6 away and not.
    Piece* spline = m_Rig.AddSplinePiece({{-30, 20, 0}, {0, 20, 0}, {30, 20, 0}});
    // The level's properties piece is never picked, whatever its box.
    Page().GetContext()->CurrentLevel->SetStaticBBox(
        Math::AABB(Math::Vec3(-100.0f, -100.0f, -1.0f), Math::Vec3(100.0f, 100.0f, 1.0f)));

    const struct
    {
        const char* Name;
        Math::Vec2 Point;
        Piece* Expected;
    } cases[] = {
        {"a crate on the platform", {5.0f, 0.5f}, crate},
        {"the platform beside it", {12.0f, 0.5f}, platform},
        {"a tie keeps the earlier piece", {-10.2f, 0.0f}, first},
        {"a box beats a spline under it", {-20.0f, 21.0f}, nearSpline},
        {"a spline within 5", {0.0f, 24.9f}, spline},
        {"a spline 6 away", {0.0f, 26.0f}, nullptr},
        {"a hidden piece", {40.0f, 0.0f}, nullptr},
        {"nothing but the level's box", {60.0f, 60.0f}, nullptr},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Pick(entry.Point.x, entry.Point.y), entry.Expected) << entry.Name;
}

// Adds three crates in a row, 10 apart and 2 wide. The gaps matter: a point such as (5, 0) lies
// inside the common bounds of A and B but on neither piece.
class PressTest : public SelectionTest
{
protected:
    void SetUp() override
    {
        m_A = m_Rig.AddCrate(0.0f, 0.0f, 1.0f, 1.0f);
        m_B = m_Rig.AddCrate(10.0f, 0.0f, 1.0f, 1.0f);
        m_C = m_Rig.AddCrate(20.0f, 0.0f, 1.0f, 1.0f);
    }
    // A press and release without moving, with the keys held throughout.
    void Click(const std::vector<unsigned char>& keys, const Math::Vec2& point, Piece* hovered)
    {
        // The keys go down before the press begins and come up after it ends, so every stage of
        // the click sees them.
        m_Rig.HoldKeys(keys, true);
        PointAt(point, Math::Vec2(200.0f, 200.0f), hovered);
        Page().BeginPress();
        // 20 milliseconds without movement is below both limits that would turn the press into a
        // drag or a box.
        Page().UpdatePress(20.0f);
        Page().EndPress();
        m_Rig.HoldKeys(keys, false);
    }

    Piece* m_A = nullptr;
    Piece* m_B = nullptr;
    Piece* m_C = nullptr;
};

// A plain press inside the bounds of several selected pieces has to leave them selected, since it
// may yet become a drag; the release narrows the selection to the clicked piece. Shift adds at the
// end of the selection, and Ctrl takes out without disturbing the rest.
TEST_F(PressTest, ClicksSelectReplaceAddAndRemove)
{
    using Input::Key::LeftControl;
    using Input::Key::LeftShift;
    using Input::Key::RightShift;
    const struct
    {
        const char* Name;
        std::vector<Piece*> Before;
        std::vector<unsigned char> Keys;
        Math::Vec2 Point;
        Piece* Hovered;
        std::vector<Piece*> After;
    } cases[] = {
        {"a click selects", {}, {}, {0, 0}, m_A, {m_A}},
        {"a click elsewhere replaces", {m_A}, {}, {10, 0}, m_B, {m_B}},
        {"a click on empty space clears", {m_A}, {}, {30, 0}, nullptr, {}},
        {"a click inside the bounds keeps only the clicked piece", {m_A, m_B}, {}, {10, 0}, m_B, {m_B}},
        {"a click inside the bounds on no piece clears", {m_A, m_B}, {}, {5, 0}, nullptr, {}},
        {"Shift adds", {m_A}, {LeftShift}, {10, 0}, m_B, {m_A, m_B}},
        {"right Shift adds too", {m_A}, {RightShift}, {20, 0}, m_C, {m_A, m_C}},
        {"Ctrl removes", {m_A, m_B}, {LeftControl}, {0, 0}, m_A, {m_B}},
        {"Ctrl on an unselected piece changes nothing", {m_A}, {LeftControl}, {10, 0}, m_B, {m_A}},
        {"Shift and Ctrl together change nothing", {m_A}, {LeftShift, LeftControl}, {10, 0}, m_B, {m_A}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Name);
        // The page carries its selection from one case to the next, so each starts from empty.
        Page().ClearSelection();
        for (Piece* piece : entry.Before)
            Page().Select(piece);
        Click(entry.Keys, entry.Point, entry.Hovered);
        EXPECT_EQ(Selection(), entry.After);
        EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
        EXPECT_FALSE(Page().IsBusy()) << "the release ends the press";
    }
}

// Each case begins a press at pixel (200, 200) and makes one update. Without Shift the press is on
// the selected piece A and may become a drag; with Shift it is on empty space and may become a
// box.
TEST_F(PressTest, APressBecomesADragOrABoxPastTenPixelsOrASecond)
{
    enum Outcome
    {
        StaysAClick,
        Drags,
        DrawsABox
    };
    // Moves on the screen, diagonally: the distance counts, not each axis (6, 8 is 10 pixels, 6.3, 8.4 is
    // 10.5).
    const struct
    {
        Math::Vec2 Moved;
        float Milliseconds;
        bool Shift;
        // Both limits are exclusive: exactly 10 pixels or exactly 1000 milliseconds still counts
        // as a click.
        Outcome Expected;
    } cases[] = {
        {{6.0f, 8.0f}, 20.0f, false, StaysAClick},   {{6.3f, 8.4f}, 20.0f, false, Drags},
        {{0.0f, 0.0f}, 1000.0f, false, StaysAClick}, {{0.0f, 0.0f}, 1001.0f, false, Drags},
        {{6.0f, 8.0f}, 20.0f, true, StaysAClick},    {{6.3f, 8.4f}, 20.0f, true, DrawsABox},
        {{0.0f, 0.0f}, 1001.0f, true, DrawsABox},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << entry.Moved.Length() << " px, " << entry.Milliseconds
                                        << " ms, shift " << entry.Shift);
        SelectOnly({m_A});
        if (entry.Shift)
        {
            // On no piece beside C: only a box can take C.
            m_Rig.HoldKeys({Input::Key::LeftShift}, true);
            PointAt(Math::Vec2(19.0f, -0.5f), Math::Vec2(200.0f, 200.0f), nullptr);
        }
        else
        {
            // On the selected piece, which stays selected for a drag.
            PointAt(Math::Vec2(0.0f, 0.0f), Math::Vec2(200.0f, 200.0f), m_A);
        }
        Page().BeginPress();
        // Moved only after BeginPress, so the distance is measured from where the press began.
        Pointer().SetPixelPosition(Math::Vec2(200.0f, 200.0f) + entry.Moved);
        Page().UpdatePress(entry.Milliseconds);

        // Comparing the two conditions also catches a drag that starts when it should not.
        EXPECT_EQ(Page().GetEditMode() == LevelEditor::ModeDragging, entry.Expected == Drags);
        // The page is busy in either outcome, because the press has not been released yet.
        EXPECT_TRUE(Page().IsBusy());
        if (!entry.Shift)
        {
            // Leaves any drag before the release, so A stays at the origin for the next case.
            Page().CancelDrag();
            Page().EndPress();
            continue;
        }
        // Released over C: a box takes it, a click took nothing.
        Page().SetPointerPosition(Math::Vec3(21.0f, 0.5f, 0.0f));
        // The button reads as held while the edit mode updates, so the box stretches to the new
        // position from (19, -0.5) to (21, 0.5), across C. It is let go before EndPress.
        Pointer().SetButtonDown(0, true);
        Page().UpdateEditMode(20.0f);
        Pointer().SetButtonDown(0, false);
        Page().EndPress();
        EXPECT_EQ(Page().IsSelected(m_C), entry.Expected == DrawsABox);
        m_Rig.HoldKeys({Input::Key::LeftShift}, false);
    }
}

// Without Shift a long move asks for a drag, but the press on empty space leaves nothing to drag.
// The press then ends within UpdatePress, with no EndPress needed.
TEST_F(PressTest, MovingAPressWithNothingSelectedEndsItAtOnce)
{
    PointAt(Math::Vec2(30.0f, 0.0f), Math::Vec2(200.0f, 200.0f), nullptr);
    Page().BeginPress();
    // 50 pixels to the right, well past the limit of ten.
    Pointer().SetPixelPosition(Math::Vec2(250.0f, 200.0f));
    Page().UpdatePress(20.0f);
    EXPECT_FALSE(Page().IsBusy());
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
    EXPECT_TRUE(Page().GetSelection().empty());
}

// Shift appends the pieces found behind those already selected, so C stays first; Ctrl takes them
// out and leaves C.
TEST_F(PressTest, BoxesAddOrRemoveTheVisiblePiecesTheyOverlap)
{
    // Stands between A and B, wholly within the x range the box sweeps, so only its being hidden
    // can keep it out.
    Piece* hidden = m_Rig.AddCrate(5.0f, 0.0f, 1.0f, 1.0f);
    hidden->SetVisible(false);
    const struct
    {
        unsigned char Key;
        std::vector<Piece*> Before;
        std::vector<Piece*> After;
    } cases[] = {
        {Input::Key::LeftShift, {m_C}, {m_C, m_A, m_B}},
        {Input::Key::RightControl, {m_A, m_B, m_C}, {m_C}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(static_cast<int>(entry.Key));
        Page().ClearSelection();
        for (Piece* piece : entry.Before)
            Page().Select(piece);
        m_Rig.HoldKeys({entry.Key}, true);
        // From beside A's box to just inside B's corner: both overlap, C does not.
        PointAt(Math::Vec2(-3.0f, 3.0f), Math::Vec2(200.0f, 200.0f), nullptr);
        Page().BeginPress();
        // 100 by 50 pixels, far enough for a box. UpdatePress is not called here: the first
        // UpdateEditMode sees the pixel movement with the level position still at the starting
        // corner, the second sees the far corner.
        Pointer().SetPixelPosition(Math::Vec2(300.0f, 250.0f));
        Pointer().SetButtonDown(0, true);
        Page().UpdateEditMode(20.0f);
        // The box now covers x -3 to 9.5 and y -0.5 to 3. B begins at x 9, so half a unit of
        // overlap is enough to take it; C begins at 19.
        Page().SetPointerPosition(Math::Vec3(9.5f, -0.5f, 0.0f));
        Page().UpdateEditMode(20.0f);
        Pointer().SetButtonDown(0, false);
        Page().EndPress();
        m_Rig.HoldKeys({entry.Key}, false);
        EXPECT_EQ(Selection(), entry.After);
        EXPECT_FALSE(Page().IsSelected(hidden));
        EXPECT_FALSE(Page().IsSelected(Page().GetContext()->CurrentLevel));
    }
}

// The bounds of A and B together run from (-1, -1) to (11, 1). A point on the lower edges is
// inside, one on the upper edges is not: (11, 0) fails on x and (5, 1) on y.
TEST_F(PressTest, TheSelectionBoundsHoldTheirMinimumEdgesButNotTheirMaximumOnes)
{
    SelectOnly({m_A, m_B});
    const struct
    {
        Math::Vec2 Point;
        bool Inside;
    } cases[] = {{{-1.0f, -1.0f}, true},
                 {{10.99f, 0.99f}, true},
                 {{11.0f, 0.0f}, false},
                 {{5.0f, 1.0f}, false},
                 {{-1.01f, 0.0f}, false}};
    for (const auto& entry : cases)
        EXPECT_EQ(Page().IsInSelectionBounds(entry.Point), entry.Inside)
            << entry.Point.x << ", " << entry.Point.y;
}

// A drop is refused as a whole while even one selected piece is hidden, and the drag goes on.
// Cancelling returns every piece to where the drag began, and a later drag can still be dropped
// normally.
TEST_F(PressTest, ADropWaitsForEveryPieceToShowAndACancelPutsTheSelectionBack)
{
    Page().SetPlacePieceDownSound("putdown");
    SelectOnly({m_A, m_B});
    PointAt(Math::Vec2(0.5f, 0.5f), Math::Vec2(200.0f, 200.0f), m_A);
    Page().StartSelectionDrag(false);
    ASSERT_EQ(Page().GetEditMode(), LevelEditor::ModeDragging);
    // The move is a distance, not a target: A would stand at (4, 3) and B at (14, 3).
    Page().MoveSelection(Math::Vec2(4.0f, 3.0f), false);

    // Hiding one of the two pieces is enough to hold back the drop.
    m_B->SetVisible(false);
    // Cleared here so that the sound count starts at zero; the final count of one therefore covers
    // both the refused and the accepted drop.
    m_Log.Clear();
    EXPECT_FALSE(Page().EndDrag());
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeDragging);
    EXPECT_EQ(m_Log.Count("putdown"), 0) << "nothing was put down";
    m_B->SetVisible(true);
    Page().CancelDrag();
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
    EXPECT_EQ(m_A->GetPosition(), Math::Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_B->GetPosition(), Math::Vec3(10.0f, 0.0f, 0.0f));

    Page().StartSelectionDrag(false);
    // Already a whole grid step, so the piece is expected at exactly 2.5 after the drop.
    Page().MoveSelection(Math::Vec2(2.5f, 0.0f), false);
    EXPECT_TRUE(Page().EndDrag());
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
    EXPECT_EQ(m_Log.Count("putdown"), 1) << "the put-down sound";
    EXPECT_EQ(m_A->GetPosition(), Math::Vec3(2.5f, 0.0f, 0.0f));
    EXPECT_EQ(Selection(), (std::vector<Piece*>{m_A, m_B}));
}

// The front piece is the anchor that gets placed, and the others follow by the same distance. A
// slow nudge adds 0.25 without snapping; a fast one adds 2.5 and then snaps both axes, so (0.25,
// -0.25) goes to (2.75, -0.25) and lands on (2.5, 0).
TEST_F(PressTest, NudgesMoveAQuarterOrAGridStepOntoTheGrid)
{
    const struct
    {
        const char* Name;
        Math::Vec2 Start;
        Math::Vec2 Direction;
        bool Fast;
        Math::Vec2 Anchor;
    } cases[] = {
        {"slow right", {0.0f, 0.0f}, {1, 0}, false, {0.25f, 0.0f}},
        {"slow down, off the grid", {0.25f, 0.0f}, {0, -1}, false, {0.25f, -0.25f}},
        {"fast from off the grid lands on it", {0.25f, -0.25f}, {1, 0}, true, {2.5f, 0.0f}},
        {"fast up", {2.5f, 0.0f}, {0, 1}, true, {2.5f, 2.5f}},
        {"fast left", {2.5f, 2.5f}, {-1, 0}, true, {0.0f, 2.5f}},
    };
    SelectOnly({m_A, m_B});
    ASSERT_EQ(Page().GetSelection().front(), m_A);
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Name);
        // MoveSelection takes a distance, so the anchor's present position is subtracted to reach
        // the case's start.
        Page().MoveSelection(entry.Start - m_A->GetPosition().ToVec2(), false);
        Page().NudgeSelection(entry.Direction, entry.Fast);
        EXPECT_NEAR(m_A->GetPosition().x, entry.Anchor.x, 1e-5f);
        EXPECT_NEAR(m_A->GetPosition().y, entry.Anchor.y, 1e-5f);
        EXPECT_NEAR(m_B->GetPosition().x - m_A->GetPosition().x, 10.0f, 1e-5f) << "B keeps its offset";
        EXPECT_NEAR(m_B->GetPosition().y - m_A->GetPosition().y, 0.0f, 1e-5f);
    }
    // Only while idle.
    Page().StartSelectionDrag(false);
    // A's x is 0 after the last case; a nudge taken during the drag would make it 0.25.
    Page().NudgeSelection(Math::Vec2(1.0f, 0.0f), false);
    EXPECT_NEAR(m_A->GetPosition().x, 0.0f, 1e-5f);
}

// The bounds of A and B run from x -1 to 11, so the centre is (5, 0). In the quarter turn A's
// offset of (-5, 0) becomes (0, 5), putting it at (5, 5), and the x axis comes to point along -y:
// positive angles about z turn clockwise with y up. The flip about x leaves both positions alone
// because both lie on that axis.
TEST_F(PressTest, TurningMovesEveryPieceRigidlyAboutTheSelectionCentre)
{
    const struct
    {
        const char* Name;
        Math::Vec3 Angles;
        Math::Vec3 A;
        Math::Vec3 B;
        Math::Vec3 XAxis;
    } cases[] = {
        {"flip about y", {0, Pi, 0}, {10, 0, 0}, {0, 0, 0}, {-1, 0, 0}},
        {"flip about x", {Pi, 0, 0}, {0, 0, 0}, {10, 0, 0}, {1, 0, 0}},
        {"a quarter turn", {0, 0, Pi / 2}, {5, 5, 0}, {5, -5, 0}, {0, -1, 0}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Name);
        // Both pieces go back to their unturned start, or the turns of the cases would add up.
        for (Piece* piece : {m_A, m_B})
            piece->SetTransform(
                Math::Mat4(Math::Mat3::Identity, piece == m_A ? Math::Vec3(0, 0, 0) : Math::Vec3(10, 0, 0)));
        // Selected again once both stand at their start, so each case turns about the same centre.
        SelectOnly({m_A, m_B});
        EXPECT_TRUE(Page().RotateSelection(entry.Angles, true));
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(m_A->GetPosition()[axis], entry.A[axis], 1e-4f);
            EXPECT_NEAR(m_B->GetPosition()[axis], entry.B[axis], 1e-4f);
            EXPECT_NEAR(m_A->GetTransform().GetVector(0)[axis], entry.XAxis[axis], 1e-5f);
            EXPECT_NEAR(m_B->GetTransform().GetVector(0)[axis], entry.XAxis[axis], 1e-5f);
        }
    }
    // The bounds follow the turned pieces.
    EXPECT_NEAR(Page().GetSelectionMin().y, -6.0f, 1e-4f);
    // The last case leaves A at y 5 and B at y -5, each reaching 1 further.
    EXPECT_NEAR(Page().GetSelectionMax().y, 6.0f, 1e-4f);
}

// The turn pivots on the model's centre rather than on the position, so a piece whose offset is
// not zero moves even when it is selected alone.
TEST_F(PressTest, APieceTurnsAboutItsModelCentreAndStaysOrthonormal)
{
    // The model centre lies 2 to the right of the position.
    m_A->SetModelOffset(Math::Vec3(-2.0f, 0.0f, 0.0f));
    SelectOnly({m_A});
    Page().RotateSelection(Math::Vec3(0.0f, 0.0f, Pi / 2), true);
    // The centre is (2, 0), and the position's offset from it, (-2, 0), turns to (0, 2), which
    // gives (2, 2).
    EXPECT_NEAR(m_A->GetPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(m_A->GetPosition().y, 2.0f, 1e-5f);
    // Twelve more eighth turns come round; the frame stays unit and square all the way.
    for (int i = 0; i < 12; ++i)
        Page().RotateSelection(Math::Vec3(0.0f, 0.0f, Pi / 8), true);
    // 90 degrees and twelve times 22.5 make 360, so axes and position must be back where they
    // began. Rounding errors gathered over thirteen turns would show in the lengths and in the dot
    // product.
    const Math::Mat4& turned = m_A->GetTransform();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(turned.GetVector(axis).Length(), 1.0f, 1e-6f) << axis;
    EXPECT_NEAR(turned.GetVector(0).Dot(turned.GetVector(1)), 0.0f, 1e-6f);
    EXPECT_NEAR(turned.GetVector(0).x, 1.0f, 1e-5f);
    EXPECT_NEAR(m_A->GetPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(m_A->GetPosition().y, 0.0f, 1e-4f);
}

TEST_F(PressTest, ResettingTheTurnKeepsOnlyThePositionOfAPieceSelectedAlone)
{
    m_A->SetTransform(Math::Mat4::MakeRotation(Math::Vec3(0.3f, 0.2f, 1.0f)));
    // Set after the transform, because SetTransform replaces the position as well.
    m_A->SetPosition(Math::Vec3(3.0f, 4.0f, 0.5f));
    m_B->SetTransform(Math::Mat4::MakeRotation(Math::Vec3(0.0f, 0.0f, 1.0f)));
    SelectOnly({m_A, m_B});
    Page().ResetSelectionRotation();
    EXPECT_NE(m_A->GetTransform().GetVector(0), Math::Vec3(1, 0, 0)) << "two pieces: nothing happens";

    SelectOnly({m_A});
    Page().ResetSelectionRotation();
    // A default matrix with only the position set is the expected result. The rows are compared
    // exactly, so no rounding left from undoing the turn is tolerated.
    Math::Mat4 expected;
    expected.SetPosition(Math::Vec3(3.0f, 4.0f, 0.5f));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(m_A->GetTransform().GetVector(row), expected.GetVector(row)) << row;
}

// The page remembers the hovered and the pressed piece between calls, so deleting a piece has to
// clear both, or the release would act on a pointer to a piece that is gone.
TEST_F(PressTest, AReleasedPieceIsNeitherHoveredNorPressedAnyMore)
{
    // Pressed inside the selection and hovered, then deleted while the button is held (as the Delete key
    // does): the click's release would select the pressed piece alone.
    SelectOnly({m_A, m_B});
    PointAt(Math::Vec2(10.0f, 0.0f), Math::Vec2(200.0f, 200.0f), m_B);
    Page().BeginPress();
    // Taken out of the selection before it is deleted; m_B is not to be used after that.
    Page().Deselect(m_B);
    Page().DeletePiece(m_B);
    EXPECT_EQ(Page().GetHoveredPiece(), nullptr);
    // A is still selected at this point. With the pressed piece forgotten, the release counts as a
    // click inside the bounds on no piece, and that clears the selection.
    Page().EndPress();
    EXPECT_TRUE(Page().GetSelection().empty()) << "the release selects no released piece";
    EXPECT_FALSE(Page().IsBusy());
}

// A spline of a single point counts as empty, one of two points does not. The tool deletes an
// empty spline only when it is the selected one, and merely reports the others.
TEST_F(SelectionTest, TheSelectToolDropsAnEmptySplineAndReportsEveryOther)
{
    Vorn::SplinePiece* empty = m_Rig.AddSplinePiece({{0, 0, 0}});
    m_Rig.AddSplinePiece({{50, 0, 0}});
    Vorn::SplinePiece* ground = m_Rig.AddSplinePiece({{0, 10, 0}, {20, 10, 0}});
    const std::size_t before = Page().GetPieces().size();

    // With the two-point spline selected nothing is deleted, and both single-point splines are
    // reported.
    SelectOnly({ground});
    m_Log.Clear();
    EXPECT_FALSE(Page().OnSelectTool(nullptr, nullptr, nullptr));
    EXPECT_EQ(Page().GetPieces().size(), before) << "a ground spline stays";
    EXPECT_EQ(m_Log.Count("ERROR> A SplinePiece has an empty spline\n"), 2);

    SelectOnly({empty});
    // Cleared so that the two reports of the first call are not counted again.
    m_Log.Clear();
    Page().OnSelectTool(nullptr, nullptr, nullptr);
    EXPECT_EQ(m_Log.Count("DEBUG> Deleting current spline because it is empty\n"), 1);
    // The deletion comes before the reporting: the deleted spline is no longer among those
    // reported, which leaves one error.
    EXPECT_EQ(Page().GetPieces().size(), before - 1);
    EXPECT_TRUE(Page().GetSelection().empty());
    EXPECT_EQ(m_Log.Count("ERROR> A SplinePiece has an empty spline\n"), 1) << "only the other is left";
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
}

} // namespace
