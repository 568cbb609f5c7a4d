/*
 * Converts colours between four float channels and packed 0xAARRGGBB words, and reads them from
 * text. Parse skips leading blanks and picks the hex or the tuple reader by the first character.
 * Both readers accept only blanks after the value, and a failed parse leaves the colour as it was.
 */
#include "Math/Color.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Math
{
namespace
{

// Truncates toward zero and keeps the low 8 bits. Values beyond the 64-bit range (and
// NaN) have no defined truncation and pack as 0.
uint32_t PackChannel(float value)
{
    const float scaled = value * 255.0f;
    if (!(std::fabs(scaled) < 9.2e18f))
        return 0;
    // Going through a signed 64-bit integer keeps negative values defined. 0.5 packs as 127, and
    // 2.0 wraps to 510 & 0xFF = 254 instead of saturating.
    return static_cast<uint32_t>(static_cast<int64_t>(scaled)) & 0xFFu;
}

const char* SkipBlanks(const char* text)
{
    // The cast matters: isspace is undefined for negative char values.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

bool ParseHex(const char* text, Color& out)
{
    int digits = 0;
    uint32_t value = 0;
    for (; std::isxdigit(static_cast<unsigned char>(text[digits])); ++digits)
    {
        if (digits == 8)
            return false;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[digits])));
        value = value << 4 | static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (*SkipBlanks(text + digits) != '\0')
        return false;
    // Six digits carry no alpha and become opaque: FF8000 turns into 0xFFFF8000.
    if (digits == 6)
        value |= 0xFF000000u;
    else if (digits != 8)
        return false;
    out = Color::FromARGB(value);
    return true;
}

// "(r,g,b,a)" or "(r,g,b)".
bool ParseTuple(const char* text, Color& out)
{
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int count = 0;
    for (;;)
    {
        char* end = nullptr;
        channels[count] = std::strtof(text, &end);
        if (end == text)
            return false;
        ++count;
        text = SkipBlanks(end);
        if (*text == ')')
            break;
        // Refusing a comma after the fourth number keeps the next pass from writing past the end
        // of channels.
        if (*text != ',' || count == 4)
            return false;
        ++text;
    }
    if (count < 3 || *SkipBlanks(text + 1) != '\0')
        return false;
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

} // namespace

uint32_t Color::ToARGB() const
{
    return PackChannel(a) << 24 | PackChannel(r) << 16 | PackChannel(g) << 8 | PackChannel(b);
}

Color Color::FromARGB(uint32_t argb)
{
    const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    return Color(channel(16), channel(8), channel(0), channel(24));
}

bool Color::Parse(const char* text)
{
    if (text == nullptr)
        return false;
    text = SkipBlanks(text);
    Color parsed;
    const bool ok = *text == '#' ? ParseHex(text + 1, parsed) : *text == '(' && ParseTuple(text + 1, parsed);
    if (ok)
        *this = parsed;
    return ok;
}

} // namespace Math
