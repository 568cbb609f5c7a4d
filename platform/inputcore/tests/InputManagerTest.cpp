#include "InputTestSupport.h"

#include "Input/DXInit.h"
#include "System/IApplication.h"
#include "System/ManagersManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{

using Input::InputEvent;
using InputTest::HeldKeys;

class InputManagerTest : public InputTest::InputFixture
{
protected:
    // The editor shortcut of the frame loop, as each step tests it.
    bool ShortcutStep()
    {
        Input::IKeyboard& keyboard = Manager().GetKeyboard();
        if (!keyboard.Read())
            return false;
        auto allDown = [](const unsigned char* keys) { return keys[0x2A] && keys[0x4E] && keys[0x1D]; };
        return allDown(keyboard.GetKeys()) && !allDown(keyboard.GetPreviousKeys());
    }
    // Toggles over a frame of `steps` steps.
    int FrameOfSteps(std::initializer_list<InputEvent> events, int steps)
    {
        Frame(events, 40.0f);
        int toggles = 0;
        for (int i = 0; i < steps; ++i)
            toggles += ShortcutStep() ? 1 : 0;
        return toggles;
    }
};

SDL_Event Key(bool down, SDLKey symbol)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = symbol;
    return event;
}

} // namespace

TEST_F(InputManagerTest, TheShortcutTogglesOnceWhenItsThirdKeyGoesDown)
{
    EXPECT_EQ(FrameOfSteps(
                  {InputEvent::Key(0x2A, true), InputEvent::Key(0x4E, true), InputEvent::Key(0x1D, true)}, 2),
              1)
        << "all three in one frame of two steps";
    EXPECT_EQ(FrameOfSteps({}, 2), 0) << "held";
    EXPECT_EQ(FrameOfSteps({InputEvent::Key(0x4E, false)}, 2), 0);
    EXPECT_EQ(FrameOfSteps({InputEvent::Key(0x4E, true)}, 2), 1) << "the third key again";
    EXPECT_EQ(FrameOfSteps({InputEvent::Key(0x1D, false), InputEvent::Key(0x1D, true)}, 2), 0)
        << "up and down within a frame is no edge";
    EXPECT_EQ(FrameOfSteps({InputEvent::Key(0x2A, false)}, 1), 0);
    EXPECT_EQ(FrameOfSteps({InputEvent::Key(0x2A, true)}, 3), 1);
}

TEST_F(InputManagerTest, InitMakesItThePumpsInputAndItIsAManager)
{
    EXPECT_EQ(System::IApplication::GetFrameInput(), &Manager());
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(Input::InputManager::ManagerId), &Manager());
    EXPECT_EQ(&Manager().GetKeyboard(), m_Keyboard);
    EXPECT_EQ(&Manager().GetMouse(), m_Mouse);
    EXPECT_EQ(&Manager().GetJoystick(), m_Joystick);

    // The pump hands over its SDL events; reads in the frame agree.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 40;
    motion.motion.y = 30;
    const SDL_Event events[] = {Key(true, SDLK_LSHIFT), Key(true, SDLK_RCTRL), motion,
                                Key(false, SDLK_LSHIFT)};
    System::IApplication::GetFrameInput()->ApplyFrame(events, 4, 16.0f);
    ASSERT_TRUE(m_Keyboard->Read());
    EXPECT_EQ(HeldKeys(m_Keyboard->GetKeys()), "9d");
    Input::MouseState state;
    ASSERT_TRUE(m_Mouse->GetState(state));
    EXPECT_EQ(state.Position.x, 40.0f);

    float elapsed = -1.0f;
    System::TVector<unsigned> characters{7};
    EXPECT_FALSE(Manager().ApplyRecordedFrame(elapsed, characters)) << "no recording plays";
    EXPECT_EQ(elapsed, -1.0f);

    Input::InputManager::DestroyInst();
    EXPECT_EQ(System::IApplication::GetFrameInput(), nullptr);
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(Input::InputManager::ManagerId), nullptr);
}

TEST_F(InputManagerTest, TheManagersRegistryEndsIt)
{
    System::ManagersManager::Inst().Finalize();
    EXPECT_FALSE(Input::InputManager::IsAlive());
    EXPECT_EQ(System::IApplication::GetFrameInput(), nullptr);
}

TEST(InputManagerAbsent, DevicesPassedAsNoneAreAbsent)
{
    Input::InputManager& manager = Input::InputManager::CreateInst();
    manager.Init(nullptr, nullptr, nullptr, nullptr);
    Input::InputFrame frame;
    frame.Events = {InputEvent::Key(0x1E, true), InputEvent::Move(10, 10), InputEvent::Move(20, 20),
                    InputEvent::Button(0, true), InputEvent::Joystick(1.0f, 0.0f, 1)};
    manager.ApplyFrame(frame);

    Input::IKeyboard& keyboard = manager.GetKeyboard();
    EXPECT_FALSE(keyboard.IsAvailable());
    EXPECT_FALSE(keyboard.Read());
    EXPECT_EQ(HeldKeys(keyboard.GetKeys()), "");
    keyboard.Poll();
    EXPECT_EQ(keyboard.GetLastPressedKey(), 0);
    Input::MouseState state;
    EXPECT_FALSE(manager.GetMouse().GetState(state));
    EXPECT_EQ(state.Motion.x, 0.0f);
    EXPECT_FALSE(manager.GetJoystick().IsAvailable());
    Input::InputManager::DestroyInst();
}

TEST(InputManagerAbsent, AManagerMadeOnFirstUseHasAbsentDevices)
{
    ASSERT_FALSE(Input::InputManager::IsAlive());
    Input::InputManager& manager = Input::InputManager::Inst();
    EXPECT_TRUE(Input::InputManager::IsAlive());
    EXPECT_FALSE(manager.GetKeyboard().IsAvailable());
    EXPECT_FALSE(manager.GetMouse().IsAvailable());
    EXPECT_FALSE(manager.GetJoystick().IsAvailable());
    EXPECT_EQ(System::IApplication::GetFrameInput(), nullptr) << "only Init joins the pump";
    Input::InputManager::DestroyInst();
}

TEST(InputManagerAbsent, TheInputSystemOpensOnce)
{
    ASSERT_TRUE(Input::DXInit::Init(true, false, true));
    Input::DirectInput* input = Input::DXInit::GetDInput();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(Input::DXInit::Init(false, false, false));
    EXPECT_EQ(Input::DXInit::GetDInput(), input);
}
