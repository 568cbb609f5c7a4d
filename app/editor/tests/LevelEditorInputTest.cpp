// The page's pointer input while editing: the button edges by mode, the selection following the pointer,
// scrolling at the screen border and the layer buttons.
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/IKeyboard.h"
#include "New3D/DX8RenderManager.h"
#include "TestSupport/LogCapture.h"
#include "UI/Button.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Vorn/Piece.h"
#include "support/EditorRig.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

using EditorTest::EditorRig;
using Vorn::LevelEditor;
using Vorn::Piece;

// Drives the page's pointer handling by hand, without a frame loop. A test puts the pointer
// somewhere with PointAt, then calls Press or Release, which set a button and run one editing step
// so that the page sees the change. Where a test must keep the button edges out of play, it calls
// UpdateEditMode directly instead.
class PointerInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Camera = m_Rig.AddCamera(Math::Vec3(0.0f, 0.0f, 200.0f));
        // The scrolling tests read the view's movement from m_Camera, so set-up stops here if the
        // manager's first camera is another one.
        ASSERT_EQ(Entities::EntitiesManager::Inst().GetFirstCamera(), m_Camera);
        New3D::DX8RenderManager::Inst()->GetDisplayDim(&m_Width, &m_Height);
        // Pixel positions in the tests are fractions of this size; with a width of 0 the left and
        // right borders would fall together.
        ASSERT_GT(m_Width, 0u);
        // The button states seen last are shared by every page: start from both up.
        Release(0);
        Release(1);
    }
    void TearDown() override
    {
        // Release steps the page, so this has to happen here, while m_Rig is still alive, and not
        // after the members are destroyed.
        Release(0);
        Release(1);
    }

    LevelEditor& Page() { return m_Rig.Page(); }
    UI::Pointer& Pointer() { return *UI::WidgetManager::Inst()->GetPointer(0); }

    // One editing step as the page's update runs it: the mode's work, then the buttons.
    void Step()
    {
        // The mode's work comes first, so within one step it still runs with the mode that was set
        // before the buttons are looked at.
        Page().UpdateEditMode(20.0f);
        Page().ProcessPointerButtons();
    }
    void Press(int button)
    {
        // Set before the step, so that the step finds a state different from the last one seen. A
        // second Press without a Release between them gives no new edge.
        Pointer().SetButtonDown(button, true);
        Step();
    }
    void Release(int button)
    {
        Pointer().SetButtonDown(button, false);
        Step();
    }
    // The pointer over the level point at the screen pixels, with that piece under it.
    void PointAt(const Math::Vec2& point, const Math::Vec2& pixels, Piece* hovered)
    {
        // The level point, the pixel position and the hovered piece are set separately and none
        // follows from another. Dragging is tested through the level point, the click threshold
        // and the border scrolling through the pixels.
        Page().SetPointerPosition(Math::Vec3(point.x, point.y, 0.0f));
        Pointer().SetPixelPosition(pixels);
        Page().SetHoveredPiece(hovered);
    }
    Math::Vec2 Centre() const { return Math::Vec2(m_Width * 0.5f, m_Height * 0.5f); }

    // Declared before the rig, so the capture is built first and destroyed last and covers the
    // rig's whole life.
    TestSupport::LogCapture m_Log;
    EditorRig m_Rig;
    Entities::Camera* m_Camera = nullptr;
    unsigned m_Width = 0;
    unsigned m_Height = 0;
};

// Follows a single press through its stages: the click that selects, the drag once the pointer has
// travelled far enough, the snapping, the free movement with Space, and the release.
TEST_F(PointerInputTest, AClickSelectsAndAPressThatMovesDragsUntilTheRelease)
{
    Piece* crate = m_Rig.AddCrate(0.0f, 0.0f, 1.0f, 1.0f);
    PointAt(Math::Vec2(0.0f, 0.0f), Centre(), crate);
    Press(0);
    EXPECT_EQ(Page().GetSelection().size(), 1u);
    EXPECT_TRUE(Page().IsSelected(crate));
    // The button is still down and the pointer has not moved, so the travel is zero and no drag
    // may begin.
    Step();
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle) << "held still, the press is still a click";

    // Grabbed at (0.5, 0.5): past ten pixels the crate follows, landing on the grid.
    PointAt(Math::Vec2(0.5f, 0.5f), Centre() + Math::Vec2(20.0f, 0.0f), crate);
    // 20 pixels of travel pass the limit of ten. The level point at this moment, (0.5, 0.5),
    // becomes the grip that later positions are measured from.
    Step();
    ASSERT_EQ(Page().GetEditMode(), LevelEditor::ModeDragging);
    // Pointer minus grip: 4.2 - 0.5 = 3.7 and -2.0 - 0.5 = -2.5. The grid moves x to 2.5 and
    // leaves y, which already lies on it.
    PointAt(Math::Vec2(4.2f, -2.0f), Centre() + Math::Vec2(40.0f, 0.0f), crate);
    Step();
    EXPECT_EQ(crate->GetPosition(), Math::Vec3(2.5f, -2.5f, 0.0f)) << "3.7, -2.5 snapped";

    // Space lets it go where the pointer is.
    m_Rig.HoldKeys({Input::Key::Space}, true);
    // The pointer has not moved since the last step, so the change from 2.5 to 3.7 comes from the
    // held key alone.
    Step();
    m_Rig.HoldKeys({Input::Key::Space}, false);
    EXPECT_NEAR(crate->GetPosition().x, 3.7f, 1e-5f);
    EXPECT_NEAR(crate->GetPosition().y, -2.5f, 1e-5f);

    // The release ends the drag without a call of EndDrag, and the crate stays selected.
    Release(0);
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
    EXPECT_FALSE(Page().IsBusy());
    EXPECT_TRUE(Page().IsSelected(crate));
}

