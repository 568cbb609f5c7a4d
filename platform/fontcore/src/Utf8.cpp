/*
 * Reads and writes UTF-8 one code point at a time. Malformed input becomes ReplacementCharacter
 * instead of an error, and each read moves the cursor at least one byte, so a loop over a text
 * ends. RemoveLastCodePoint leans on NextCodePoint to decide what counts as one character.
 */
#include "Font/Utf8.h"

namespace Font
{

namespace
{

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

// The cursor must be before end, as the lead byte is read unchecked. After a malformed sequence
// only that byte is consumed, so the next call starts at the byte behind it and no valid character
// is swallowed.
unsigned NextCodePoint(const char*& cursor, const char* end)
{
    const auto lead = static_cast<unsigned char>(*cursor++);
    if (lead < 0x80)
        return lead;
    int length = 0;
    unsigned value = 0;
    unsigned smallest = 0;
    // The lead byte gives the number of continuation bytes, the top bits of the value and the
    // least value that needs this length. For E2 82 AC the value starts at 2, becomes 130, then
    // 8364, which is 0x20AC and above the 0x800 limit.
    if ((lead & 0xE0) == 0xC0)
    {
        length = 1;
        value = lead & 0x1F;
        smallest = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 2;
        value = lead & 0x0F;
        smallest = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 3;
        value = lead & 0x07;
        smallest = 0x10000;
    }
    else
        return ReplacementCharacter;
    // A sequence cut off by the end of the text must not be read past it.
    if (end - cursor < length)
        return ReplacementCharacter;
    for (int i = 0; i < length; ++i)
    {
        if (!IsContinuation(static_cast<unsigned char>(cursor[i])))
            return ReplacementCharacter;
        value = value << 6 | (static_cast<unsigned char>(cursor[i]) & 0x3F);
    }
    // Over-long forms, surrogates and values past the last code point are not text.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return ReplacementCharacter;
    cursor += length;
    return value;
}

// The reverse of NextCodePoint: 0x20AC takes the three-byte branch and gives E2 82 AC. What UTF-8
// cannot hold is replaced first, so the text stays well formed.
void AppendCodePoint(System::TString& text, unsigned codePoint)
{
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = ReplacementCharacter;
    if (codePoint < 0x80)
        text += static_cast<char>(codePoint);
    else if (codePoint < 0x800)
    {
        text += static_cast<char>(0xC0 | codePoint >> 6);
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        text += static_cast<char>(0xE0 | codePoint >> 12);
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | codePoint >> 18);
        text += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool RemoveLastCodePoint(System::TString& text)
{
    if (text.empty())
        return false;
    // The last sequence is what reads back as one code point from its lead byte to the end.
    size_t start = text.size() - 1;
    // Goes back at most three bytes, as no sequence is longer than four.
    while (start > 0 && text.size() - start < 4 && IsContinuation(static_cast<unsigned char>(text[start])))
        --start;
    const char* cursor = text.data() + start;
    const char* end = text.data() + text.size();
    NextCodePoint(cursor, end);
    // If the read stops short of the end, the last byte is a stray and goes alone: from 'a'
    // followed by 0x80 only the 0x80 is erased.
    text.erase(cursor == end ? start : text.size() - 1);
    return true;
}

} // namespace Font
