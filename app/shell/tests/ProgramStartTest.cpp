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
                                             {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}},
                                             {}};
        EXPECT_EQ(ShellTest::RunProgram(program, headless), 0) << run;
        const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
        EXPECT_NE(log.find("Default fixed time step : 20.00\n"), std::string::npos) << run << "\n" << log;
        EXPECT_NE(log.find("LOADING> Font 'commonText'"), std::string::npos) << run << "\n" << log;
        EXPECT_NE(log.find("running headless on the recording device"), std::string::npos) << run << "\n"
                                                                                           << log;
    }
}

} // namespace
