/*
 * Switches SDL's input grab, provided video and its surface exist.
 */
#include "PointerGrab.h"

#include <SDL.h>

namespace Input
{

void ConfinePointer(bool confined)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetVideoSurface())
        SDL_WM_GrabInput(confined ? SDL_GRAB_ON : SDL_GRAB_OFF);
}

} // namespace Input
