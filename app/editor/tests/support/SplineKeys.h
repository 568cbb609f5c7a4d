// A live keyboard for the spline editor's tests and benchmarks: the input manager gets a keyboard over the
// opened input system, and keys go down and up through input frames as the pump applies them.
#pragma once

namespace SplineToolTest
{

// Makes the input manager (again) with a live keyboard and no other device.
void InstallKeyboard();
// Destroys the input manager and its keyboard.
void RemoveKeyboard();
// One input frame with the key going down or up; the keyboard publishes it at once.
void ApplyKey(unsigned char key, bool down);

} // namespace SplineToolTest
