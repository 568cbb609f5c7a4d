/*
 * Checks three text helpers with tables of inputs and expected results: cutting a string at
 * blanks, simplifying a path and looking a name up in an array. The tables concentrate on the
 * edges, such as empty text, leading or trailing separators and near matches.
 */
#include "System/StringUtils.h"

#include <gtest/gtest.h>

namespace
{

struct SplitCase
{
    const char* text;
    const char* first;
    const char* rest;
};

TEST(TSplitString, CutsAtTheFirstRunOfBlanks)
{
    // A run of blanks or a tab counts as one cut. A leading blank gives an empty first part.
    const SplitCase cases[] = {
        {"add ~", "add", "~"}, {"ADD @", "ADD", "@"},  {"add  two words", "add", "two words"},
        {"add", "add", ""},    {"add\t#", "add", "#"}, {"", "", ""},
        {"add ", "add", ""},   {" lead", "", "lead"},
    };
    for (const SplitCase& entry : cases)
    {
        SCOPED_TRACE(entry.text);
        // The old contents show that both outputs are overwritten, even when the result is empty.
        System::TString first("old");
        System::TString rest("old");
        TSplitString(entry.text, first, rest);
        EXPECT_EQ(first, entry.first);
        EXPECT_EQ(rest, entry.rest);
    }
}

struct PathCase
{
    const char* source;
    const char* simplified;
};

TEST(TSimplifyPath, DropsDoubledSeparatorsAndDotParts)
{
    // ".." removes the part before it. With none to remove it stays in a relative path and is
    // dropped at the root.
    const PathCase cases[] = {
        {"/data//game", "/data/game"},
        {"/data/./game/", "/data/game/"},
        {"a/b/../c", "a/c"},
        {"../a", "../a"},
        {"/../a", "/a"},
        {"a/..", ""},
        {"//", "/"},
        {"", ""},
        {"/home/user/", "/home/user/"},
        {"./x", "x"},
    };
    for (const PathCase& entry : cases)
    {
        SCOPED_TRACE(entry.source);
        System::TString out("old");
        TSimplifyPath(entry.source, out);
        EXPECT_EQ(out, entry.simplified);
    }
}

TEST(GetStringIndex, GivesTheFirstMatchOrMinusOne)
{
    // "Red" stands twice, so a match must give 0 and not 3.
    const char* const names[] = {"Red", "Green", "Blue", "Red"};
    struct Case
    {
        const char* text;
        int count;
        bool ignoreCase;
        int index;
    };
    const Case cases[] = {
        {"Red", 4, false, 0},     {"Blue", 4, false, 2},  {"red", 4, false, -1}, {"red", 4, true, 0},
        {"BLUE", 4, true, 2},     {"Blue", 2, false, -1}, {"", 4, false, -1},    {"Re", 4, false, -1},
        {"Green ", 4, false, -1}, {"Red", 0, false, -1},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(GetStringIndex(names, entry.count, entry.text, entry.ignoreCase), entry.index);
    }
}

} // namespace
