/*
 * Turns one batch of SDL events into frame events, in order. Key and mouse events are translated
 * one by one through the SDLKeys functions. Joystick events carry the whole stick and button
 * state, so the loop keeps a running copy that starts from the caller's state and takes in each
 * change.
 */
#include "SDLEvents.h"

#include "SDLKeys.h"

#include <SDL.h>

#include <algorithm>

namespace Input
{

namespace
{

float Axis(Sint16 value)
{
    // Sint16 reaches one further down than up: -32768 / 32767 is about -1.00003, which the clamp
    // makes -1, while 32767 gives exactly 1.
    return std::max(-1.0f, static_cast<float>(value) / 32767.0f);
}

unsigned ButtonMask(const JoystickState& state)
{
    // Bit i stands for button i, so buttons 0 and 1 held give 0x3; kButtons must not exceed the
    // bits of an unsigned.
    unsigned mask = 0;
    for (int i = 0; i < JoystickState::kButtons; ++i)
        if (state.Buttons[i])
            mask |= 1u << i;
    return mask;
}

} // namespace

void TranslateSDLEvents(const SDL_Event* events, size_t count, const JoystickState& joystick,
                        InputFrame& frame)
{
    float stickX = joystick.X;
    float stickY = joystick.Y;
    unsigned buttons = ButtonMask(joystick);
    for (size_t i = 0; i < count; ++i)
    {
        const SDL_Event& event = events[i];
        switch (event.type)
        {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            const bool down = event.type == SDL_KEYDOWN;
            // A key without a code gives no Key event, but the character test below still runs for
            // it.
            if (const unsigned char key = KeyFromSDL(event.key.keysym.sym))
                frame.Events.push_back(InputEvent::Key(key, down));
            if (down && event.key.keysym.unicode != 0)
                frame.Events.push_back(InputEvent::Character(event.key.keysym.unicode));
            break;
        }
        case SDL_MOUSEMOTION:
            frame.Events.push_back(InputEvent::Move(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const int button = ButtonFromSDL(event.button.button);
            if (button >= 0)
            {
                // A press where the pointer rests since the window opened comes with no motion before it.
                frame.Events.push_back(InputEvent::Move(event.button.x, event.button.y));
                frame.Events.push_back(InputEvent::Button(button, down));
            }
            // SDL reports a wheel notch as a press and a release of one button: the press is the notch.
            else if (down && WheelFromSDL(event.button.button) != 0)
                frame.Events.push_back(InputEvent::Wheel(WheelFromSDL(event.button.button)));
            break;
        }
        case SDL_JOYAXISMOTION:
            // Breaking here leaves the running state as it was and adds no event.
            if (event.jaxis.which != 0 || event.jaxis.axis > 1)
                break;
            (event.jaxis.axis == 0 ? stickX : stickY) = Axis(event.jaxis.value);
            frame.Events.push_back(InputEvent::Joystick(stickX, stickY, buttons));
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            // The range test also keeps the shifts below within the mask.
            if (event.jbutton.which != 0 || event.jbutton.button >= JoystickState::kButtons)
                break;
            if (event.type == SDL_JOYBUTTONDOWN)
                buttons |= 1u << event.jbutton.button;
            else
                buttons &= ~(1u << event.jbutton.button);
            frame.Events.push_back(InputEvent::Joystick(stickX, stickY, buttons));
            break;
        default:
            break;
        }
    }
}

} // namespace Input
