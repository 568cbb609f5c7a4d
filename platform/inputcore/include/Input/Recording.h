// A recorded input: the window size it was recorded in and its frames, each with its elapsed time and
// its events. Its text form, one item a line:
//
//   size W H              first: the window in pixels (positions scale from it to the playing window)
//   frame N MS            a frame (numbered 0, 1, 2, ...) and its elapsed milliseconds (at most an
//                         hour); its events follow
//   key <dik> down|up     a DirectInput key code in decimal, 1 to 255
//   move x y              the pointer's position in pixels
//   button b down|up      0 left, 1 right, 2 middle
//   wheel d               120 a notch
//   char <code point>     a typed character
//   joy x y b             the stick (-1 to 1) and the held buttons as a bit mask
//
// Blank lines are skipped. Anything else makes the whole text refused.
#pragma once

#include "Input/InputEvent.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace Input
{

class Recording
{
public:
    int Width = 0;
    int Height = 0;
    System::TVector<InputFrame> Frames;

    // Reads the text form. False, with one ERROR line naming `name` and the line, when it is not a
    // recording; the recording is then empty.
    bool Parse(const System::TString& text, const System::TString& name);
    // Reads the file at the file-accessor path; false, with an ERROR line, when it is missing or broken.
    bool Load(const System::TString& path);
    System::TString ToText() const;
    // Writes the text form to the file-accessor path through the atomic write path; false, with an ERROR
    // line, when it could not be written (the old file then stays).
    bool Save(const System::TString& path) const;
};

} // namespace Input
