/*
 * Checks how the font library reads, writes and shortens UTF-8 text, with rows of input and
 * expected output. Decode runs the reader over a whole string. The append test uses the same
 * helper to read back what was written, so a reader fault can fail both tests.
 */
#include "Font/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<unsigned> Decode(const std::string& text)
{
    std::vector<unsigned> codePoints;
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    // NextCodePoint has to move the cursor on even for a malformed byte, or this loop would fill
    // the vector without end.
    while (cursor < end)
        codePoints.push_back(Font::NextCodePoint(cursor, end));
    return codePoints;
}

TEST(Utf8Test, DecodesWellFormedAndReplacesEachMalformedByte)
{
    const struct
    {
        std::string text;
        std::vector<unsigned> codePoints;
    } rows[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC!", {0x20AC, '!'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},                                     // cut sequence
        {"\xE2\x82", {0xFFFD, 0xFFFD}},                         // cut, then a lone continuation byte
        {"\x80x", {0xFFFD, 'x'}},                               // continuation byte alone
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                         // over-long '/'
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},             // a surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // past U+10FFFF
        {"\xFFz", {0xFFFD, 'z'}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Decode(row.text), row.codePoints) << row.text;
}

TEST(Utf8Test, AppendsWhatDecodesBackAndReplacesNonCodePoints)
{
    // The values sit at the length changes of the encoding: 0x7F is the last one-byte code point
    // and 0x80 the first of two bytes, 0x7FF and 0x800 part two from three, 0xFFFF and 0x10000
    // three from four.
    for (unsigned codePoint : {0x41u, 0x7Fu, 0x80u, 0xE9u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu})
    {
        System::TString text;
        Font::AppendCodePoint(text, codePoint);
        EXPECT_EQ(Decode(text), std::vector<unsigned>{codePoint}) << codePoint;
    }
    // Both ends of the surrogate range and the first value past U+10FFFF; each must be written as
    // U+FFFD, whose bytes are EF BF BD.
    for (unsigned bad : {0xD800u, 0xDFFFu, 0x110000u})
    {
        System::TString text;
        Font::AppendCodePoint(text, bad);
        EXPECT_EQ(text, "\xEF\xBF\xBD") << bad;
    }
}

TEST(Utf8Test, RemovesTheLastWholeSequence)
{
    const struct
    {
        std::string before;
        std::string after;
    } rows[] = {
        {"ab", "a"},
        {"a\xC3\xA9", "a"},
        {"\xF0\x9F\x98\x80", ""},
        {"a\xA9", "a"}, // a stray continuation byte goes alone
        {"a\xC3", "a"}, // so does a cut lead byte
        {"\xE2\x82\xAC\x80", "\xE2\x82\xAC"},
    };
    for (const auto& row : rows)
    {
        System::TString text = row.before;
        EXPECT_TRUE(Font::RemoveLastCodePoint(text));
        EXPECT_EQ(text, row.after) << row.before;
    }
    System::TString empty;
    EXPECT_FALSE(Font::RemoveLastCodePoint(empty));
}

} // namespace
