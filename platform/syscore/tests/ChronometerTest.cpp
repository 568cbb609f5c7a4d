/*
 * Checks the clock function, which gives the current reading, or the time since an earlier one.
 */
#include "System/Chronometer.h"

#include <gtest/gtest.h>

namespace
{

std::uint32_t fakeNow = 0;
std::uint32_t FakeClock()
{
    return fakeNow;
}

} // namespace

TEST(Chronometer, ReadsTheClockATestInstalls)
{
    System::SetChronometerClock(FakeClock);
    fakeNow = 1000;
    const std::uint32_t start = TChronometer();
    EXPECT_EQ(start, 1000u);
    fakeNow = 1020;
    EXPECT_EQ(TChronometer(start), 20u);
    fakeNow = 5;
    // 0xFFFFFFFB lies 5 before the wrap, so 5 + 5 gives 10.
    EXPECT_EQ(TChronometer(0xFFFFFFFBu), 10u); // across the wrap of the 32-bit count
    // The installed clock would otherwise outlive this test.
    System::SetChronometerClock(nullptr);
}

TEST(Chronometer, TheRealClockNeverGoesBack)
{
    const std::uint32_t first = TChronometer();
    const std::uint32_t second = TChronometer();
    EXPECT_GE(second, first);
    EXPECT_LT(TChronometer(first), 60000u);
}
