// SDL 1.2's key symbols and mouse buttons in the system's terms.
#pragma once

namespace Input
{

// The DirectInput key code of an SDL key symbol (SDLK_...); 0 for a key DirectInput has no code for.
unsigned char KeyFromSDL(int symbol);

// The mouse button (0 left, 1 right, 2 middle) of an SDL button (1 left, 2 middle, 3 right); -1 for the
// wheel and any other.
int ButtonFromSDL(int button);
// The wheel's turn for an SDL button: 120 for button 4 (away from the user), -120 for 5, else 0.
int WheelFromSDL(int button);

} // namespace Input
