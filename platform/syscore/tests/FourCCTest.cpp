/*
 * Pins how text is packed into a 32-bit FourCC: the first character goes into the low byte,
 * missing ones count as zero and those after the fourth are ignored.
 */
#include "System/FourCC.h"

#include <gtest/gtest.h>

#include <cstring>

using System::FourCC;

TEST(FourCC, FirstCharacterInTheLowByteMissingOnesZero)
{
    // "AB" gives 0x41 + (0x42 << 8) = 0x4241. The "\xFF" entry catches sign extension, which would
    // turn the byte into 0xFFFFFFFF.
    const struct
    {
        const char* text;
        std::uint32_t value;
    } cases[] = {
        {"ROOT", 0x544F4F52u},    {"SMOK", 0x4B4F4D53u}, {"AB", 0x00004241u},   {"A", 0x00000041u}, {"", 0u},
        {"TOOLONG", 0x4C4F4F54u}, {"NULL", 0x4C4C554Eu}, {"\xFF", 0x000000FFu},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(FourCC(entry.text).GetValue(), entry.value);
    }
    EXPECT_EQ(FourCC(static_cast<const char*>(nullptr)).GetValue(), 0u);
}

TEST(FourCC, WrittenLittleEndianItReadsAsItsText)
{
    const std::uint32_t value = FourCC("HaCD").GetValue();
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    EXPECT_EQ(std::memcmp(bytes, "HaCD", 4), 0);
}

TEST(FourCC, ComparesByValue)
{
    constexpr FourCC root("ROOT");
    static_assert(root == FourCC(0x544F4F52u), "usable as a constant");
    EXPECT_NE(FourCC("SPAW"), FourCC("SPAX"));
    // The order is that of the numbers, not of the text: "B" is 0x42 and "A\x01" is 0x0141, as the
    // second character weighs more.
    EXPECT_TRUE(FourCC("B") < FourCC("A\x01"));
    EXPECT_EQ(FourCC(), FourCC(""));
}
