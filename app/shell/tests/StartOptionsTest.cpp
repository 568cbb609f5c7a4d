/*
 * Checks two start-up decisions: how the command line is split into switches and the game's own
 * parameter, and which display backend is chosen. Both tests run through a table and compare the
 * log as well as the result, so a fallback that goes unreported fails too.
 */
#include "TestSupport/LogCapture.h"
#include "Vorn/StartUp.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct OptionsCase
{
    std::vector<const char*> arguments; // after the program's name
    const char* commandLine;
    unsigned frames;
    float frameTime;
    const char* recording;
    const char* screenshot;
    bool warns;
    // Last and with a default, so that rows without a chosen frame can leave it out; a rejected
    // value also leaves 0.
    unsigned screenshotFrame = 0;
};

// A known switch is taken out with its value wherever it stands, and the rest is joined by single
// spaces, so "one two" and "x" become "one two x". A value that is refused is dropped too:
// "--screenshot-frame 0 x" leaves "x". Zero, negative, non-numeric, empty and missing values each
// cost a warning and keep the default.
TEST(StartOptions, OurSwitchesAreTakenOutAndTheRestIsOneParameter)
{
    const OptionsCase cases[] = {
        {{}, "", 0, 0.0f, "", "", false},
        {{"-level", "one two", "x"}, "-level one two x", 0, 0.0f, "", "", false},
        {{"--frames", "30", "hello"}, "hello", 30, 0.0f, "", "", false},
        {{"a", "--frame-time", "16.5", "--play-input", "@/run.rec", "b"},
         "a b",
         0,
         16.5f,
         "@/run.rec",
         "",
         false},
        {{"--screenshot", "/tmp/s.png", "--frames", "2"}, "", 2, 0.0f, "", "/tmp/s.png", false},
        {{"--frames", "0"}, "", 0, 0.0f, "", "", true},
        {{"--frames", "-3"}, "", 0, 0.0f, "", "", true},
        {{"--frames", "ten"}, "", 0, 0.0f, "", "", true},
        {{"--frame-time", "-1"}, "", 0, 0.0f, "", "", true},
        {{"--screenshot"}, "", 0, 0.0f, "", "", true},
        {{"--play-input", ""}, "", 0, 0.0f, "", "", true},
        {{"--screenshot", "s.png", "--screenshot-frame", "40", "--frames", "90"},
         "",
         90,
         0.0f,
         "",
         "s.png",
         false,
         40},
        {{"--screenshot-frame", "0", "x"}, "x", 0, 0.0f, "", "", true},
        {{"--screenshot-frame", "late"}, "", 0, 0.0f, "", "", true},
    };
    for (const OptionsCase& entry : cases)
    {
        // The program's name comes first, as in main, and must not show up in CommandLine.
        std::vector<const char*> argv{"vorngame"};
        argv.insert(argv.end(), entry.arguments.begin(), entry.arguments.end());
        SCOPED_TRACE(entry.commandLine);
        // A new capture for each row, so that an earlier row's warning is not counted again.
        TestSupport::LogCapture log;
        const Vorn::StartOptions options = Vorn::ReadStartOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(options.CommandLine, entry.commandLine);
        EXPECT_EQ(options.FrameLimit, entry.frames);
        // An exact comparison works because 16.5 has an exact binary form.
        EXPECT_EQ(options.FrameTime, entry.frameTime);
        EXPECT_EQ(options.InputRecording, entry.recording);
        EXPECT_EQ(options.Screenshot, entry.screenshot);
        EXPECT_EQ(options.ScreenshotFrame, entry.screenshotFrame);
        EXPECT_EQ(log.Contains("WARNING> Ignoring the switch"), entry.warns) << log.Text();
    }
}

struct BackendCase
{
    // A null stands for a variable that is not set; an empty string must count the same.
    const char* display;
    const char* videoDriver;
    D3D8::Backend backend;
    const char* logged;
};

// The dummy driver wins even when a display is named, and "x11" does not bring up a window without
// one.
TEST(StartOptions, AScreenGetsTheOpenGLWindowAndNoneTheRecordingDevice)
{
    const BackendCase cases[] = {
        {":0", nullptr, D3D8::Backend::OpenGL, "an OpenGL window on the screen ':0'"},
        {":97", "x11", D3D8::Backend::OpenGL, "an OpenGL window on the screen ':97'"},
        {":0", "dummy", D3D8::Backend::Recording, "no screen (SDL's dummy video driver), running headless"},
        {nullptr, nullptr, D3D8::Backend::Recording, "no screen (no X display), running headless"},
        {"", "x11", D3D8::Backend::Recording, "no screen (no X display), running headless"},
    };
    for (const BackendCase& entry : cases)
    {
        SCOPED_TRACE(entry.logged);
        TestSupport::LogCapture log;
        // Both values are passed in as arguments, so the rows need not touch the process's
        // environment.
        EXPECT_EQ(Vorn::ChooseDisplayBackend(entry.display, entry.videoDriver), entry.backend);
        EXPECT_TRUE(log.Contains(entry.logged)) << log.Text();
    }
}

} // namespace
