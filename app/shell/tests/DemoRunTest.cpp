// The game program on its bundled demo data, headless, as a player or a script starts it: it ends by
// itself (after its frames, or when the start-up script's step count asks it to close), goes where its
// input or its command line sends it, and logs no error of the program or of the level design.
#include "TestSupport/ScratchFolder.h"
#include "Vorn/ProfileSaveData.h"
#include "support/DemoInput.h"
#include "support/ProfileRig.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The log's lines that report an error, of the program or of a level's design.
std::string ErrorLines(const std::string& log)
{
    std::istringstream lines(log);
    std::string line;
    std::string errors;
    while (std::getline(lines, line))
    {
        if (line.rfind("ERROR>", 0) == 0 || line.rfind("LEVEL DESIGN ERROR>", 0) == 0)
            errors += line + "\n";
    }
    return errors;
}

struct DemoRun
{
    const char* name;
    std::vector<std::string> arguments;
    // Played as "@/run.rec" when not empty.
    std::string recording;
    // Lines the run's log must hold.
    std::vector<const char*> logged;
    // A file the run leaves in the user folder (empty: none is asked for).
    const char* written;
};

TEST(DemoRun, TheDemoDataStartsGoesWhereItIsSentAndEndsWithoutAnError)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    const DemoRun runs[] = {
        {"the players' screen for a fixed number of frames",
         {"--frames", "60", "--frame-time", "20"},
         "",
         {"running headless on the recording device", "LOADING> Loading XML data/uimenu/Profiles.layout"},
         ""},
        {"closed by the start-up script's step count", {"--quit-after", "40"}, "", {"Profiles.layout"}, ""},
        {"a click on the first player opens the planet",
         {"--frames", "80", "--play-input", "@/run.rec"},
         ShellTest::PointerScript().Click(ShellTest::FirstPlayerX, ShellTest::FirstPlayerY, 10).Recording(80),
         {"Lua memory usage for state \"Profiles\"", "LOADING> Loading XML data/uimenu/Planet.layout"},
         "Glimmerdale/Profiles/%24default%24/profile0.sav"},
        {"the command line's level is played with the first player",
         {"--level", "1", "--quit-after", "120"},
         "",
         {"### Loading level: DATA/levels/mountains/level1.blv ###",
          "LOADING> Loading XML data/uimenu/GameUI.layout"},
         "Glimmerdale/Profiles/%24default%24/profile0.sav"},
    };
    for (const DemoRun& run : runs)
    {
        SCOPED_TRACE(run.name);
        TestSupport::ScratchFolder user;
        if (!run.recording.empty())
            user.WriteFile("Glimmerdale/run.rec", run.recording);
        const ShellTest::ProgramRun headless{
            demo, user.Path(), run.arguments, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}};
        EXPECT_EQ(ShellTest::RunProgram(program, headless), 0);
        const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
        for (const char* line : run.logged)
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_EQ(ErrorLines(log), "");
        if (*run.written)
        {
            EXPECT_FALSE(user.ReadFile(run.written).empty()) << run.written;
        }
    }
}

// The first level played to its end from the command line, by a recorded player: bridging the gap wins it,
// which keeps its score and opens the second level in the player's profile on disk; leaving the gap open
// loses the creatures on the killing ground, and the profile keeps no score and opens nothing.
struct LevelOutcome
{
    const char* name;
    bool bridged;
    // Lines the run's log must hold, and lines it must not.
    std::vector<const char*> logged;
    std::vector<const char*> absent;
};

void PrintTo(const LevelOutcome& outcome, std::ostream* out)
{
    *out << outcome.name;
}

class DemoLevelRun : public testing::TestWithParam<LevelOutcome>
{
};

// Long enough for the creatures to walk the level and for its end to play out.
constexpr int LevelFrames = 1800;

TEST_P(DemoLevelRun, TheRecordedPlayerDecidesTheOutcomeAndTheProfileKeepsIt)
{
    const LevelOutcome& outcome = GetParam();
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    TestSupport::ScratchFolder user;
    user.WriteFile("Glimmerdale/run.rec", ShellTest::FirstLevelRecording(outcome.bridged, LevelFrames));
    const ShellTest::ProgramRun headless{demo,
                                         user.Path(),
                                         {"--level", "1", "--frames", std::to_string(LevelFrames),
                                          "--frame-time", "20", "--play-input", "@/run.rec"},
                                         {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}};
    ASSERT_EQ(ShellTest::RunProgram(program, headless), 0);
    const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
    EXPECT_EQ(ErrorLines(log), "");
    for (const char* line : outcome.logged)
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    for (const char* line : outcome.absent)
        EXPECT_EQ(log.find(line), std::string::npos) << line;

    ShellTest::ProfileRig saved(user.Path() + "/Glimmerdale");
    ASSERT_EQ(saved.Profiles().Initialize(), Save::EC_OK);
    const Vorn::ProfileSaveData& profile = saved.Record(0);
    const int planet = Vorn::ProfileSaveData::GetPlanetIndex("mountains");
    EXPECT_TRUE(profile.IsLevelUnlocked(planet, 0)) << "a new player's first level is open";
    EXPECT_EQ(profile.IsLevelUnlocked(planet, 1), outcome.bridged);
    EXPECT_FALSE(profile.IsLevelUnlocked(planet, 2));
    if (outcome.bridged)
        EXPECT_GE(profile.GetLevelScore(planet, 0), 200) << "100 for each of the two creatures saved";
    else
        EXPECT_EQ(profile.GetLevelScore(planet, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    FirstLevel, DemoLevelRun,
    testing::Values(
        LevelOutcome{"Won", true, {"MiniLevelCheckPoint disabled", "DEBUG> Success!"}, {"Game over!"}},
        LevelOutcome{"Lost", false, {"MiniLevelCheckPoint disabled", "DEBUG> Game over!"}, {"Success!"}}),
    [](const testing::TestParamInfo<LevelOutcome>& info) { return std::string(info.param.name); });

} // namespace
