// The game program on its bundled demo data, headless, as a player or a script starts it: it ends by
// itself (after its frames, or when the start-up script's step count asks it to close), goes where its
// input or its command line sends it, and logs no error of the program or of the level design.
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/ProfileSaveData.h"
#include "support/DemoInput.h"
#include "support/DemoLevelList.h"
#include "support/ProfileRig.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace
{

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

// Plays the input headless on the demo data for that many frames, the level named (or numbered) on the
// command line, with the user folder's files; false when the program failed.
bool PlayLevelHeadless(const TestSupport::ScratchFolder& user, const std::string& level,
                       const ShellTest::InputScript& input, int frames)
{
    user.WriteFile("Glimmerdale/run.rec", input.Recording(frames));
    const ShellTest::ProgramRun headless{std::getenv("VORN_DEMO_DATA"),
                                         user.Path(),
                                         {"--level", level, "--frames", std::to_string(frames),
                                          "--frame-time", "20", "--play-input", "@/run.rec"},
                                         {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}};
    return ShellTest::RunProgram(ShellTest::GameProgram(), headless) == 0;
}

// Long enough for the creatures to walk the level and for its end to play out.
constexpr int LevelFrames = 1900;

// Plays the level headless for LevelFrames frames and gives its log, checked for the level's loading and
// for no error line; empty, with a failure, when the program or the test command's setting is missing.
std::string PlayedLog(const TestSupport::ScratchFolder& user, const std::string& level,
                      const ShellTest::InputScript& input)
{
    if (ShellTest::GameProgram().empty() || !std::getenv("VORN_DEMO_DATA"))
    {
        ADD_FAILURE() << "the test command names the game program and the demo data's folder";
        return {};
    }
    if (!PlayLevelHeadless(user, level, input, LevelFrames))
    {
        ADD_FAILURE() << "the program failed on " << level;
        return {};
    }
    const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
    EXPECT_EQ(TestSupport::ErrorLines(log), "");
    EXPECT_NE(log.find("/" + level + ".blv ###"), std::string::npos) << level << " loaded";
    return log;
}

// How many times `part` occurs in `text`, not overlapping.
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(DemoRun, TheDemoDataStartsGoesWhereItIsSentAndEndsWithoutAnError)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    const std::vector<std::string> levels = ShellTest::DemoLevelFiles(demo);
    ASSERT_FALSE(levels.empty()) << "the demo data lists its levels";
    const std::string firstLevelLoaded = "### Loading level: DATA/levels/" + levels.front() + ".blv ###";
    const std::string scripted = "mountains/scripted_cameras";
    const auto scriptedAt = std::find(levels.begin(), levels.end(), scripted);
    ASSERT_NE(scriptedAt, levels.end()) << "the demo data lists the scripted level";
    const std::string scriptedNumber = std::to_string(scriptedAt - levels.begin() + 1);
    const std::string scriptedLoaded = "### Loading level: DATA/levels/" + scripted + ".blv ###";
    const DemoRun runs[] = {
        {"the players' screen for a fixed number of frames",
         {"--frames", "60", "--frame-time", "20"},
         "",
         {"running headless on the recording device", "LOADING> Loading XML data/uimenu/Profiles.layout"},
         ""},
        {"closed by the start-up script's step count", {"--quit-after", "40"}, "", {"Profiles.layout"}, ""},
        {"a click on the first player opens the planet",
         {"--frames", "80", "--play-input", "@/run.rec"},
         ShellTest::InputScript().Click(ShellTest::FirstPlayerX, ShellTest::FirstPlayerY, 10).Recording(80),
         {"Lua memory usage for state \"Profiles\"", "LOADING> Loading XML data/uimenu/Planet.layout"},
         "Glimmerdale/Profiles/%24default%24/profile0.sav"},
        {"the command line's level is played with the first player",
         {"--level", "1", "--quit-after", "120"},
         "",
         {firstLevelLoaded.c_str(), "LOADING> Loading XML data/uimenu/GameUI.layout"},
         "Glimmerdale/Profiles/%24default%24/profile0.sav"},
        {"the scripted level, by its place in the list",
         {"--level", scriptedNumber, "--quit-after", "120"},
         "",
         {scriptedLoaded.c_str()},
         ""},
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
        EXPECT_EQ(TestSupport::ErrorLines(log), "");
        if (*run.written)
        {
            EXPECT_FALSE(user.ReadFile(run.written).empty()) << run.written;
        }
    }
}

