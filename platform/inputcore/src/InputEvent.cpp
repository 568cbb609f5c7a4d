/*
 * Builds input events, one factory for each kind, setting only the fields that kind uses. Code is
 * shared by keys, buttons, wheel steps and characters, so a reader must look at Kind before using
 * it. Values are stored as given, with no range check, which leaves bounds to whoever applies the
 * event.
 */
#include "Input/InputEvent.h"

namespace Input
{

InputEvent InputEvent::Key(int key, bool down)
{
    InputEvent event;
    event.Kind = Type::Key;
    event.Code = key;
    event.Down = down;
    return event;
}

InputEvent InputEvent::Move(int x, int y)
{
    InputEvent event;
    event.Kind = Type::Move;
    event.X = x;
    event.Y = y;
    return event;
}

InputEvent InputEvent::Button(int button, bool down)
{
    InputEvent event;
    event.Kind = Type::Button;
    event.Code = button;
    event.Down = down;
    return event;
}

InputEvent InputEvent::Wheel(int delta)
{
    InputEvent event;
    event.Kind = Type::Wheel;
    event.Code = delta;
    return event;
}

InputEvent InputEvent::Character(unsigned codePoint)
{
    InputEvent event;
    event.Kind = Type::Character;
    event.Code = static_cast<int>(codePoint);
    return event;
}

InputEvent InputEvent::Joystick(float x, float y, unsigned buttons)
{
    InputEvent event;
    event.Kind = Type::Joystick;
    event.JoyX = x;
    event.JoyY = y;
    event.JoyButtons = buttons;
    return event;
}

} // namespace Input
