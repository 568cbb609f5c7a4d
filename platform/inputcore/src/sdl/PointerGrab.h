// Keeping the pointer inside the program's window.
#pragma once

namespace Input
{

// Confines the pointer to the window, or frees it; nothing while there is no window.
void ConfinePointer(bool confined);

} // namespace Input
