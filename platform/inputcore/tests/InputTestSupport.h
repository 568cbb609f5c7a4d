// The shared fixture of the input tests: a fresh input manager with live devices over the opened input
// system, fed frames of events as the pump would.
#pragma once

#include "Input/DXJoystick.h"
#include "Input/DXKeyboard.h"
#include "Input/DXMouse.h"
#include "Input/InputManager.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace InputTest
{

class InputFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Input::InputManager& Manager() const { return Input::InputManager::Inst(); }
    // Ends the previous frame's step, then applies one frame of `elapsedMs` with these events.
    void Frame(std::initializer_list<Input::InputEvent> events, float elapsedMs = 20.0f);

    Input::DXKeyboard* m_Keyboard = nullptr;
    Input::DXMouse* m_Mouse = nullptr;
    Input::DXJoystick* m_Joystick = nullptr;
    TestSupport::LogCapture m_Log;
};

// The held keys of a key table, as text ("1d 2a 4e"), so failures show which keys differ.
std::string HeldKeys(const unsigned char* keys);

} // namespace InputTest
