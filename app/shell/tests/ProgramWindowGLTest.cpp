// The game program with a screen: it opens its window through the OpenGL back-end, draws its frames and
// saves the last one; on the demo data the planet and a level in play are drawn, and their pictures are
// kept in the build folder (VORN_SCREENSHOT_DIR). It needs an X server (Xvfb in CI): without one it is
// skipped, unless the test command promised a screen (VORN_REQUIRE_SCREEN=1), when it fails.
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/Screen.h"
#include "support/DemoInput.h"
#include "support/PngPicture.h"
#include "support/ProgramRun.h"
#include "support/StartUpTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// A windowed run (the X display, the OpenGL window, no sound card); its exit status. Xvfb now and then
// refuses a new connection, and the program then ends at once with status 1: a few tries ride over it.
// The program unloads Mesa's software driver when its display closes, and the blocks the driver kept
// would then be reported as leaks of no module: the leak check is left to the headless runs of the
// program (shell_start_tests), which go through the same code without the driver.
int RunWindowed(const std::string& program, const std::string& data, const std::string& user,
                const std::vector<std::string>& arguments)
{
    const char* sanitizer = std::getenv("LSAN_OPTIONS");
    const std::string leakOptions = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
    const ShellTest::ProgramRun run{
        data,
        user,
        arguments,
        {{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}, {"LSAN_OPTIONS", leakOptions}}};
    int status = ShellTest::RunProgram(program, run);
    for (int attempt = 1; attempt < 4 && status == 1; ++attempt)
        status = ShellTest::RunProgram(program, run);
    return status;
}

TEST(ProgramWindowGL, OpensAnOpenGLWindowAndSavesTheFrameAsked)
{
    const char* display = std::getenv("DISPLAY");
    if (!display)
    {
        if (TestSupport::IsScreenPromised())
            FAIL() << "no X server, but VORN_REQUIRE_SCREEN=1 promised a screen";
        GTEST_SKIP() << "the OpenGL window needs an X server (Xvfb)";
    }
    const std::string program = ShellTest::GameProgram();
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    TestSupport::ScratchFolder data;
    TestSupport::ScratchFolder user;
    ShellTest::WriteStartUpTree(data);
    data.WriteFile("appconfig.ini", "[3d]\nWidth = 1024\nHeight = 768\nFullScreen = false\n");
    // The frame of the picture: the last of the run, or the one named when the run reaches it.
    const struct
    {
        const char* file;
        std::vector<std::string> frame;
        bool taken;
    } shots[] = {{"last.png", {}, true},
                 {"second.png", {"--screenshot-frame", "2"}, true},
                 {"never.png", {"--screenshot-frame", "5"}, false}};
    for (const auto& entry : shots)
    {
        SCOPED_TRACE(entry.file);
        const std::string picture = user.Path() + "/" + entry.file;
        std::vector<std::string> arguments{"--frames", "3", "--frame-time", "20", "--screenshot", picture};
        arguments.insert(arguments.end(), entry.frame.begin(), entry.frame.end());
        EXPECT_EQ(RunWindowed(program, data.Path(), user.Path(), arguments), 0);
        const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
        EXPECT_NE(log.find(std::string("Display : an OpenGL window on the screen '") + display + "'"),
                  std::string::npos)
            << log;

        const ShellTest::PngPicture shot = ShellTest::ReadPng(picture);
        ASSERT_EQ(!shot.Pixels.empty(), entry.taken);
        if (entry.taken)
        {
            EXPECT_EQ(shot.Width, 1024u);
            EXPECT_EQ(shot.Height, 768u);
        }
    }
}

struct DemoPicture
{
    const char* file;
    std::vector<std::string> arguments;
    // Played as "@/run.rec" when not empty.
    std::string recording;
};

// The planet the first player's click opens, and the first level in play: textured, lit models fill the
// middle of the frame (the planet; the level's ground, pieces and creatures across it), so the picture
// holds many colours and a good part of its middle rows is not the clear colour.
TEST(ProgramWindowGL, ThePlanetAndALevelOfTheDemoDataAreDrawn)
{
    if (!std::getenv("DISPLAY"))
    {
        if (TestSupport::IsScreenPromised())
            FAIL() << "no X server, but VORN_REQUIRE_SCREEN=1 promised a screen";
        GTEST_SKIP() << "the OpenGL window needs an X server (Xvfb)";
    }
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    const char* kept = std::getenv("VORN_SCREENSHOT_DIR");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    ASSERT_NE(kept, nullptr) << "the test command names the folder that keeps the pictures";
    std::filesystem::create_directories(kept);
    const DemoPicture pictures[] = {
        {"planet.png",
         {"--frames", "90", "--frame-time", "20", "--play-input", "@/run.rec"},
         ShellTest::InputScript().Click(ShellTest::FirstPlayerX, ShellTest::FirstPlayerY, 10).Recording(90)},
        {"level.png", {"--level", "1", "--frames", "90", "--frame-time", "20"}, ""},
    };
    for (const DemoPicture& entry : pictures)
    {
        SCOPED_TRACE(entry.file);
        TestSupport::ScratchFolder user;
        if (!entry.recording.empty())
            user.WriteFile("Glimmerdale/run.rec", entry.recording);
        const std::string picture = std::string(kept) + "/" + entry.file;
        std::vector<std::string> arguments = entry.arguments;
        arguments.insert(arguments.end(), {"--screenshot", picture});
        EXPECT_EQ(RunWindowed(program, demo, user.Path(), arguments), 0);

        const ShellTest::PngPicture shot = ShellTest::ReadPng(picture);
        ASSERT_FALSE(shot.Pixels.empty()) << "the last frame's screenshot";
        EXPECT_GT(shot.DistinctColours(), 200u);
        const std::uint32_t clear = shot.At(2, shot.Height / 2);
        const unsigned top = shot.Height / 2;
        const unsigned bottom = shot.Height / 2 + shot.Height / 10;
        EXPECT_GT(shot.CountUnlike(top, bottom, clear), std::size_t(shot.Width) * (bottom - top) / 10);
    }
}

} // namespace
