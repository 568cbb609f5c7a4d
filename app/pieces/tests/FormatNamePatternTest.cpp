/*
 * Checks that FormatNamePattern takes a pattern with at most one plain integer conversion and
 * refuses others. Accepted patterns are compared with the output of snprintf, and refused ones
 * must leave the output string untouched.
 */
#include "Vorn/FormatNamePattern.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace Vorn
{
namespace
{

struct AcceptedCase
{
    const char* Pattern;
    int Index;
};

// Accepted patterns must give exactly what printf gives for them.
TEST(FormatNamePatternTest, AcceptedPatternsFormatAsPrintfWould)
{
    const AcceptedCase cases[] = {
        {"models/ground_%d", 3},
        {"ground%i.meshdx", 7},
        {"g_%u", 9},
        {"g_%02d", 4},
        {"g_%-3d|", 5},
        {"g_%+d", 2},
        {"g_% d", 2},
        {"g_%+ d", 0},
        {"g_%-05d|", 1},
        {"g_%99d|", 6},
        {"g_%03u", 8},
        {"%d", -12},
        {"g_%05d", -3},
        {"g_%+u", 2},
        {"100%% ground_%d", 1},
        {"%d%%", 2},
    };
    for (const AcceptedCase& c : cases)
    {
        // Room for the longest row: width 99 plus "g_" and "|" makes 102 characters.
        char expected[256];
        std::snprintf(expected, sizeof expected, c.Pattern, c.Index);
        System::TString name = "unchanged";
        ASSERT_TRUE(FormatNamePattern(c.Pattern, c.Index, name)) << c.Pattern;
        EXPECT_EQ(name, expected) << c.Pattern;
    }
}

// The index 4 must not show up in any of these names. A doubled percent sign becomes a single one,
// so "%%d" is the text "%d" and not a conversion.
TEST(FormatNamePatternTest, APatternWithoutConversionIsTheNameAsWritten)
{
    const struct
    {
        const char* Pattern;
        const char* Name;
    } cases[] = {{"models/rock", "models/rock"}, {"", ""}, {"rock_50%%", "rock_50%"}, {"%%d", "%d"}};
    for (const auto& c : cases)
    {
        System::TString name;
        ASSERT_TRUE(FormatNamePattern(c.Pattern, 4, name)) << c.Pattern;
        EXPECT_EQ(name, c.Name) << c.Pattern;
    }
}

// Covers other types, a second conversion, precision, length modifiers, "*", "#" and patterns cut
// off early. Width 100 is refused, while 99 is accepted above.
TEST(FormatNamePatternTest, AnyOtherConversionIsRefusedAndLeavesTheNameAlone)
{
    const char* const refused[] = {
        "ground_%s",    "ground_%n",   "ground_%x",  "ground_%f",   "ground_%d_%d", "ground_%d%i",
        "ground_%100d", "ground_%.2d", "ground_%ld", "ground_%*d",  "ground_%#d",   "ground_%",
        "ground_%5",    "%-",          "%p",         "%d and %%%s", "%c",           "%hhd",
    };
    for (const char* pattern : refused)
    {
        System::TString name = "unchanged";
        EXPECT_FALSE(FormatNamePattern(pattern, 1, name)) << pattern;
        EXPECT_EQ(name, "unchanged") << pattern;
    }
}

} // namespace
} // namespace Vorn
