// The input layer as the application's event pump sees it.
//
// Each frame the pump handles quit, resize and activation itself, hands typed characters to OnCharacter,
// and gives the input layer installed here every keyboard, mouse and joystick event of the frame (key
// events that also typed a character included) before OnUpdate. While the input layer plays a recorded
// input, the pump takes the frame from it instead: its elapsed time and its characters replace the clock
// and SDL's events, so a replay steps as the recorded run did.
#pragma once

#include "System/TVector.h"

#include <cstddef>

union SDL_Event;

namespace System
{

class IFrameInput
{
public:
    virtual ~IFrameInput() = default;

    // One live frame: `count` SDL events in the order SDL gave them, and the frame's elapsed milliseconds.
    virtual void ApplyFrame(const SDL_Event* events, size_t count, float elapsedMs) = 0;
    // Applies the next recorded frame and gives its elapsed milliseconds and the characters it types (code
    // points, for OnCharacter). False when no recording plays, or it has just ended: the pump reads SDL.
    virtual bool ApplyRecordedFrame(float& elapsedMs, TVector<unsigned>& characters) = 0;
};

} // namespace System
