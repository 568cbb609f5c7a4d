/*
 * Pins how Color moves between four float channels, a packed 32-bit ARGB value and text. Packing
 * multiplies a channel by 255, drops the fraction and keeps the low byte, so values outside 0 to 1
 * wrap instead of clamping. Unpacking divides each byte by 255, and Parse must leave the colour as
 * it was when it returns false.
 */
#include "Math/Color.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Math;

TEST(Color, PacksByTruncatingAndKeepingTheLowByte)
{
    const struct
    {
        // 0.5 gives 127.5 and so 0x7F, 2.0 gives 510 = 0x1FE and keeps 0xFE, and -1.0 gives -255,
        // whose low byte is 0x01.
        float value;
        uint32_t byte;
    } cases[] = {
        {0.0f, 0x00}, {1.0f, 0xFF},  {0.5f, 0x7F},    {0.999f, 0xFE}, {100.0f, 0x9C}, // 25500 & 0xFF
        {2.0f, 0xFE}, {-1.0f, 0x01}, {-0.001f, 0x00}, {NAN, 0x00},    {1e30f, 0x00},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.byte << 16, Color(c.value, 0, 0, 0).ToARGB()) << "red " << c.value;
        EXPECT_EQ(c.byte, Color(0, 0, c.value, 0).ToARGB()) << "blue " << c.value;
    }
    EXPECT_EQ(0x80FF4000u, Color(1.0f, 0.2509804f, 0.0f, 0.5019608f).ToARGB());
}

TEST(Color, UnpacksEachByteOver255)
{
    const Color c = Color::FromARGB(0x80FF4000u);
    EXPECT_FLOAT_EQ(1.0f, c.r);
    EXPECT_FLOAT_EQ(64.0f / 255.0f, c.g);
    EXPECT_FLOAT_EQ(0.0f, c.b);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, c.a);
    EXPECT_EQ(0x80FF4000u, c.ToARGB());
}

TEST(Color, DefaultIsTransparentBlack)
{
    EXPECT_EQ(Color(0, 0, 0, 0), Color());
    // Leaving out alpha in the three-channel constructor means opaque, while the default
    // constructor gives alpha 0.
    EXPECT_EQ(1.0f, Color(0.1f, 0.2f, 0.3f).a);
}

TEST(Color, ParseAcceptedForms)
{
    const struct
    {
        const char* text;
        Color expected;
    } cases[] = {
        {"#754977", Color(0x75 / 255.0f, 0x49 / 255.0f, 0x77 / 255.0f, 1.0f)},
        {"#80754977", Color(0x75 / 255.0f, 0x49 / 255.0f, 0x77 / 255.0f, 0x80 / 255.0f)},
        {"#ffFFff", Color(1, 1, 1, 1)},
        {"(1,0.500000,0,1)", Color(1, 0.5f, 0, 1)},
        {" ( -2 , 0.25 ,3e1, 0 ) ", Color(-2, 0.25f, 30, 0)},
        {"(0.1,0.2,0.3)", Color(0.1f, 0.2f, 0.3f, 1)},
    };
    for (const auto& c : cases)
    {
        // The nines match no expected channel, so one that Parse failed to write would show,
        // including the alpha of 1 implied by the short forms.
        Color parsed(9, 9, 9, 9);
        EXPECT_TRUE(parsed.Parse(c.text)) << c.text;
        EXPECT_FLOAT_EQ(c.expected.r, parsed.r) << c.text;
        EXPECT_FLOAT_EQ(c.expected.g, parsed.g) << c.text;
        EXPECT_FLOAT_EQ(c.expected.b, parsed.b) << c.text;
        EXPECT_FLOAT_EQ(c.expected.a, parsed.a) << c.text;
    }
}

TEST(Color, ParseRejectsOtherTextAndKeepsTheColour)
{
    const char* const texts[] = {"",         "   ",         "red",      "#",          "#12345",
                                 "#1234567", "#123456789",  "#GG0000",  "# 123456",   "#123456 x",
                                 "(1,2)",    "(1,2,3,4,5)", "(1,2,3,4", "(1,2,3,4)x", "(1,,2,3)",
                                 "(a,b,c)",  "1,2,3,4",     "(1 2 3 4)"};
    for (const char* text : texts)
    {
        Color c(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_FALSE(c.Parse(text)) << '"' << text << '"';
        EXPECT_EQ(Color(0.1f, 0.2f, 0.3f, 0.4f), c) << '"' << text << '"';
    }
    Color c;
    EXPECT_FALSE(c.Parse(nullptr));
}
