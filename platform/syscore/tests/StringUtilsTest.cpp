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
    const SplitCase cases[] = {
        {"add ~", "add", "~"}, {"ADD @", "ADD", "@"},  {"add  two words", "add", "two words"},
        {"add", "add", ""},    {"add\t#", "add", "#"}, {"", "", ""},
        {"add ", "add", ""},   {" lead", "", "lead"},
    };
    for (const SplitCase& entry : cases)
    {
        SCOPED_TRACE(entry.text);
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

} // namespace
