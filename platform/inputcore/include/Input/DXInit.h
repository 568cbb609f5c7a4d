// The start of the input system. Devices made with the interface it opens are live; devices made
// without one (null) are absent.
#pragma once

namespace Input
{

class DirectInput;

class DXInit
{
public:
    // Opens the input system (with SDL's joystick support) once; true when it is open, also on later
    // calls. A joystick support that fails leaves a WARNING and the system opens without joysticks. The
    // three flags are not used.
    static bool Init(bool, bool, bool);
    // The opened input system, or null before Init.
    static DirectInput* GetDInput();
};

} // namespace Input
