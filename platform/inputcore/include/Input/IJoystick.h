// The joystick device: whether a joystick is there, and the state of joystick 0.
#pragma once

#include <cstddef>

namespace Input
{

class InputManager;

// The state record: its readers rely on the stick at offsets 0 and 4 and the reset button at offset 76.
struct JoystickState
{
    static constexpr int kButtons = 16;

    // The stick: -1 (left, up) to 1 (right, down).
    float X = 0.0f;
    float Y = 0.0f;
    unsigned char Unused[68] = {};
    // Non-zero while held; button 0 is the reset button.
    unsigned char Buttons[kButtons] = {};
};
static_assert(offsetof(JoystickState, X) == 0 && offsetof(JoystickState, Y) == 4);
static_assert(offsetof(JoystickState, Buttons) == 76);

class IJoystick
{
public:
    virtual ~IJoystick() = default;

    // True when a joystick is there.
    virtual bool IsAvailable() const = 0;
    // The state of joystick `index`; false (with `state` all zero) when there is no such joystick. Only
    // joystick 0 is read.
    virtual bool GetState(int index, JoystickState& state) const = 0;

    // Joystick 0's stick and buttons (0 and false without a joystick), for scripts.
    float GetX() const;
    float GetY() const;
    bool IsButtonDown(int button) const;

private:
    // The input manager applies each frame through this.
    friend class InputManager;
    virtual void ApplyJoystick(float x, float y, unsigned buttons) = 0;
};

} // namespace Input
