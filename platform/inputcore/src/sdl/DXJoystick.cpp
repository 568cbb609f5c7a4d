/*
 * Keeps the joystick's last applied state and hands it out on request. The opened SDL device only
 * makes its events flow; the values come in through ApplyJoystick.
 */
#include "Input/DXJoystick.h"

#include "DirectInput.h"

#include <SDL.h>

namespace Input
{

DXJoystick::DXJoystick(DirectInput* input, HWND /*window*/, bool, bool) : m_Live(input != nullptr)
{
    if (input && input->JoysticksOpen && SDL_NumJoysticks() > 0)
        m_Device = SDL_JoystickOpen(0);
    m_Present = m_Device != nullptr;
}

DXJoystick::~DXJoystick()
{
    // SDL may have been shut down before this object goes, and the device must not be closed after
    // that.
    if (m_Device && SDL_WasInit(SDL_INIT_JOYSTICK))
        SDL_JoystickClose(m_Device);
}

bool DXJoystick::GetState(int index, JoystickState& state) const
{
    if (!m_Present || index != 0)
    {
        state = JoystickState();
        return false;
    }
    state = m_State;
    return true;
}

void DXJoystick::ApplyJoystick(float x, float y, unsigned buttons)
{
    if (!m_Live)
        return;
    // An applied event makes the joystick present even with no device opened, so a replayed
    // recording works without one.
    m_Present = true;
    m_State.X = x;
    m_State.Y = y;
    for (int i = 0; i < JoystickState::kButtons; ++i)
        m_State.Buttons[i] = (buttons >> i) & 1u ? 0x80 : 0;
}

} // namespace Input
