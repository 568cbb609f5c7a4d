/*
 * Expands a printf-like pattern holding at most one integer conversion into a name. The main loop
 * copies plain characters, hands the text after a '%' to the parser, and appends what the
 * formatter makes of the index. Parsing and formatting share nothing but the small Conversion
 * record, which starts fresh at its defaults.
 */
#include "Vorn/FormatNamePattern.h"

#include <cstdlib>
#include <string>

namespace Vorn
{

namespace
{

struct Conversion
{
    bool LeftAlign = false;
    bool ZeroPad = false;
    bool PlusSign = false;
    bool SpaceSign = false;
    int Width = 0;
    bool Unsigned = false;
};

// Reads the conversion after a '%' at `pos`, moving `pos` past it; false when it is not one we take.
bool ParseConversion(const System::TString& pattern, size_t& pos, Conversion& out)
{
    // Flags may come in any order and repeat. A leading 0 is taken here, so "%05d" gives ZeroPad
    // and a width of 5.
    for (; pos < pattern.size(); ++pos)
    {
        const char c = pattern[pos];
        if (c == '-')
            out.LeftAlign = true;
        else if (c == '0')
            out.ZeroPad = true;
        else if (c == '+')
            out.PlusSign = true;
        else if (c == ' ')
            out.SpaceSign = true;
        else
            break;
    }
    int digits = 0;
    for (; pos < pattern.size() && pattern[pos] >= '0' && pattern[pos] <= '9'; ++pos, ++digits)
        out.Width = out.Width * 10 + (pattern[pos] - '0');
    // Refuses widths of three digits or more, and patterns that end before the conversion letter,
    // which also keeps the read below in range.
    if (digits > 2 || pos == pattern.size())
        return false;
    const char kind = pattern[pos++];
    out.Unsigned = kind == 'u';
    return kind == 'd' || kind == 'i' || kind == 'u';
}

std::string FormatInteger(const Conversion& conversion, int index)
{
    const bool negative = !conversion.Unsigned && index < 0;
    // The unsigned case reinterprets the bits, so -1 prints as 4294967295 with a 32-bit int. The
    // signed case widens first, because the lowest int has no positive int counterpart.
    const unsigned long long magnitude =
        conversion.Unsigned ? static_cast<unsigned>(index) : std::llabs(static_cast<long long>(index));
    std::string sign;
    if (negative)
        sign = "-";
    else if (!conversion.Unsigned && conversion.PlusSign)
        sign = "+";
    else if (!conversion.Unsigned && conversion.SpaceSign)
        sign = " ";
    const std::string digits = std::to_string(magnitude);
    const size_t length = sign.size() + digits.size();
    const size_t padding =
        conversion.Width > static_cast<int>(length) ? static_cast<size_t>(conversion.Width) - length : 0;
    // Left alignment is tested first and so overrides zero padding.
    if (conversion.LeftAlign)
        return sign + digits + std::string(padding, ' ');
    // Zeros go between sign and digits: -42 at width 5 becomes "-0042", where blank padding gives
    // "  -42".
    if (conversion.ZeroPad)
        return sign + std::string(padding, '0') + digits;
    return std::string(padding, ' ') + sign + digits;
}

} // namespace

// Returns false on a malformed or second conversion and leaves outName untouched then. A pattern
// without a conversion succeeds.
bool FormatNamePattern(const System::TString& pattern, int index, System::TString& outName)
{
    std::string name;
    bool converted = false;
    for (size_t pos = 0; pos < pattern.size();)
    {
        const char c = pattern[pos++];
        if (c != '%')
        {
            name += c;
            continue;
        }
        if (pos < pattern.size() && pattern[pos] == '%')
        {
            name += '%';
            ++pos;
            continue;
        }
        Conversion conversion;
        if (converted || !ParseConversion(pattern, pos, conversion))
            return false;
        name += FormatInteger(conversion, index);
        converted = true;
    }
    outName.assign(name);
    return true;
}

} // namespace Vorn
