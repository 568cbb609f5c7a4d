/*
 * Gathers pointer moves, button changes and wheel steps as they are applied and hands them out as
 * one state. Position and buttons stay until changed, while motion adds up until GetState takes
 * it. Without an input system the changes are ignored and reads fail with a default state.
 */
#include "Input/DXMouse.h"

#include "sdl/PointerGrab.h"

namespace Input
{

DXMouse::DXMouse(DirectInput* input, HWND /*window*/, bool, bool, bool, bool) : m_Available(input != nullptr)
{
}

DXMouse::~DXMouse()
{
    Release();
}

bool DXMouse::GetState(MouseState& state)
{
    if (!GetPointerState(state))
        return false;
    state.Motion =
        Math::Vec3(static_cast<float>(m_MotionX), static_cast<float>(m_MotionY), static_cast<float>(m_Wheel));
    // Motion is handed out once. GetPointerState leaves these sums alone, so a look at the pointer
    // costs the next GetState nothing.
    m_MotionX = m_MotionY = m_Wheel = 0;
    return true;
}

bool DXMouse::GetPointerState(MouseState& state) const
{
    state = MouseState();
    if (!m_Available)
        return false;
    state.Position = Math::Vec3(static_cast<float>(m_X), static_cast<float>(m_Y), 0.0f);
    for (int i = 0; i < 3; ++i)
        state.Buttons[i] = m_Buttons[i];
    return true;
}

void DXMouse::Grab()
{
    if (!m_Available || m_Grabbed)
        return;
    m_Grabbed = true;
    ConfinePointer(true);
}

void DXMouse::Release()
{
    if (!m_Grabbed)
        return;
    m_Grabbed = false;
    ConfinePointer(false);
}

void DXMouse::ApplyMove(int x, int y)
{
    if (!m_Available)
        return;
    // The first position has nothing to be measured from, so it gives no motion: 100,50 then
    // 103,48 adds 3,-2.
    if (m_HasPosition)
    {
        m_MotionX += x - m_X;
        m_MotionY += y - m_Y;
    }
    m_HasPosition = true;
    m_X = x;
    m_Y = y;
}

void DXMouse::ApplyButton(int button, bool down)
{
    if (m_Available && button >= 0 && button < 3)
        m_Buttons[button] = down ? 0x80 : 0;
}

void DXMouse::ApplyWheel(int delta)
{
    if (m_Available)
        m_Wheel += delta;
}

} // namespace Input