// The first level played to its end by a recorded player. The winner starts the game on its package as
// it is shipped (the package and the file-system configuration beside it), picks the first player and
// plays the planet's first level; bridging the gap wins it, which keeps its score and opens the second
// level in the player's profile on disk. The loser starts the level from the command line in the game
// tree and leaves the gap open: the creatures die on the killing ground, and the profile keeps no score
// and opens nothing.
struct LevelOutcome
{
    const char* name;
    bool bridged;
    bool onThePackage;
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

// The frame the players' screen takes the first player in, and the one that plays the chosen level.
constexpr int PlayerChosenAt = 10;
constexpr int LevelPlayedAt = 80;

TEST_P(DemoLevelRun, TheRecordedPlayerDecidesTheOutcomeAndTheProfileKeepsIt)
{
    const LevelOutcome& outcome = GetParam();
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    const char* package = std::getenv("VORN_GAME_PACKAGE");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    ASSERT_NE(package, nullptr) << "the test command names the game package";

    TestSupport::ScratchFolder user;
    TestSupport::ScratchFolder shipped;
    ShellTest::InputScript input;
    std::vector<std::string> arguments = {
        "--frames", std::to_string(LevelFrames), "--frame-time", "20", "--play-input", "@/run.rec"};
    std::string workingFolder = demo;
    if (outcome.onThePackage)
    {
        // The package alone, as shipped: the mount configuration is read from inside it.
        std::filesystem::copy_file(package, shipped.Path() + "/game.pak");
        workingFolder = shipped.Path();
        input.Click(ShellTest::FirstPlayerX, ShellTest::FirstPlayerY, PlayerChosenAt)
            .Key(ShellTest::ReturnKey, LevelPlayedAt);
        ShellTest::PlayFirstLevel(input, LevelPlayedAt, outcome.bridged);
    }
    else
    {
        arguments.insert(arguments.end(), {"--level", "1"});
        ShellTest::PlayFirstLevel(input, 0, outcome.bridged);
    }
    user.WriteFile("Glimmerdale/run.rec", input.Recording(LevelFrames));
    const ShellTest::ProgramRun headless{
        workingFolder, user.Path(), arguments, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}};
    ASSERT_EQ(ShellTest::RunProgram(program, headless), 0);
    const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
    EXPECT_EQ(TestSupport::ErrorLines(log), "");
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
    {
        EXPECT_GE(profile.GetLevelScore(planet, 0), 200) << "100 for each of the two creatures saved";
    }
    else
    {
        EXPECT_EQ(profile.GetLevelScore(planet, 0), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(FirstLevel, DemoLevelRun,
                         testing::Values(LevelOutcome{"WonOnThePackage",
                                                      true,
                                                      true,
                                                      {"LOADING> Loading XML data/uimenu/Planet.layout",
                                                       "MiniLevelCheckPoint disabled", "DEBUG> Success!"},
                                                      {"Game over!"}},
                                         LevelOutcome{"LostFromTheCommandLine",
                                                      false,
                                                      false,
                                                      {"MiniLevelCheckPoint disabled", "DEBUG> Game over!"},
                                                      {"Success!"}}),
                         [](const testing::TestParamInfo<LevelOutcome>& info)
                         { return std::string(info.param.name); });

// The demo level with a scripted start, from the command line by its place in the list: Go takes the
// player's control away while the creatures stop, wait, jump and walk on; control comes back, and the plank
// dragged then bridges the gap. Page Down pressed while control is away skips the sequence (it does not
// pause the level), and the level is still won.
TEST(DemoScriptedRun, TheScriptedStartGivesControlBackAndTheDragThenWinsSkippedOrNot)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    const std::vector<std::string> levels = ShellTest::DemoLevelFiles(demo);
    const auto listed =
        std::find_if(levels.begin(), levels.end(),
                     [](const std::string& file)
                     { return file.size() > 15 && file.rfind("/scripted_intro") == file.size() - 15; });
    ASSERT_NE(listed, levels.end()) << "the scripted level is listed";
    const std::string number = std::to_string(listed - levels.begin() + 1);
    // The sequence takes over 3 s; the drag waits for control to come back.
    constexpr int GoAt = 60;
    constexpr int SkipAt = 120;
    constexpr int DragAt = 420;
    constexpr int Frames = 2400;
    for (bool skipped : {false, true})
    {
        SCOPED_TRACE(skipped ? "skipped with Page Down" : "watched");
        ShellTest::InputScript input;
        input.Click(ShellTest::GoX, ShellTest::GoY, GoAt);
        if (skipped)
            input.Key(ShellTest::PageDownKey, SkipAt);
        input.Drag(ShellTest::PlankX, ShellTest::PlankY, ShellTest::BridgeX, ShellTest::BridgeY, DragAt, 60,
                   25);
        TestSupport::ScratchFolder user;
        ASSERT_TRUE(PlayLevelHeadless(user, number, input, Frames));
        const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
        EXPECT_EQ(TestSupport::ErrorLines(log), "");
        const std::size_t removed = log.find("DEBUG> player control removed");
        const std::size_t restored = log.find("DEBUG> player control restored", removed);
        ASSERT_NE(removed, std::string::npos) << log;
        EXPECT_NE(restored, std::string::npos) << "control comes back after the sequence";
        EXPECT_NE(log.find("DEBUG> Success!"), std::string::npos) << log;
        EXPECT_EQ(log.find("Game over!"), std::string::npos);
    }
}

// The demo level of collectibles, started from the command line by its name: Go sends the creatures
// down through its coins to the goal; the page's script records the coins it is told of in the player's
// profile, which the win saves.
TEST(DemoCoinsRun, TheCreaturesCollectTheCoinsOnTheirWayToTheGoalAndTheProfileKeepsThem)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    TestSupport::ScratchFolder user;
    ShellTest::InputScript input;
    input.Click(ShellTest::GoX, ShellTest::GoY, 60);
    ASSERT_TRUE(PlayLevelHeadless(user, "coins_and_doors", input, LevelFrames));
    const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
    EXPECT_EQ(TestSupport::ErrorLines(log), "");
    for (const char* line :
         {"### Loading level: DATA/levels/mountains/coins_and_doors.blv ###",
          "Register Coin 4101 in position 0, value = 1", "Register Coin 4102 in position 1, value = 1",
          "Pickable collected (1)", "DEBUG> Success!"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    ShellTest::ProfileRig saved(user.Path() + "/Glimmerdale");
    ASSERT_EQ(saved.Profiles().Initialize(), Save::EC_OK);
    EXPECT_EQ(saved.Record(0).CountCoins(0, true), 2) << "both collected coins are in the profile";
}

// The demo level that talks, from the command line by its name: a second after Go the first creature's
// bubble opens and the level waits; a click on it within the first half second goes to the level, a later
// one closes it. The creatures walk on, the plank bridges the gap, and two seconds after the bubble the
// speaker in the corner talks by itself for four seconds; the level is won.
TEST(DemoTalkRun, TheCreaturesBubbleWaitsForAClickAndTheSpeakerTalksOnTheWayToTheWin)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    // Where the bubble opens over the first creature, out of its pen.
    constexpr int BubbleX = 260;
    constexpr int BubbleY = 357;
    constexpr int GoAt = 60;
    constexpr int TooEarlyAt = GoAt + 55;
    constexpr int ClosedAt = GoAt + 95;
    constexpr int Frames = 2200;
    ShellTest::InputScript input;
    input.Click(ShellTest::GoX, ShellTest::GoY, GoAt)
        .Click(BubbleX, BubbleY, TooEarlyAt)
        .Click(BubbleX, BubbleY, ClosedAt)
        .Drag(ShellTest::PlankX, ShellTest::PlankY, ShellTest::BridgeX, ShellTest::BridgeY, ClosedAt + 5, 60,
              25);
    TestSupport::ScratchFolder user;
    ASSERT_TRUE(PlayLevelHeadless(user, "talking_creatures", input, Frames));
    const std::string log = user.ReadFile("Glimmerdale/LOG/Log.txt");
    EXPECT_EQ(TestSupport::ErrorLines(log), "");
    for (const char* line :
         {"/talking_creatures.blv ###", "Loading SATalk global model: \"SATalkVorn\"", "DEBUG> Success!"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    for (const char* line : {"No talk bubble, tutorials disabled", "WARNING> No template", "Game over!"})
        EXPECT_EQ(log.find(line), std::string::npos) << line;
}

// The demo level of the trigger channels, started from the command line by its name: Go sends the
// creatures towards the goal behind a red door, which the click on the red button opens; without the click
// the door stays shut and the level is not won.
TEST(DemoButtonDoorRun, TheClickedButtonOpensTheDoorTheCreaturesPassToTheGoal)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    for (bool clicked : {true, false})
    {
        SCOPED_TRACE(clicked ? "the button clicked" : "no click");
        TestSupport::ScratchFolder user;
        ShellTest::InputScript input;
        input.Click(ShellTest::GoX, ShellTest::GoY, 60);
        if (clicked)
            input.Click(ShellTest::ButtonX, ShellTest::ButtonY, 200);
        const std::string log = PlayedLog(user, "button_door", input);
        EXPECT_NE(log.find("MiniLevelCheckPoint disabled"), std::string::npos) << log;
        EXPECT_EQ(log.find("DEBUG> Success!") != std::string::npos, clicked) << log;
        EXPECT_EQ(log.find("Game over!"), std::string::npos);
    }
}

// The demo level of the spawner, started by its name: two creatures leave the checkpoint at Go, and the
// click on the red button makes the red spawner over the path release three more, so that all five to
// save reach the goal; without the click nothing is released and the level is not won.
TEST(DemoButtonSpawnerRun, TheClickedButtonMakesTheSpawnerReleaseTheCreaturesTheLevelNeeds)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    for (bool clicked : {true, false})
    {
        SCOPED_TRACE(clicked ? "the button clicked" : "no click");
        TestSupport::ScratchFolder user;
        ShellTest::InputScript input;
        input.Click(ShellTest::GoX, ShellTest::GoY, 60);
        if (clicked)
            input.Click(ShellTest::PostButtonX, ShellTest::PostButtonY, 200);
        const std::string log = PlayedLog(user, "button_spawner", input);
        EXPECT_EQ(CountOf(log, "DEBUG> A character has been saved for current minilevel"), clicked ? 5 : 2)
            << log;
        EXPECT_EQ(log.find("DEBUG> Success!") != std::string::npos, clicked) << log;
    }
}

// The demo level of the crusher and the flame thrower, started from the command line by its name: Go sends
// the creatures towards two trenches, a crusher on the first one's floor and a flame thrower along the
// second one's. The two shield planks carried over the trenches take them across to the goal; without
// them the creatures fall in and die there.
TEST(DemoKillersRun, ShieldPlanksLaidOverTheTrenchesCarryTheCreaturesPastTheCrusherAndTheFlame)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    constexpr int Lift = 25;
    for (bool laid : {true, false})
    {
        SCOPED_TRACE(laid ? "both planks laid" : "none laid");
        TestSupport::ScratchFolder user;
        ShellTest::InputScript input;
        input.Click(ShellTest::GoX, ShellTest::GoY, 60);
        if (laid)
        {
            const int next = input.Carry(ShellTest::BetweenTrenchesPlankX, ShellTest::ShieldPlankY,
                                         ShellTest::CrusherTrenchX, ShellTest::OverTrenchY, Lift, 80);
            input.Carry(ShellTest::GoalPlankX, ShellTest::ShieldPlankY, ShellTest::FlameTrenchX,
                        ShellTest::OverTrenchY, Lift, next + 5);
        }
        const std::string log = PlayedLog(user, "crushers_and_flames", input);
        EXPECT_EQ(log.find("DEBUG> Success!") != std::string::npos, laid) << log;
        EXPECT_EQ(log.find("DEBUG> Game over!") != std::string::npos, !laid) << log;
    }
}

// The demo level of the bouncer and the canon, started from the command line by its name: Go sends the
// creatures off a ledge onto a round bouncer, which throws them into an aimed canon. Held and tilted two
// steps up from the moment it is taken, the canon shoots them over the pit to the goal; left alone, it
// fires them low into the pit and the level is lost.
TEST(DemoBouncerCanonRun, TheHeldAndTiltedCanonShootsTheCreaturesToTheGoal)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    for (bool held : {true, false})
    {
        SCOPED_TRACE(held ? "held and tilted" : "left alone");
        TestSupport::ScratchFolder user;
        ShellTest::InputScript input;
        input.Click(ShellTest::GoX, ShellTest::GoY, 60);
        if (held)
            input.Drag(ShellTest::CanonX, ShellTest::CanonY, ShellTest::CanonTiltUpX, ShellTest::CanonY, 100,
                       20, 1030);
        const std::string log = PlayedLog(user, "bouncer_canon", input);
        EXPECT_EQ(log.find("DEBUG> Success!") != std::string::npos, held) << log;
        EXPECT_EQ(log.find("Game over!") != std::string::npos, !held) << log;
        EXPECT_EQ(log.find("WARNING> No template"), std::string::npos);
    }
}

