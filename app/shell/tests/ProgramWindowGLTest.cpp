// The game program with a screen: it opens its window through the OpenGL back-end, draws its frames and
// saves the last one. It needs an X server (Xvfb in CI): without one it is skipped, unless the test
// command promised a screen (VORN_REQUIRE_SCREEN=1), when it fails.
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/Screen.h"
#include "support/PngPicture.h"
#include "support/ProgramRun.h"
#include "support/StartUpTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

TEST(ProgramWindowGL, OpensAnOpenGLWindowAndSavesItsLastFrame)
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
    const std::string picture = user.Path() + "/window.png";

    const ShellTest::ProgramRun windowed{data.Path(),
                                         user.Path(),
                                         {"--frames", "3", "--frame-time", "20", "--screenshot", picture},
                                         {{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}},
                                         {}};
    EXPECT_EQ(ShellTest::RunProgram(program, windowed), 0);
    const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
    EXPECT_NE(log.find(std::string("Display : an OpenGL window on the screen '") + display + "'"),
              std::string::npos)
        << log;

    const ShellTest::PngPicture shot = ShellTest::ReadPng(picture);
    ASSERT_FALSE(shot.Pixels.empty()) << "the last frame's screenshot";
    EXPECT_EQ(shot.Width, 1024u);
    EXPECT_EQ(shot.Height, 768u);
}

} // namespace
