/*
 * Checks how the tokenizer cuts property paths and how far it moves the stream doing so. Tokens
 * runs a whole text through one tokenizer and notes the stream position after every token, which
 * the table then compares.
 */
#include "System/MemoryStream.h"
#include "System/TVector.h"
#include "System/Tokenizer.h"

#include <gtest/gtest.h>

using System::TString;
using System::TVector;

namespace
{

struct Token
{
    TString text;
    // Separators after a token are not yet consumed: "Int." stops at 3, and in "a..]b" the three
    // separators are skipped on the way to "b", which ends at 5.
    std::uint64_t positionAfter;
    bool operator==(const Token& other) const
    {
        return text == other.text && positionAfter == other.positionAfter;
    }
};

// Lets gtest print a readable token when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Token& token)
{
    return out << '"' << token.text << "\"@" << token.positionAfter;
}

// The property-path set-up: "[" is a token of its own, "." and "]" only separate.
TVector<Token> Tokens(const std::string& text)
{
    System::MemoryStream stream(const_cast<char*>(text.data()), text.size(), false);
    System::Tokenizer tokenizer(stream, "[", ".]");
    TVector<Token> tokens;
    TString token;
    while (tokenizer.GetNextToken(token))
        tokens.push_back({token, stream.Tell()});
    // The call that finds no further token must also empty its output.
    EXPECT_TRUE(token.empty());
    return tokens;
}

} // namespace

TEST(Tokenizer, SplitsPropertyPaths)
{
    const struct
    {
        const char* text;
        TVector<Token> tokens;
    } cases[] = {
        {"Controllers[2].Active", {{"Controllers", 11}, {"[", 12}, {"2", 13}, {"Active", 21}}},
        {"Name", {{"Name", 4}}},
        {"Sub.Prop", {{"Sub", 3}, {"Prop", 8}}},
        {"Int.", {{"Int", 3}}},
        {"[3]", {{"[", 1}, {"3", 2}}},
        {"a..]b", {{"a", 1}, {"b", 5}}},
        {"[[", {{"[", 1}, {"[", 2}}},
        {".", {}},
        {"", {}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(Tokens(entry.text), entry.tokens);
    }
}

TEST(Tokenizer, LeavesTheRestOfTheTextInTheStream)
{
    std::string text = "Sub.Inner.Value";
    System::MemoryStream stream(text.data(), text.size(), false);
    System::Tokenizer tokenizer(stream, "[", ".]");
    TString token;
    ASSERT_TRUE(tokenizer.GetNextToken(token));
    EXPECT_EQ(token, "Sub");
    EXPECT_FALSE(stream.AtEnd());
    // The stream stands on the "." itself, so another reader could take over from there.
    EXPECT_EQ(text.substr(stream.Tell()), ".Inner.Value");
}
