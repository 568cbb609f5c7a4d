// The game program itself over the start-up tree, headless: it starts, runs a few frames and shuts down
// cleanly, and again on the user folder the first run left.
#include "TestSupport/ScratchFolder.h"
#include "support/StartUpTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// The program's exit status, or -1 when it did not end by itself.
int RunProgram(const std::string& program, const std::string& workingFolder, const std::string& userFolder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        if (chdir(workingFolder.c_str()) != 0)
            _exit(126);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VORN_NO_INSTANCE_LOCK", "1", 1);
        setenv("APPDATA", userFolder.c_str(), 1);
        execl(program.c_str(), program.c_str(), "--frames", "5", "--frame-time", "20",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(ProgramStart, StartsOverTheTreeAndAgainOnTheUserFolderItLeft)
{
    const char* program = std::getenv("VORN_GAME_PROGRAM");
    ASSERT_NE(program, nullptr) << "the test command names the game program";
    TestSupport::ScratchFolder data;
    TestSupport::ScratchFolder user;
    ShellTest::WriteStartUpTree(data);

    for (const char* run : {"first", "second"})
    {
        EXPECT_EQ(RunProgram(program, data.Path(), user.Path()), 0) << run;
        const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
        EXPECT_NE(log.find("Default fixed time step : 20.00\n"), std::string::npos) << run << "\n" << log;
        EXPECT_NE(log.find("LOADING> Font 'commonText'"), std::string::npos) << run << "\n" << log;
    }
}

} // namespace
