// SDL's events of a frame in the system's terms.
#pragma once

#include "Input/IJoystick.h"
#include "Input/InputEvent.h"

#include <cstddef>

union SDL_Event;

namespace Input
{

// Appends to `frame` the events that `count` SDL events make: keys by DirectInput code (a key that typed a
// character also gives a Character event), pointer moves, buttons, wheel turns, and joystick 0's state
// after each change of its stick (axes 0 and 1) or of its first buttons, starting from `joystick`. Other
// events are skipped.
void TranslateSDLEvents(const SDL_Event* events, size_t count, const JoystickState& joystick,
                        InputFrame& frame);

} // namespace Input
