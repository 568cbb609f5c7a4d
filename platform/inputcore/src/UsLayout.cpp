#include "UsLayout.h"

#include <initializer_list>

namespace Input
{

namespace
{

// Each row of the layout as its characters, from the key code of its first key on.
struct Row
{
    unsigned char FirstKey;
    const char* Plain;
    const char* Shifted;
};

constexpr Row kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

} // namespace

unsigned char UsKeyOfCharacter(unsigned char character)
{
    if (character == 0)
        return 0;
    for (const Row& row : kRows)
        for (const char* keys : {row.Plain, row.Shifted})
            for (int i = 0; keys[i]; ++i)
                if (static_cast<unsigned char>(keys[i]) == character)
                    return static_cast<unsigned char>(row.FirstKey + i);
    return 0;
}

} // namespace Input
