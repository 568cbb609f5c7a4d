/*
 * Builds the live devices for a test and drives the manager one step per frame. The input system
 * must open first, because the devices are constructed from it. Only the manager is destroyed
 * afterwards; the fixture does not delete the devices it handed over.
 */
#include "InputTestSupport.h"

#include "Input/DXInit.h"

#include <cstdio>

namespace InputTest
{

void InputFixture::SetUp()
{
    ASSERT_TRUE(Input::DXInit::Init(true, false, true));
    Input::DirectInput* input = Input::DXInit::GetDInput();
    ASSERT_NE(input, nullptr);
    m_Keyboard = new Input::DXKeyboard(input, nullptr, false, true, false);
    m_Mouse = new Input::DXMouse(input, nullptr, false, true, false, true);
    m_Joystick = new Input::DXJoystick(input, nullptr, true, true);
    Input::InputManager::CreateInst().Init(nullptr, m_Mouse, m_Keyboard, m_Joystick);
}

void InputFixture::TearDown()
{
    Input::InputManager::DestroyInst();
}

void InputFixture::Frame(std::initializer_list<Input::InputEvent> events, float elapsedMs)
{
    Input::InputFrame frame;
    frame.ElapsedMs = elapsedMs;
    frame.Events = events;
    // Each frame is one step of the frame loop, whose end comes before the next frame.
    Manager().EndStep();
    Manager().ApplyFrame(frame);
}

std::string HeldKeys(const unsigned char* keys)
{
    std::string held;
    for (int key = 0; key < 256; ++key)
        if (keys[key])
        {
            // Room for a space, two hex digits and the terminator.
            char code[8];
            std::snprintf(code, sizeof code, "%s%02x", held.empty() ? "" : " ", key);
            held += code;
        }
    return held;
}

} // namespace InputTest
