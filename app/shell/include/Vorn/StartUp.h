// The program's run, from the first registration to the last file system: the body of the entry point,
// which the thin main program calls after its single-instance check.
#pragma once

#include "OSWin/Win32.h"
#include "System/TString.h"
#include "d3d8/Backend.h"

namespace New3D
{
struct DisplayInfo;
}

namespace Vorn
{

class GlobalInfo;

// What the command line asks of a run. Our switches come first and are taken out; the rest is the one
// application parameter the scripts read.
struct StartOptions
{
    // argv[1..] without our switches, joined by blanks.
    System::TString CommandLine;
    // "--frames N": the run ends after N frames (0: no limit).
    unsigned FrameLimit = 0;
    // "--frame-time MS": every frame takes MS milliseconds instead of the clock's time (0: the clock).
    float FrameTime = 0.0f;
    // "--play-input PATH": a recorded input (a file-accessor path) played in place of the live input.
    System::TString InputRecording;
    // "--screenshot PATH": a frame is saved to this PNG file, the last of a run with a frame limit unless
    // "--screenshot-frame N" names another (from 1).
    System::TString Screenshot;
    unsigned ScreenshotFrame = 0;
};

// Takes our switches out of argv[1..]; a switch without a good value is ignored with a WARNING.
StartOptions ReadStartOptions(int argc, const char* const* argv);

// The display back-end of a run, logged: OpenGL in a real window when there is a screen (an X display is
// named and SDL's video driver is not its dummy one), else the recording device, headless. Either
// argument may be null (unset).
D3D8::Backend ChooseDisplayBackend(const char* display, const char* videoDriver);

// The user settings of "@/UserConfig.ini": its first GlobalInfo (its other objects are destroyed). With no
// file, graphic quality 0 at 1024 by 768; with a file that holds none, the same and a WARNING.
GlobalInfo* ReadUserSettings();

// The settings of a start: the display record from its defaults and the application configuration, the
// user settings, whose screen size then becomes the record's (the configuration wins), and WaitVSync on.
// The user settings are the caller's.
GlobalInfo* ReadStartSettings(New3D::DisplayInfo* info);

} // namespace Vorn

// Starts the services, runs the application and takes everything down again; the framework's exit status.
// `previousInstance` and `showCommand` are not used.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const Vorn::StartOptions& options,
            int showCommand);
