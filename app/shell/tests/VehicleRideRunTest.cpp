// The vehicle demo level played headless by a recorded player, started from the command line by its place
// in the demo data's list: Go lets the creatures walk into the car by the checkpoint, the player holds the
// car and drives it over the pit of killing ground, and letting go of it at speed over the pit throws the
// passengers out.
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

constexpr const char* VehicleLevel = "vehicle_ride";
constexpr int RunFrames = 1400;
// Let go while the car is above the middle of the pit, well above the speed that throws passengers out.
constexpr int LetGoOverThePit = 430;

TEST(VehicleRideRun, LettingGoOfTheCarAtSpeedOverThePitThrowsItsPassengersOut)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    const std::vector<std::string> levels = ShellTest::DemoLevelFiles(demo);
    const auto listed = std::find_if(levels.begin(), levels.end(),
                                     [](const std::string& file)
                                     {
                                         return file.size() > std::string(VehicleLevel).size() &&
                                                file.compare(file.size() - std::string(VehicleLevel).size(),
                                                             std::string::npos, VehicleLevel) == 0;
                                     });
    ASSERT_NE(listed, levels.end()) << "the demo data lists the vehicle level";
    const std::string number = std::to_string(listed - levels.begin() + 1);

    TestSupport::ScratchFolder user;
    ShellTest::InputScript input;
    ShellTest::DriveVehicleLevel(input, 0, LetGoOverThePit);
    user.WriteFile("Glimmerdale/run.rec", input.Recording(RunFrames));
    const ShellTest::ProgramRun headless{demo,
                                         user.Path(),
                                         {"--level", number, "--frames", std::to_string(RunFrames),
                                          "--frame-time", "20", "--play-input", "@/run.rec"},
                                         {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}};
    ASSERT_EQ(ShellTest::RunProgram(program, headless), 0);
    const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
    EXPECT_EQ(TestSupport::ErrorLines(log), "");
    // The car is held ("Push") and let go ("Release"); the game ends lost, with nobody saved.
    for (const char* line : {"### Loading level: DATA/levels/", "MiniLevelCheckPoint disabled", "Push\n",
                             "Release\n", "DEBUG> Game over!"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_NE(log.find(*listed + ".blv"), std::string::npos);
    EXPECT_EQ(log.find("Success!"), std::string::npos);
}

} // namespace
