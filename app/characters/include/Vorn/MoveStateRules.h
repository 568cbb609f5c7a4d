// The tests the move states share: the standing and walking hysteresis on the mean horizontal speed, and
// the new ground state of a ground-change message.
#pragma once

namespace Msg
{
class Message;
}

namespace Vorn
{

// A margin keeps a speed exactly at a threshold on the side it came from.
constexpr float MoveSpeedMargin = 0.0001f;

// Standing turns to walking strictly above the exit speed (plus the margin).
inline bool LeavesIdle(float speed, float idleExitSpeed)
{
    return speed > idleExitSpeed + MoveSpeedMargin;
}
// Walking turns to standing at or under the enter speed (less the margin); a speed that is not a number
// keeps walking.
inline bool EntersIdle(float speed, float idleEnterSpeed)
{
    return speed <= idleEnterSpeed - MoveSpeedMargin;
}
// Element 1 of the message's integer array; -1 when the array is shorter.
int NewGroundState(const Msg::Message& message);

} // namespace Vorn
