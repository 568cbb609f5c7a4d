// Recorded inputs for runs of the game on its demo data (the text form of Input::Recording): frames of
// 20 ms on a 1024 by 768 window.
#pragma once

#include <string>

namespace ShellTest
{

// `frames` frames in which the left button is pressed at (x, y) in frame `at` and released in the next.
std::string ClickRecording(int x, int y, int at, int frames);

// Where a click chooses the first player on the players' screen.
constexpr int FirstPlayerX = 512;
constexpr int FirstPlayerY = 226;

} // namespace ShellTest
