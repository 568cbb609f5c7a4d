/*
 * Checks a fixed-size bit set: single bits, and the constant that holds bit 0 alone.
 */
#include "System/BitFieldGeneric.h"

#include <gtest/gtest.h>

TEST(BitFieldGeneric, SetsAndClearsSingleBits)
{
    System::BitFieldGeneric<256> bones;
    // Both ends, and neighbours such as 31 and 32, where 32-bit words would meet.
    const unsigned bits[] = {0, 1, 31, 32, 63, 128, 255};
    for (unsigned bit : bits)
        EXPECT_FALSE(bones.IsSet(bit));
    for (unsigned bit : bits)
        bones.Set(bit);
    // Reads all 256 bits, so a Set that spilled over would show.
    for (unsigned bit = 0; bit < 256; ++bit)
        EXPECT_EQ(bones.IsSet(bit), std::count(std::begin(bits), std::end(bits), bit) == 1) << bit;
    bones.Clear(32);
    EXPECT_FALSE(bones.IsSet(32));
    EXPECT_TRUE(bones.IsSet(31));
    bones.ClearAll();
    EXPECT_FALSE(bones.IsSet(255));
}

TEST(BitFieldGeneric, StartWithOneHoldsOnlyTheRoot)
{
    EXPECT_TRUE(System::StartWithOneBitField.IsSet(0));
    for (unsigned bit = 1; bit < 256; ++bit)
        EXPECT_FALSE(System::StartWithOneBitField.IsSet(bit)) << bit;
}
