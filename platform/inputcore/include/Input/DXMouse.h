// The mouse over the input system: fed the frame's pointer events by the input manager, it keeps the
// position and buttons and sums the motion until it is read.
#pragma once

#include "Input/IMouse.h"
#include "OSWin/Win32.h"

namespace Input
{

class DirectInput;

class DXMouse : public IMouse
{
public:
    // Live when `input` is the opened input system, absent when it is null. The window and the four flags
    // are not used.
    DXMouse(DirectInput* input, HWND window, bool, bool, bool, bool);
    // Lets the pointer go when it is grabbed.
    ~DXMouse() override;

    bool IsAvailable() const override { return m_Available; }
    bool GetState(MouseState& state) override;
    bool GetPointerState(MouseState& state) const override;
    void Grab() override;
    void Release() override;
    bool IsGrabbed() const { return m_Grabbed; }

private:
    void ApplyMove(int x, int y) override;
    void ApplyButton(int button, bool down) override;
    void ApplyWheel(int delta) override;

    bool m_Available;
    bool m_Grabbed = false;
    // The first position is where the pointer starts, not a motion.
    bool m_HasPosition = false;
    int m_X = 0;
    int m_Y = 0;
    int m_MotionX = 0;
    int m_MotionY = 0;
    int m_Wheel = 0;
    unsigned char m_Buttons[3] = {};
};

} // namespace Input
