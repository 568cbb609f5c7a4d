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
};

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
    };
    for (const OptionsCase& entry : cases)
    {
        std::vector<const char*> argv{"vorngame"};
        argv.insert(argv.end(), entry.arguments.begin(), entry.arguments.end());
        SCOPED_TRACE(entry.commandLine);
        TestSupport::LogCapture log;
        const Vorn::StartOptions options = Vorn::ReadStartOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(options.CommandLine, entry.commandLine);
        EXPECT_EQ(options.FrameLimit, entry.frames);
        EXPECT_EQ(options.FrameTime, entry.frameTime);
        EXPECT_EQ(options.InputRecording, entry.recording);
        EXPECT_EQ(options.Screenshot, entry.screenshot);
        EXPECT_EQ(log.Contains("WARNING> Ignoring the switch"), entry.warns) << log.Text();
    }
}

} // namespace
