// The hazards' timers (explosives, killers, spawners) count down in milliseconds by each update's step;
// their owners decrement them and ask this whether the time is up.
#pragma once

namespace Vorn
{

// True at 0 or below; false above 0 and for a value that is not a number.
inline bool IsTimeUp(const float& countdown)
{
    return countdown <= 0.0f;
}

} // namespace Vorn
