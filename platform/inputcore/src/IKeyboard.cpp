#include "Input/IKeyboard.h"

#include "UsLayout.h"

namespace Input
{

unsigned char IKeyboard::GetKeyCode(char character)
{
    const unsigned char code = static_cast<unsigned char>(character);
    // Ctrl with a letter types the letter's place in the alphabet.
    if (code >= 1 && code <= 26)
        return UsKeyOfCharacter(static_cast<unsigned char>('a' + code - 1));
    return code < 0x80 ? UsKeyOfCharacter(code) : 0;
}

bool IKeyboard::IsHeld(unsigned char key) const
{
    return IsAvailable() && GetKeys()[key] != 0;
}

} // namespace Input