// The teleporter's demo level, started from the command line by its name: the plank laid over the gap as
// on the first level takes the creatures to the red teleporter before the wall, which swallows them and
// throws them out of its exit past the wall, by the goal; without the plank they fall into the gap and
// nobody is saved.
TEST(DemoTeleporterRun, TheBridgedCreaturesAreSwallowedAndThrownOutPastTheWallByTheGoal)
{
    const std::string program = ShellTest::GameProgram();
    const char* demo = std::getenv("VORN_DEMO_DATA");
    ASSERT_FALSE(program.empty()) << "the test command names the game program";
    ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
    for (bool bridged : {true, false})
    {
        SCOPED_TRACE(bridged ? "the plank laid" : "no input after Go");
        TestSupport::ScratchFolder user;
        ShellTest::InputScript input;
        ShellTest::PlayFirstLevel(input, 0, bridged);
        const std::string log = PlayedLog(user, "sling_and_swallower", input);
        EXPECT_EQ(log.find("DEBUG> Success!") != std::string::npos, bridged) << log;
        EXPECT_EQ(log.find("WARNING> No template"), std::string::npos);
    }
}

// The demo level of the bomb and the fan, started from the command line by its name: three seconds after
// Go the bomb clears the crate wall off the creatures' way; beyond it the click on the Wind fan in the pit
// blows them across to the goal. Without the click they fall onto the killing ground and the level is lost.
TEST(DemoBombAndFanRun, TheClickedFanBlowsTheCreaturesOverThePitToTheGoal)
{
    for (bool clicked : {true, false})
    {
        SCOPED_TRACE(clicked ? "the fan clicked" : "no click");
        TestSupport::ScratchFolder user;
        ShellTest::InputScript input;
        input.Click(ShellTest::GoX, ShellTest::GoY, 60);
        if (clicked)
            input.Click(ShellTest::FanX, ShellTest::FanY, ShellTest::FanClickFrame);
        const std::string log = PlayedLog(user, "bomb_and_fan", input);
        EXPECT_EQ(log.find("fan push") != std::string::npos, clicked) << log;
        EXPECT_EQ(log.find("DEBUG> Success!") != std::string::npos, clicked) << log;
        EXPECT_EQ(log.find("Game over!") != std::string::npos, !clicked) << log;
    }
}

