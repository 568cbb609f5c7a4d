/*
 * Answers single questions about joystick 0 with a fresh GetState each time; a failed read counts
 * as a centred stick with no button down.
 */
#include "Input/IJoystick.h"

namespace Input
{

float IJoystick::GetX() const
{
    JoystickState state;
    return GetState(0, state) ? state.X : 0.0f;
}

float IJoystick::GetY() const
{
    JoystickState state;
    return GetState(0, state) ? state.Y : 0.0f;
}

bool IJoystick::IsButtonDown(int button) const
{
    JoystickState state;
    return button >= 0 && button < JoystickState::kButtons && GetState(0, state) &&
           state.Buttons[button] != 0;
}

} // namespace Input
