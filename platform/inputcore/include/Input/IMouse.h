// The mouse device: the pointer's position, its motion since the previous read, the wheel and three
// buttons.
#pragma once

#include "Math/Vec3.h"

namespace Input
{

class InputManager;

struct MouseState
{
    // The pointer in window pixels (x right, y down; z is 0).
    Math::Vec3 Position;
    // The motion since the previous read: x right, y down, z the wheel (120 a notch, positive away from
    // the user).
    Math::Vec3 Motion;
    // 0 left, 1 right, 2 middle: non-zero while held.
    unsigned char Buttons[3] = {};
};

class IMouse
{
public:
    virtual ~IMouse() = default;

    // True when the mouse can be read.
    virtual bool IsAvailable() const = 0;
    // Fills `state` and starts the next motion from here, so a second read in a frame has no motion. False
    // (with `state` all zero) when the mouse cannot be read.
    virtual bool GetState(MouseState& state) = 0;
    // The position and buttons as GetState gives them, with no motion, and the motion left for GetState:
    // for readers that follow the pointer without taking its motion from the others.
    virtual bool GetPointerState(MouseState& state) const = 0;
    // Grab keeps the pointer inside the window until Release (a held piece is dragged with it).
    virtual void Grab() = 0;
    virtual void Release() = 0;

private:
    // The input manager applies each frame through these.
    friend class InputManager;
    virtual void ApplyMove(int x, int y) = 0;
    virtual void ApplyButton(int button, bool down) = 0;
    virtual void ApplyWheel(int delta) = 0;
};

} // namespace Input
