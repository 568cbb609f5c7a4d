/*
 * Checks the fixed-point arithmetic, in which 4096 units make one, against tables of exact
 * results. Halves in a product round up, while quotients and conversions from float drop the
 * fraction toward zero. Conversion also reports whether the value fits, and its range has a test
 * of its own.
 */
#include "FixedPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace Tesselator
{
namespace
{

struct ProductCase
{
    // Operands and result are raw units, so 2048 times 1 is half of the smallest unit.
    int64_t a;
    int64_t b;
    int64_t expected;
};

// The shift floors, so products just below a negative half round down where a
// division by 4096 would round toward zero.
TEST(FixedPointTest, MultiplyRoundsHalfUpByFlooringShift)
{
    const ProductCase cases[] = {
        {2048, 1, 1},   // +0.5 rounds up
        {-2048, 1, 0},  // -0.5 rounds up to 0
        {-2049, 1, -1}, // division would give 0
        {2047, 1, 0},
        {-6143, 1, -1}, // -1.4998 -> -1
        {-6145, 1, -2}, // -1.5002 -> -2, division would give -1
        {-4096, 4096, -4096},
        {-3 * 4096, 2 * 4096, -6 * 4096},
        {int64_t(1) << 30, int64_t(1) << 30, int64_t(1) << 48},
    };
    for (const ProductCase& c : cases)
        EXPECT_EQ(FixMul(c.a, c.b), c.expected) << c.a << " * " << c.b;
}

TEST(FixedPointTest, DivideScalesNegativeNumeratorsAndTruncates)
{
    // -1 * 4096 / 3 is -1365.33; a floor would give -1366.
    EXPECT_EQ(FixDiv(-1, 3), -1365);
    EXPECT_EQ(FixDiv(-4096, 4096), -4096);
    EXPECT_EQ(FixDiv(2048, -8192), -1024);
    // Scaled by 4096 the numerator is -(2^62), which still fits in 64 bits.
    EXPECT_EQ(FixDiv(-(int64_t(1) << 50), 4096), -(int64_t(1) << 50));
}

struct ConversionCase
{
    float value;
    int32_t expected;
};

TEST(FixedPointTest, ConversionTruncatesTowardZero)
{
    const ConversionCase cases[] = {
        {1.0f, 4096},
        {-1.0f, -4096},
        {0.0001f, 0},
        {-0.0001f, 0},
        {-1.5f / 4096.0f, -1},
        {0.03f, 122},
        {262143.0f, 262143 * 4096},
    };
    for (const ConversionCase& c : cases)
    {
        // No case expects 12345, so a call that returned true without writing would fail.
        int32_t fixed = 12345;
        ASSERT_TRUE(ToFixed(c.value, &fixed)) << c.value;
        EXPECT_EQ(fixed, c.expected) << c.value;
    }
    EXPECT_FLOAT_EQ(ToFloat(-6144), -1.5f);
}

TEST(FixedPointTest, ConversionRefusesWhatDoesNotFit)
{
    // 262144 * 4096 is 2^30, already refused in both signs although 32 bits could hold it; 262143
    // above still converts.
    const float refused[] = {262144.0f,
                             -262144.0f,
                             1e30f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::nanf("")};
    for (float value : refused)
    {
        int32_t fixed = 0;
        EXPECT_FALSE(ToFixed(value, &fixed)) << value;
    }
}

} // namespace
} // namespace Tesselator
