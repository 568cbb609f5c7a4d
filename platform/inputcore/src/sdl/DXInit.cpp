/*
 * Starts SDL's joystick support once and hands out the record of it that the devices are built
 * from. GetDInput gives null until Init has run.
 */
#include "Input/DXInit.h"

#include "DirectInput.h"

#include "System/Log.h"

#include <SDL.h>

namespace Input
{

namespace
{

DirectInput s_Input;
bool s_Open = false;

} // namespace

bool DXInit::Init(bool, bool, bool)
{
    if (s_Open)
        return true;
    // Set before the attempt, so a failed joystick start is not repeated; Init still succeeds,
    // since only joysticks are lost.
    s_Open = true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0)
    {
        s_Input.JoysticksOpen = true;
        // Joystick changes arrive as events, like the keys.
        SDL_JoystickEventState(SDL_ENABLE);
    }
    else
        Tprintf("WARNING> No joystick support: %s\n", SDL_GetError());
    return true;
}

DirectInput* DXInit::GetDInput()
{
    return s_Open ? &s_Input : nullptr;
}

} // namespace Input
