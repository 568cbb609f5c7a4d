/*
 * Maps SDL 1.2 symbols and button numbers to DirectInput codes, button indices and wheel turns.
 * Keys go through a switch first, then through two ranges that can be computed, and end at 0 if
 * nothing matched. The two button functions split SDL's button numbers between them: a wheel
 * button gets -1 from one and its turn from the other.
 */
#include "SDLKeys.h"

#include "UsLayout.h"

#include <SDL.h>

namespace Input
{

unsigned char KeyFromSDL(int symbol)
{
    switch (symbol)
    {
    // This switch has to come before the range tests below: '<' is also a printable character, and
    // there it would be looked up as a US key instead of giving 0x56.
    case SDLK_BACKSPACE:
        return 0x0E;
    case SDLK_TAB:
        return 0x0F;
    case SDLK_RETURN:
        return 0x1C;
    case SDLK_ESCAPE:
        return 0x01;
    case SDLK_DELETE:
        return 0xD3;
    // The extra key of European keyboards, which SDL reports as '<'.
    case SDLK_LESS:
        return 0x56;

    case SDLK_KP0:
        return 0x52;
    case SDLK_KP1:
        return 0x4F;
    case SDLK_KP2:
        return 0x50;
    case SDLK_KP3:
        return 0x51;
    case SDLK_KP4:
        return 0x4B;
    case SDLK_KP5:
        return 0x4C;
    case SDLK_KP6:
        return 0x4D;
    case SDLK_KP7:
        return 0x47;
    case SDLK_KP8:
        return 0x48;
    case SDLK_KP9:
        return 0x49;
    case SDLK_KP_PERIOD:
        return 0x53;
    case SDLK_KP_DIVIDE:
        return 0xB5;
    case SDLK_KP_MULTIPLY:
        return 0x37;
    case SDLK_KP_MINUS:
        return 0x4A;
    case SDLK_KP_PLUS:
        return 0x4E;
    case SDLK_KP_ENTER:
        return 0x9C;
    case SDLK_KP_EQUALS:
        return 0x8D;

    // These navigation keys have the code of their keypad twin plus 0x80: up is 0xC8, keypad 8 is
    // 0x48.
    case SDLK_UP:
        return 0xC8;
    case SDLK_DOWN:
        return 0xD0;
    case SDLK_RIGHT:
        return 0xCD;
    case SDLK_LEFT:
        return 0xCB;
    case SDLK_INSERT:
        return 0xD2;
    case SDLK_HOME:
        return 0xC7;
    case SDLK_END:
        return 0xCF;
    case SDLK_PAGEUP:
        return 0xC9;
    case SDLK_PAGEDOWN:
        return 0xD1;

    case SDLK_F11:
        return 0x57;
    case SDLK_F12:
        return 0x58;
    case SDLK_F13:
        return 0x64;
    case SDLK_F14:
        return 0x65;
    case SDLK_F15:
        return 0x66;

    case SDLK_NUMLOCK:
        return 0x45;
    case SDLK_CAPSLOCK:
        return 0x3A;
    case SDLK_SCROLLOCK:
        return 0x46;
    case SDLK_RSHIFT:
        return 0x36;
    case SDLK_LSHIFT:
        return 0x2A;
    case SDLK_RCTRL:
        return 0x9D;
    case SDLK_LCTRL:
        return 0x1D;
    case SDLK_RALT:
    case SDLK_MODE: // AltGr on layouts that call it mode switch
        return 0xB8;
    case SDLK_LALT:
        return 0x38;
    case SDLK_LSUPER:
    case SDLK_LMETA:
        return 0xDB;
    case SDLK_RSUPER:
    case SDLK_RMETA:
        return 0xDC;
    case SDLK_MENU:
        return 0xDD;
    case SDLK_PRINT:
    case SDLK_SYSREQ:
        return 0xB7;
    case SDLK_PAUSE:
    case SDLK_BREAK:
        return 0xC5;
    case SDLK_POWER:
        return 0xDE;
    default:
        break;
    }
    // F1 to F10 are consecutive in both numberings, so F10 gives 0x3B + 9 = 0x44; F11 and later do
    // not continue that run and have cases above.
    if (symbol >= SDLK_F1 && symbol <= SDLK_F10)
        return static_cast<unsigned char>(0x3B + (symbol - SDLK_F1));
    // The printable keys are their characters.
    if (symbol >= SDLK_SPACE && symbol <= SDLK_z)
        return UsKeyOfCharacter(static_cast<unsigned char>(symbol));
    return 0;
}

int ButtonFromSDL(int button)
{
    // SDL counts the middle button before the right one, so subtracting 1 would swap them.
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

int WheelFromSDL(int button)
{
    if (button == SDL_BUTTON_WHEELUP)
        return 120;
    return button == SDL_BUTTON_WHEELDOWN ? -120 : 0;
}

} // namespace Input