// The second button acts by mode: during a drag it puts the pieces back and keeps the selection,
// while idle it clears the selection.
TEST_F(PointerInputTest, TheSecondButtonClearsTheSelectionOrCancelsADrag)
{
    Piece* crate = m_Rig.AddCrate(5.0f, 5.0f, 1.0f, 1.0f);
    Page().Select(crate);
    PointAt(Math::Vec2(5.0f, 5.0f), Centre(), crate);
    // Started by a direct call with the first button up. The grip is the crate's own centre, so
    // the crate lands exactly on the pointer's next point.
    Page().StartSelectionDrag(false);
    PointAt(Math::Vec2(15.0f, 5.0f), Centre(), crate);
    Step();
    EXPECT_EQ(crate->GetPosition(), Math::Vec3(15.0f, 5.0f, 0.0f));
    // This press is used up by the cancel. If it also counted as an idle press, the selection
    // would be lost in the same step.
    Press(1);
    EXPECT_EQ(Page().GetEditMode(), LevelEditor::ModeIdle);
    EXPECT_EQ(crate->GetPosition(), Math::Vec3(5.0f, 5.0f, 0.0f)) << "back where the drag began";
    EXPECT_TRUE(Page().IsSelected(crate));
    // Without this release the next Press would set a state that is already set, and there would
    // be no edge to react to.
    Release(1);

    Press(1);
    EXPECT_TRUE(Page().GetSelection().empty());
    // Held, the button is no new press.
    Page().Select(crate);
    // The button is still down from the press above; a page that looked at the state and not at
    // the edge would clear the new selection here.
    Step();
    EXPECT_TRUE(Page().IsSelected(crate));
}

// Runs a single mode update per case and compares the camera's move. At height 10 the full speed
// is 0.2 a step; half speed at 95 % and full speed at 100 % fit a linear rise that begins at 90 %.
TEST_F(PointerInputTest, AHeldDragScrollsTheViewNearTheBorderFasterForAHigherCamera)
{
    const struct
    {
        const char* Name;
        // Screen y runs downward while level y runs upward, so 0.05 is near the top and gives a
        // positive move.
        Math::Vec2 Screen; // fractions of the screen
        // The speed grows with the distance from the level, whatever the sign, but not below a
        // distance of 5: heights 5 and 2 both give 0.05 at half speed.
        float Height;
        // Full speed is 0.02 times the height, then scaled by the position in the border: 10 *
        // 0.02 * 0.5 = 0.1 at 95 %.
        Math::Vec2 Move; // per 20 ms step
    } cases[] = {
        {"middle", {0.5f, 0.5f}, 10.0f, {0.0f, 0.0f}},
        {"95 % right gives half speed", {0.95f, 0.5f}, 10.0f, {0.1f, 0.0f}},
        {"the right edge gives full speed", {1.0f, 0.5f}, 10.0f, {0.2f, 0.0f}},
        {"5 % gives half speed left", {0.05f, 0.5f}, 10.0f, {-0.1f, 0.0f}},
        {"the top scrolls up", {0.5f, 0.05f}, 10.0f, {0.0f, 0.1f}},
        {"the bottom corner", {1.0f, 1.0f}, 10.0f, {0.2f, -0.2f}},
        {"height 5", {0.95f, 0.5f}, 5.0f, {0.05f, 0.0f}},
        {"height 2 scrolls as 5", {0.95f, 0.5f}, 2.0f, {0.05f, 0.0f}},
        {"below the level, looking up, right is the other way", {0.95f, 0.5f}, -10.0f, {-0.1f, 0.0f}},
    };
    Piece* crate = m_Rig.AddCrate(0.0f, 0.0f, 1.0f, 1.0f);
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Name);
        const Math::Vec3 start(30.0f, 40.0f, entry.Height);
        m_Camera->SetPosition(start);
        // The look-at point is straight below or above the camera. From -10 the view is turned
        // round, which is why the last case scrolls to negative x.
        m_Camera->SetLookat(Math::Vec3(30.0f, 40.0f, 0.0f));
        Page().ClearSelection();
        Page().Select(crate);
        PointAt(crate->GetPosition().ToVec2(),
                Math::Vec2(entry.Screen.x * m_Width, entry.Screen.y * m_Height), crate);
        Page().StartSelectionDrag(false);
        // Set directly and not through Press, which would run a whole step and scroll once before
        // the measured update.
        Pointer().SetButtonDown(0, true);
        Page().UpdateEditMode(20.0f);
        const Math::Vec3 moved = m_Camera->GetPosition() - start;
        EXPECT_NEAR(moved.x, entry.Move.x, 1e-5f);
        EXPECT_NEAR(moved.y, entry.Move.y, 1e-5f);
        EXPECT_EQ(moved.z, 0.0f);
        // Camera and look-at point must move by the same vector, or the view would tilt a little
        // more with each scrolled step.
        EXPECT_EQ(m_Camera->GetLookat() - Math::Vec3(30.0f, 40.0f, 0.0f), moved)
            << "the look-at point goes along";
        Pointer().SetButtonDown(0, false);
        // The cases share the page, the crate and the camera; without this the next one would
        // begin with a drag still running.
        Page().EndDrag();
    }
}

