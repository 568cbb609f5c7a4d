/*
 * Checks Vorn::IsTimeUp against a table of countdown values: zero of either sign, negatives and
 * minus infinity count as up, while positive values, plus infinity and NaN do not.
 */
#include "Vorn/Countdown.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Countdown, TimeIsUpAtZeroOrBelowButNeverForANaN)
{
    const struct
    {
        float Countdown;
        bool Up;
    } cases[] = {
        {1000.0f, false},
        {0.001f, false},
        {0.0f, true},
        {-0.0f, true},
        {-20.0f, true},
        {-std::numeric_limits<float>::infinity(), true},
        {std::numeric_limits<float>::infinity(), false},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vorn::IsTimeUp(c.Countdown), c.Up) << c.Countdown;
}
