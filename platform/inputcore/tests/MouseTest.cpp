/*
 * Tests how the mouse turns moves, buttons and wheel events into a state record. Position and
 * buttons persist from frame to frame, while motion and wheel turns add up until GetState takes
 * them. GetPointerState reads the former and leaves the sums alone.
 */
#include "InputTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using Input::InputEvent;

class MouseTest : public InputTest::InputFixture
{
protected:
    Input::MouseState Read()
    {
        // Takes the summed motion, so calling this twice gives zero motion the second time.
        Input::MouseState state;
        EXPECT_TRUE(m_Mouse->GetState(state));
        return state;
    }
};

} // namespace

TEST_F(MouseTest, MotionIsSummedUntilItIsRead)
{
    Frame({InputEvent::Move(100, 50)});
    Input::MouseState state = Read();
    EXPECT_EQ(state.Position.x, 100.0f);
    EXPECT_EQ(state.Position.y, 50.0f);
    EXPECT_EQ(state.Motion.x, 0.0f) << "where the pointer starts is no motion";
    EXPECT_EQ(state.Motion.y, 0.0f);

    // Two frames without a read between: x goes 100, 110, 130, 125, a sum of 25; y goes 50, 45,
    // 40, 60, a sum of 10; the wheel gives 120 - 240 = -120.
    Frame({InputEvent::Move(110, 45), InputEvent::Move(130, 40), InputEvent::Wheel(120)});
    Frame({InputEvent::Move(125, 60), InputEvent::Wheel(-240)});
    state = Read();
    EXPECT_EQ(state.Position.x, 125.0f);
    EXPECT_EQ(state.Position.y, 60.0f);
    EXPECT_EQ(state.Motion.x, 25.0f);
    EXPECT_EQ(state.Motion.y, 10.0f);
    EXPECT_EQ(state.Motion.z, -120.0f) << "120 a notch";

    state = Read();
    EXPECT_EQ(state.Motion.x, 0.0f) << "a second read in the frame has no motion";
    EXPECT_EQ(state.Motion.y, 0.0f);
    EXPECT_EQ(state.Motion.z, 0.0f);
    EXPECT_EQ(state.Position.x, 125.0f);
}

TEST_F(MouseTest, PointerStateLeavesTheMotionToGetState)
{
    Frame({InputEvent::Move(100, 50)});
    // Sets the pointer's starting place, so the next move counts as motion of 10 and -5.
    Read();
    Frame({InputEvent::Move(110, 45), InputEvent::Button(1, true), InputEvent::Wheel(120)});
    Input::MouseState pointer;
    ASSERT_TRUE(m_Mouse->GetPointerState(pointer));
    EXPECT_EQ(pointer.Position.x, 110.0f);
    EXPECT_EQ(pointer.Position.y, 45.0f);
    EXPECT_NE(pointer.Buttons[1], 0);
    EXPECT_EQ(pointer.Motion.x, 0.0f);
    const Input::MouseState state = Read();
    EXPECT_EQ(state.Motion.x, 10.0f);
    EXPECT_EQ(state.Motion.y, -5.0f);
    EXPECT_EQ(state.Motion.z, 120.0f);
}

TEST_F(MouseTest, ButtonsAreLeftRightMiddle)
{
    // Buttons 3 and -1 do not exist and must be ignored, not written outside the record.
    Frame({InputEvent::Button(0, true), InputEvent::Button(2, true), InputEvent::Button(3, true),
           InputEvent::Button(-1, true)});
    Input::MouseState state = Read();
    EXPECT_NE(state.Buttons[0], 0);
    EXPECT_EQ(state.Buttons[1], 0);
    EXPECT_NE(state.Buttons[2], 0);
    Frame({InputEvent::Button(0, false), InputEvent::Button(1, true)});
    state = Read();
    EXPECT_EQ(state.Buttons[0], 0);
    EXPECT_NE(state.Buttons[1], 0);
    EXPECT_NE(state.Buttons[2], 0) << "held over frames";
}

TEST_F(MouseTest, GrabKeepsThePointerUntilLetGo)
{
    EXPECT_FALSE(m_Mouse->IsGrabbed());
    m_Mouse->Grab();
    // Grabs are not counted: one Release undoes both, and a further Release changes nothing.
    m_Mouse->Grab();
    EXPECT_TRUE(m_Mouse->IsGrabbed());
    m_Mouse->Release();
    EXPECT_FALSE(m_Mouse->IsGrabbed());
    m_Mouse->Release();
    EXPECT_FALSE(m_Mouse->IsGrabbed());
}

TEST(AbsentMouse, CannotBeReadOrGrabbed)
{
    Input::DXMouse mouse(nullptr, nullptr, false, true, false, true);
    EXPECT_FALSE(mouse.IsAvailable());
    Input::MouseState state;
    // Filled beforehand, so that the zeros checked below can only come from the failed read.
    state.Motion.x = 5.0f;
    state.Buttons[0] = 1;
    EXPECT_FALSE(mouse.GetState(state));
    EXPECT_EQ(state.Motion.x, 0.0f) << "a failed read leaves a zero record";
    EXPECT_EQ(state.Buttons[0], 0);
    mouse.Grab();
    EXPECT_FALSE(mouse.IsGrabbed());
}
