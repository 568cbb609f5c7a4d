// The millisecond clock. It runs from the first reading of the process; tests can put a clock of their
// own in its place.
#pragma once

#include <cstdint>

// Milliseconds since `since` (an earlier reading); TChronometer() is the clock itself. Wraps like any
// 32-bit count.
std::uint32_t TChronometer(std::uint32_t since = 0);

namespace System
{

// Makes TChronometer read `clock` (milliseconds); null puts the real clock back.
void SetChronometerClock(std::uint32_t (*clock)());

} // namespace System
