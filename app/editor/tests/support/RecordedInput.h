// Recorded input (the input layer's text form, its size line included) played through the application's
// frame loop as the program's pump plays it: each recorded frame applied to the devices, then the frame run
// with its recorded time.
#pragma once

#include "Input/InputManager.h"
#include "Input/Recording.h"
#include "System/TVector.h"
#include "Vorn/MyApp.h"

#include <functional>
#include <string>

namespace EditorTest
{

// False when the text is no recording (an ERROR line says why) or cannot be played on a window of that
// size. `afterFrame`, when given, runs after each frame.
inline bool PlayThroughFrameLoop(MyApp& app, const std::string& text, unsigned width, unsigned height,
                                 const std::function<void()>& afterFrame = {})
{
    Input::Recording recording;
    Input::InputManager& input = Input::InputManager::Inst();
    if (!recording.Parse(text, "test input") ||
        !input.Play(recording, static_cast<int>(width), static_cast<int>(height)))
        return false;
    float elapsed = 0.0f;
    System::TVector<unsigned> characters;
    while (input.ApplyRecordedFrame(elapsed, characters))
    {
        app.UpdateFrame(elapsed);
        if (afterFrame)
            afterFrame();
    }
    return true;
}

} // namespace EditorTest
