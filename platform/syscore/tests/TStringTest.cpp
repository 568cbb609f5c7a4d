/*
 * Checks TString's conversions, formatting and ordering. Numbers are tested at the limits of their
 * types, floats by reading their text back, and the ordering both directly and through a map that
 * uses TString as its key.
 */
#include "System/TMap.h"
#include "System/TString.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

using System::TString;

TEST(TString, LowerCaseTouchesOnlyAsciiLetters)
{
    // The last two bytes are capital letters in Latin-1 and must stay as they are.
    TString text("Hello WORLD_09 \xC0\xC9");
    TString& result = text.LowerCase();
    EXPECT_EQ(&result, &text);
    EXPECT_EQ(text, "hello world_09 \xC0\xC9");
}

TEST(TString, IntegersAsDecimalText)
{
    const struct
    {
        int value;
        const char* text;
    } ints[] = {{0, "0"}, {-1, "-1"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const auto& entry : ints)
        EXPECT_EQ(TString::FromInt(entry.value), entry.text);

    EXPECT_EQ(TString::FromUInt(0), "0");
    EXPECT_EQ(TString::FromUInt(4294967295u), "4294967295");
    // Passed through a signed int, this value would print with a minus sign.
    EXPECT_EQ(TString::FromUInt(0x80000000u), "2147483648");
}

TEST(TString, FloatTextReadsBackToTheSameFloat)
{
    // 1e-45f is the smallest denormal, and 16777217 is already rounded to 16777216 as a float.
    const float values[] = {0.0f,    -0.0f,  0.1f,        1.0f / 3.0f, -2.5f,       FLT_MAX, -FLT_MAX,
                            FLT_MIN, 1e-45f, FLT_EPSILON, 16777217.0f, 123456.789f, 1e10f,   0.3f,
                            100.0f,  -7e-8f, 3.14159265f, 2.71828182f, 1.0e-38f,    65504.0f};
    for (float value : values)
    {
        const TString text = TString::FromFloat(value);
        SCOPED_TRACE(text);
        const float back = static_cast<float>(std::atof(text.c_str()));
        // The bytes are compared because -0.0f == 0.0f holds, which would hide a lost sign.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof(float)), 0);
    }
}

TEST(TString, FloatTextIsShortWhenItCanBe)
{
    EXPECT_EQ(TString::FromFloat(0.5f), "0.5");
    EXPECT_EQ(TString::FromFloat(1.0f), "1");
    EXPECT_EQ(TString::FromFloat(0.1f), "0.1");
    EXPECT_EQ(TString::FromFloat(-0.0f), "-0");
}

TEST(TString, FormatHandlesLongTexts)
{
    // Long enough that a small fixed buffer would cut it off.
    const TString longPart(5000, 'x');
    EXPECT_EQ(TString::Format("<%s>%d", longPart.c_str(), 7), "<" + longPart + ">7");
    EXPECT_EQ(TFormatString("%s.%s", "name", "tga"), "name.tga");
    EXPECT_EQ(TFormatString("%s", ""), "");
}

TEST(TString, OrderComparesSignedCharactersAndPutsPrefixesFirst)
{
    // As signed bytes 0xC3 is negative and sorts before every ASCII character.
    EXPECT_TRUE(TString("\xC3") < TString("A"));
    EXPECT_FALSE(TString("A") < TString("\xC3"));
    EXPECT_TRUE(TString("ab") < TString("abc"));
    EXPECT_FALSE(TString("abc") < TString("ab"));
    EXPECT_FALSE(TString("ab") < TString("ab"));
    EXPECT_TRUE(TString("B") < TString("a"));

    // The names go in unsorted; the walk gives key order, with first bytes -61, 66, 97, 97 and 98.
    System::TMap<TString, int> map;
    for (const char* name : {"b", "ab", "a", "\xC3x", "B"})
        map.emplace(name, 0);
    std::string order;
    for (const auto& entry : map)
        order += entry.first + ",";
    EXPECT_EQ(order, "\xC3x,B,a,ab,b,");
}
