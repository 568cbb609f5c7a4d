// The US keyboard layout: which key types a printable character.
#pragma once

namespace Input
{

// The DirectInput key code of the key that types `character` (with or without Shift) on a US layout;
// 0 when no key types it.
unsigned char UsKeyOfCharacter(unsigned char character);

} // namespace Input
