// The rope bridge demo level played headless, started from the command line by its place in the demo data's
// list: Go lets the creatures out, they walk over the rope bridge that spans the spiked gap, and the bridge
// carries them to the goal on the far side.
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "support/DemoInput.h"
#include "support/DemoLevelList.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Only the end of the level's entry in the list. The entry itself is longer, and the whole of it
// is used again when the log is checked.
constexpr const char* RopeBridgeLevel = "rope_bridge";
// Serves both as the length of the recording and as the program's frame limit, so the two cannot
// drift apart. With a frame time of 20 this makes 1900 * 20 = 38000 of level time, in which the
// success line has to appear.
constexpr int RopeBridgeFrames = 1900;

TEST(RopeBridgeRun, TheCreaturesCrossTheRopeBridgeToTheGoal)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    // Must come before the list is read, as `demo` is null when the variable is not set.
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    const std::vector<std::string> levels = ShellTest::DemoLevelFiles(demo);
    const std::string name = RopeBridgeLevel;
    const auto listed = std::find_if(levels.begin(), levels.end(),
                                     [&name](const std::string& file)
                                     {
                                         // The size test has to come first: for a shorter entry
                                         // the unsigned subtraction would wrap, and compare would
                                         // throw for a start beyond the end.
                                         return file.size() > name.size() &&
                                                file.compare(file.size() - name.size(), std::string::npos,
                                                             name) == 0;
                                     });
    ASSERT_NE(listed, levels.end()) << "the demo data lists the rope bridge level";
    // The command line counts levels from 1, so the entry at index 0 is level "1".
    const std::string number = std::to_string(listed - levels.begin() + 1);

    TestSupport::ScratchFolder user;
    ShellTest::InputScript input;
    ShellTest::PlayFirstLevel(input, 0, false);
    user.WriteFile("Glimmerdale/run.rec", input.Recording(RopeBridgeFrames));
    const ShellTest::ProgramRun headless{demo,
                                         user.Path(),
                                         {"--level", number, "--frames", std::to_string(RopeBridgeFrames),
                                          "--frame-time", "20", "--play-input", "@/run.rec"},
                                         {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}};
    // The run has ended by now, so the log read next is complete.
    ASSERT_EQ(ShellTest::RunProgram(program, headless), 0);
    const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
    EXPECT_EQ(TestSupport::ErrorLines(log), "");
    for (const char* line : {"### Loading level: DATA/levels/", "MiniLevelCheckPoint disabled", "DEBUG> Success!"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // Shows that the number picked the intended level and not a neighbour in the list.
    EXPECT_NE(log.find(*listed + ".blv"), std::string::npos);
    // Success alone is not enough: no piece may be killed on the way.
    for (const char* line : {"Game over!", "Killing piece"})
        EXPECT_EQ(log.find(line), std::string::npos) << line << "\n" << log;
}

} // namespace
