// What the opened input system holds.
#pragma once

namespace Input
{

class DirectInput
{
public:
    // SDL's joystick support is running.
    bool JoysticksOpen = false;
};

} // namespace Input
