/*
 * Measures elapsed milliseconds as differences of a 32-bit clock that can be replaced at run time.
 */
#include "System/Chronometer.h"

#include <chrono>

namespace
{

std::uint32_t RealClock()
{
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

using ClockFunction = std::uint32_t (*)();

ClockFunction& Clock()
{
    static ClockFunction clock = RealClock;
    return clock;
}

} // namespace

std::uint32_t TChronometer(std::uint32_t since)
{
    // Unsigned subtraction stays right when the clock wraps once: since 0xFFFFFFF0 and a clock of
    // 0x10 give 32.
    return Clock()() - since;
}

namespace System
{

void SetChronometerClock(std::uint32_t (*clock)())
{
    Clock() = clock ? clock : RealClock;
}

} // namespace System