TEST_F(PointerInputTest, OnlyADragOrABoxHeldDownScrolls)
{
    Piece* crate = m_Rig.AddCrate(0.0f, 0.0f, 1.0f, 1.0f);
    const Math::Vec3 start = m_Camera->GetPosition();
    // The right edge at half height, where the table above expects full speed, so a camera that
    // stays put cannot be explained by the position.
    const Math::Vec2 edge(static_cast<float>(m_Width), m_Height * 0.5f);

    // A drag with the button up (taken from the inventory, say) does not scroll.
    Page().Select(crate);
    PointAt(Math::Vec2(0.0f, 0.0f), edge, crate);
    Page().StartSelectionDrag(false);
    Page().UpdateEditMode(20.0f);
    EXPECT_EQ(m_Camera->GetPosition(), start);
    Page().EndDrag();

    // A press held still on the selection does not either, until it becomes a box.
    m_Rig.HoldKeys({Input::Key::LeftShift}, true);
    // The crate is still selected and under the pointer. Shift is held from before the press, so
    // the page finds it down when it handles the edge.
    Press(0);
    EXPECT_EQ(m_Camera->GetPosition(), start);
    // 100 pixels upward are more than the click limit, while x stays on the right edge, where
    // scrolling is due.
    PointAt(Math::Vec2(0.0f, 0.0f), edge - Math::Vec2(0.0f, 100.0f), nullptr);
    // Two steps, because the press has to become a box first and the scrolling follows from that
    // mode.
    Step();
    Step();
    EXPECT_GT(m_Camera->GetPosition().x, start.x);
    m_Rig.HoldKeys({Input::Key::LeftShift}, false);
}

// The handler learns the layer from its user pointer, which carries the layer's number and is no
// address, and reads on or off from the button that was clicked.
TEST_F(PointerInputTest, ALayerButtonShowsItsLayerWhenItIsOn)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    const int layer = entities.GetRenderingLayerId("Dynamic", false);
    auto* button = static_cast<UI::Button*>(UI::Button::Inst());
    // Widened to pointer size first, so that the conversion from int to pointer is between types
    // of one width.
    void* user = reinterpret_cast<void*>(static_cast<std::intptr_t>(layer));

    button->SetToggleState(0);
    EXPECT_FALSE(Page().OnLayerButtonClick(button, nullptr, user));
    EXPECT_FALSE(entities.IsVisible(layer));
    button->SetToggleState(1);
    Page().OnLayerButtonClick(button, nullptr, user);
    EXPECT_TRUE(entities.IsVisible(layer));

    // Only a button has a state to read.
    auto* plain = static_cast<UI::Widget*>(UI::Widget::Inst());
    // The layer is visible from the step before, so a handler that took the plain widget's missing
    // state for "off" would hide it here.
    button->SetToggleState(0);
    Page().OnLayerButtonClick(plain, nullptr, user);
    EXPECT_TRUE(entities.IsVisible(layer));
    plain->Destruct(true);
    button->Destruct(true);
}

} // namespace