// The demo level of the rope bridge and the see-saw, started from the command line by its name: Go sends
// the creatures over the rope bridge to the see-saw, which drops them into the pit unless it is held and
// tilted level by a drag to the right until they are over it.
TEST(DemoRopeAndRockerRun, TheSeeSawHeldLevelCarriesTheCreaturesOverAndLeftAloneDropsThem)
{
    // The see-saw as the level's camera frames it, once it has tipped, and a drag of 200 pixels to the right,
    // which tilts the controller past the see-saw's whole swing, so that it rests level on its high stop.
    constexpr int SeeSawX = ShellTest::GoX + ShellTest::WorldXOnScreen * 100;
    constexpr int SeeSawY = 445;
    constexpr int LevelX = SeeSawX + ShellTest::WorldXOnScreen * 200;
    constexpr int HeldAt = 200;
    for (bool held : {true, false})
    {
        SCOPED_TRACE(held ? "held level" : "left alone");
        TestSupport::ScratchFolder user;
        ShellTest::InputScript input;
        input.Click(ShellTest::GoX, ShellTest::GoY, 60);
        if (held)
            input.Drag(SeeSawX, SeeSawY, LevelX, SeeSawY, HeldAt, 20, LevelFrames - HeldAt - 40);
        const std::string log = PlayedLog(user, "rope_and_rocker", input);
        EXPECT_NE(log.find("MiniLevelCheckPoint disabled"), std::string::npos) << log;
        EXPECT_EQ(log.find("DEBUG> Success!") != std::string::npos, held) << log;
        EXPECT_EQ(log.find("DEBUG> Game over!") != std::string::npos, !held) << log;
        for (const char* line : {"ERROR>", "Acceleration out of range", "Movement too fast"})
            EXPECT_EQ(log.find(line), std::string::npos) << line;
    }
}

} // namespace
