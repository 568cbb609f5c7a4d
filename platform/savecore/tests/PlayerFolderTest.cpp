/*
 * Checks how Save::PlayerFolderName turns a player name into a folder name, first with a table of
 * names and expected results, then with two names that differ only in case.
 */
#include "PlayerFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Repeat(const std::string& text, int count)
{
    std::string repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

struct FolderCase
{
    std::string Player;
    std::string Folder;
};

TEST(PlayerFolder, NamesMapToSafeDistinctFolderNames)
{
    // A byte that may not stay becomes a percent sign and two hex digits, so 85 dots give 255
    // characters and are accepted, while 86 would need 258 and give the empty string.
    const FolderCase cases[] = {
        {"$default$", "%24default%24"},
        {"bob_the-2nd", "bob_the-2nd"},
        {"Bob", "%42ob"},
        {"..", "%2E%2E"},
        {"../x", "%2E%2E%2Fx"},
        {"a\\b c", "a%5Cb%20c"},
        {"%41", "%2541"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
        {std::string(85, '.'), Repeat("%2E", 85)},
        {std::string(86, '.'), ""},
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(256, 'a'), ""},
    };
    for (const FolderCase& c : cases)
        EXPECT_EQ(Save::PlayerFolderName(c.Player), c.Folder) << "player \"" << c.Player << "\"";
}

TEST(PlayerFolder, NamesDifferingOnlyInCaseGetFoldersThatDifferRegardlessOfCase)
{
    // Upper-case letters are escaped, as "Bob" becomes "%42ob" above, so the two stay apart where
    // file names ignore case.
    System::TString upper = Save::PlayerFolderName("Alice");
    System::TString lower = Save::PlayerFolderName("alice");
    EXPECT_NE(upper.LowerCase(), lower.LowerCase());
}

} // namespace
