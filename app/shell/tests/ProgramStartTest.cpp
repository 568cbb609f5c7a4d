// The game program itself over the start-up tree, headless: it starts, runs a few frames and shuts down
// cleanly, and again on the user folder the first run left.
#include "TestSupport/ScratchFolder.h"
#include "support/ProgramRun.h"
#include "support/StartUpTree.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(ProgramStart, StartsOverTheTreeAndAgainOnTheUserFolderItLeft)
{
    const std::string program = ShellTest::GameProgram();
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    TestSupport::ScratchFolder data;
    TestSupport::ScratchFolder user;
    ShellTest::WriteStartUpTree(data);

    for (const char* run : {"first", "second"})
    {
        const ShellTest::ProgramRun headless{data.Path(),
                                             user.Path(),
                                             {"--frames", "5", "--frame-time", "20"},
                                             {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}};
        EXPECT_EQ(ShellTest::RunProgram(program, headless), 0) << run;
        const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
        EXPECT_NE(log.find("Default fixed time step : 20.00\n"), std::string::npos) << run << "\n" << log;
        EXPECT_NE(log.find("LOADING> Font 'commonText'"), std::string::npos) << run << "\n" << log;
        EXPECT_NE(log.find("running headless on the recording device"), std::string::npos) << run << "\n"
                                                                                           << log;
    }
}

// Without a video driver the window cannot open: the program says so, ends with status 1 and leaves
// nothing behind (the sanitizer build checks the leaks).
TEST(ProgramStart, WithoutVideoItEndsWithStatusOne)
{
    const std::string program = ShellTest::GameProgram();
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    TestSupport::ScratchFolder data;
    TestSupport::ScratchFolder user;
    ShellTest::WriteStartUpTree(data);
    const ShellTest::ProgramRun noVideo{data.Path(),
                                        user.Path(),
                                        {"--frames", "5"},
                                        {{"SDL_VIDEODRIVER", "none-such"}, {"SDL_AUDIODRIVER", "dummy"}}};
    EXPECT_EQ(ShellTest::RunProgram(program, noVideo), 1);
    EXPECT_NE(user.ReadFile("Glimmerdale/LOG/Log.txt").find("ERROR> Can't start SDL video"),
              std::string::npos);
}

} // namespace
