// One input event, in the system's own terms (DirectInput key codes, window pixels), and one frame of
// them. Live SDL events are turned into these, recordings hold them, and the input manager applies them
// to its devices.
#pragma once

#include "System/TVector.h"

namespace Input
{

struct InputEvent
{
    enum class Type
    {
        Key,       // Code: DirectInput key code; Down
        Move,      // X, Y: the pointer's position in window pixels
        Button,    // Code: 0 left, 1 right, 2 middle; Down
        Wheel,     // Code: the wheel's turn, 120 a notch, positive away from the user
        Character, // Code: the typed character's code point
        Joystick,  // JoyX, JoyY: the stick, -1 to 1; JoyButtons: bit i set while button i is held
    };

    Type Kind = Type::Key;
    int Code = 0;
    bool Down = false;
    int X = 0;
    int Y = 0;
    float JoyX = 0.0f;
    float JoyY = 0.0f;
    unsigned JoyButtons = 0;

    static InputEvent Key(int key, bool down);
    static InputEvent Move(int x, int y);
    static InputEvent Button(int button, bool down);
    static InputEvent Wheel(int delta);
    static InputEvent Character(unsigned codePoint);
    static InputEvent Joystick(float x, float y, unsigned buttons);
};

// The events of one frame, in the order they came, and the frame's elapsed time.
struct InputFrame
{
    float ElapsedMs = 0.0f;
    System::TVector<InputEvent> Events;
};

} // namespace Input
