// The joystick over the input system: SDL's joystick 0 when one is connected, fed its state by the input
// manager. A recorded input that moves the joystick makes it present, so replays read as they were
// recorded.
#pragma once

#include "Input/IJoystick.h"
#include "OSWin/Win32.h"

struct _SDL_Joystick;

namespace Input
{

class DirectInput;

class DXJoystick : public IJoystick
{
public:
    // Opens SDL's joystick 0 when `input` is the opened input system and a joystick is connected; with a
    // null `input` the joystick is absent for good. The window and the two flags are not used.
    DXJoystick(DirectInput* input, HWND window, bool, bool);
    ~DXJoystick() override;
    DXJoystick(const DXJoystick&) = delete;
    DXJoystick& operator=(const DXJoystick&) = delete;

    bool IsAvailable() const override { return m_Present; }
    bool GetState(int index, JoystickState& state) const override;

private:
    void ApplyJoystick(float x, float y, unsigned buttons) override;

    bool m_Live;
    bool m_Present = false;
    _SDL_Joystick* m_Device = nullptr;
    JoystickState m_State;
};

} // namespace Input
