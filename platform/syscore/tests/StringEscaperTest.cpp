/*
 * Checks that Escape and DeEscape undo each other for a caller-chosen quote and escape character,
 * and that other escapes pass through unchanged.
 */
#include "System/StringEscaper.h"

#include <gtest/gtest.h>

using System::StringEscaper;
using System::TString;

TEST(StringEscaper, EscapesQuoteAndEscapeAndUndoesIt)
{
    const struct
    {
        const char* plain;
        const char* escaped;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a\"b", "a\\\"b"},
        {"back\\slash", "back\\\\slash"},
        {"<XML>\n<Class name=\"x\"/>\\</XML>", "<XML>\n<Class name=\\\"x\\\"/>\\\\</XML>"},
        {"\\\"", "\\\\\\\""},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.plain);
        EXPECT_EQ(StringEscaper::Escape(entry.plain, '"', '\\'), entry.escaped);
        EXPECT_EQ(StringEscaper::DeEscape(entry.escaped, '"', '\\'), entry.plain);
    }
}

TEST(StringEscaper, KeepsEscapesOfOtherCharacters)
{
    // The escape character is dropped just before a quote or another escape character, so "\n"
    // keeps both characters and a lone one at the end stays.
    EXPECT_EQ(StringEscaper::DeEscape("a\\nb", '"', '\\'), "a\\nb");
    EXPECT_EQ(StringEscaper::DeEscape("trailing\\", '"', '\\'), "trailing\\");
    EXPECT_EQ(StringEscaper::Escape("it's", '\'', '%'), "it%'s");
}
