// The game as a player meets it: the program on the demo data in a real window on a private X screen,
// driven by real X input events at human timings, with a picture of the screen at each step kept in the
// build folder (VORN_SCREENSHOT_DIR). It needs Xvfb: without a screen it is skipped, unless the test
// command promised one (VORN_REQUIRE_SCREEN=1), when it fails.
#include "TestSupport/LiveWindow.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/Screen.h"
#include "TestSupport/VirtualScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct DesktopSize
{
    unsigned Width;
    unsigned Height;
};

std::string SizeName(const DesktopSize& size)
{
    return std::to_string(size.Width) + "x" + std::to_string(size.Height);
}

class LivePlay : public ::testing::TestWithParam<DesktopSize>
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
        {
            if (TestSupport::IsScreenPromised())
                FAIL() << "no X server, but VORN_REQUIRE_SCREEN=1 promised a screen";
            GTEST_SKIP() << "the live window needs an X server (Xvfb)";
        }
        const TestSupport::LiveGameCommand command = TestSupport::LiveGameCommand::Read();
        ASSERT_TRUE(command.Missing.empty()) << command.Missing;
        m_Kept = command.PicturesFolder;
        m_Screen = std::make_unique<TestSupport::VirtualScreen>(GetParam().Width, GetParam().Height);
        ASSERT_FALSE(m_Screen->Display().empty()) << "Xvfb did not start";
        m_Window = std::make_unique<TestSupport::LiveWindow>(command.Run(m_User.Path(), m_Screen->Display()));
        ASSERT_TRUE(m_Window->Start()) << m_Window->Failure() << "\n" << Log();
    }

    // The picture of a step, saved as "live-<size>-<step>.png".
    std::string Shot(const std::string& step) const
    {
        return m_Kept + "/live-" + SizeName(GetParam()) + "-" + step + ".png";
    }

    std::string Log() const
    {
        return m_User.ReadFile("Glimmerdale/LOG/Log.txt") + m_User.ReadFile("output.txt");
    }

    TestSupport::ScratchFolder m_User;
    std::string m_Kept;
    std::unique_ptr<TestSupport::VirtualScreen> m_Screen;
    std::unique_ptr<TestSupport::LiveWindow> m_Window;
};

// The part of the picture from the fractions (left, top) to (right, bottom) of its size.
TestSupport::PictureArea Part(const TestSupport::Picture& picture, double left, double top, double right,
                              double bottom)
{
    const auto at = [](double fraction, unsigned size) { return unsigned(fraction * size); };
    return {at(left, picture.Width()), at(top, picture.Height()), at(right - left, picture.Width()),
            at(bottom - top, picture.Height())};
}

// The colours of the screens' widgets, as their layouts give them.
constexpr std::uint32_t PanelBlue = 0x1F4D80;
constexpr std::uint32_t ButtonGreen = 0x337340;
constexpr std::uint32_t ButtonRed = 0x8C3333;
constexpr unsigned Tolerance = 16;

// Where the screens' buttons lie, in fractions of the window, as their layouts place them.
struct Spot
{
    double X, Y;
};
constexpr Spot FirstPlayer{0.5, 0.295};
constexpr Spot PlanetPlay{0.5, 0.91};
constexpr Spot PlanetBack{0.1, 0.925};
constexpr Spot LevelGo{0.5, 0.90};
// Where the pointer rests while a page loads: away from the borders, which scroll a level's camera.
constexpr Spot Rest{0.5, 0.4};
// The first level, framed by its camera: the plank lying beyond the gap, a height above the ground, and
// the place just over the gap where, let go, it falls flat across it.
constexpr Spot Plank{0.6475, 0.566};
constexpr double Lifted = 0.508;
constexpr Spot Bridge{0.5, 0.55};
// On the end panel (0.3, 0.3 to 0.7, 0.64).
constexpr Spot EndContinue{0.596, 0.569};
// Spots of the planet's Back button and of the level's, each outside the other.
constexpr Spot PlanetBackOnly{0.155, 0.90};
constexpr Spot LevelBackOnly{0.05, 0.972};
bool ButtonAt(const TestSupport::Picture& picture, std::uint32_t colour, Spot spot)
{
    return picture.ShareNear(colour, Tolerance,
                             Part(picture, spot.X - 0.01, spot.Y - 0.008, spot.X + 0.01, spot.Y + 0.008)) >
           0.5;
}

bool GreenButtonAt(const TestSupport::Picture& picture, Spot spot)
{
    return ButtonAt(picture, ButtonGreen, spot);
}

// The players' screen: its blue panel, with the first slot's green button.
bool PlayersScreen(const TestSupport::Picture& picture)
{
    return picture.ShareNear(PanelBlue, Tolerance) > 0.3 && GreenButtonAt(picture, FirstPlayer);
}

// The planet: its Play and Back buttons, and no panel of the players' screen behind them.
bool PlanetScreen(const TestSupport::Picture& picture)
{
    return GreenButtonAt(picture, PlanetPlay) && ButtonAt(picture, ButtonRed, PlanetBackOnly) &&
           !ButtonAt(picture, ButtonRed, LevelBackOnly) && picture.ShareNear(PanelBlue, Tolerance) < 0.3;
}

// A level in play: its own Back button.
bool LevelScreen(const TestSupport::Picture& picture)
{
    return ButtonAt(picture, ButtonRed, LevelBackOnly) && !ButtonAt(picture, ButtonRed, PlanetBackOnly);
}

// A level whose creatures wait in their pen: its Go button shows.
bool LevelWaiting(const TestSupport::Picture& picture)
{
    return LevelScreen(picture) && GreenButtonAt(picture, LevelGo);
}

// The end panel over the level, with its Continue button.
bool LevelEnded(const TestSupport::Picture& picture)
{
    return LevelScreen(picture) && GreenButtonAt(picture, EndContinue) &&
           picture.ShareNear(PanelBlue, 40, Part(picture, 0.32, 0.32, 0.68, 0.45)) > 0.3;
}

// The level files the log says were loaded, in order.
std::vector<std::string> LoadedLevels(const std::string& log)
{
    const std::string mark = "### Loading level: ";
    std::vector<std::string> files;
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    {
        const std::size_t start = at + mark.size();
        files.push_back(log.substr(start, log.find(' ', start) - start));
    }
    return files;
}

// The middle of the screen, where the planet and the level's play area lie.
TestSupport::PictureArea Middle(const TestSupport::Picture& picture)
{
    return Part(picture, 0.3, 0.3, 0.7, 0.7);
}

class LivePlayPath : public LivePlay
{
protected:
    int X(Spot spot) const { return int(spot.X * m_Window->Width()); }
    int Y(Spot spot) const { return int(spot.Y * m_Window->Height()); }
    void Click(Spot spot) { ASSERT_TRUE(m_Window->Click(X(spot), Y(spot))); }
    // A click, after which the hand leaves the pointer in the middle of the window.
    void ClickAndRest(Spot spot)
    {
        Click(spot);
        ASSERT_TRUE(m_Window->MoveTo(X(Rest), Y(Rest), 200));
    }

    // Waits for the step's picture and keeps it; the picture, with a failure when it did not come.
    TestSupport::Picture Step(const std::string& name, bool (*ready)(const TestSupport::Picture&),
                              int milliseconds = 20000)
    {
        bool met = false;
        TestSupport::Picture picture = m_Window->WaitForPicture(ready, milliseconds, Shot(name), met);
        EXPECT_TRUE(met) << name << ": near black " << picture.NearBlackShare() << ", in the middle "
                         << picture.NearBlackShare(Middle(picture)) << "\n"
                         << Log();
        return picture;
    }
};

// The path a new player takes, by real mouse clicks, drags and key taps: the players' screen (a 12 ms tap
// of Return takes the first player), the planet, Play, Go and the plank dragged over the gap, the level
// won, Continue, the planet again with the second level chosen, Play, the second level, Back, the planet,
// Back, the players' screen, the first player, the planet and a level again. Every page answers, and the
// planet and the levels after a level are drawn as lit as the first time.
TEST_P(LivePlayPath, APlayerWinsTheFirstLevelAndGoesOnToTheSecond)
{
    Step("1-players", PlayersScreen, 30000);
    ASSERT_TRUE(m_Window->Tap("Return", 12)) << "a tap shorter than a frame";
    const TestSupport::Picture planet = Step("2-planet", PlanetScreen);
    ClickAndRest(PlanetPlay);
    const TestSupport::Picture level = Step("3-level", LevelWaiting, 30000);
    Click(LevelGo);
    // While the creatures walk to the gap, the plank is lifted off the ground, carried over the gap and
    // lowered onto it, as a hand does.
    ASSERT_TRUE(m_Window->Press(X(Plank), Y(Plank)));
    ASSERT_TRUE(m_Window->MoveTo(X(Plank), int(Lifted * m_Window->Height()), 250));
    ASSERT_TRUE(m_Window->MoveTo(X(Bridge), int(Lifted * m_Window->Height()), 700));
    ASSERT_TRUE(m_Window->MoveTo(X(Bridge), Y(Bridge), 300));
    TestSupport::LiveWindow::Pause(500);
    ASSERT_TRUE(m_Window->Release());
    ASSERT_TRUE(m_Window->MoveTo(X(Rest), Y(Rest), 200));
    Step("4-level-won", LevelEnded, 90000);
    ClickAndRest(EndContinue);
    const TestSupport::Picture again = Step("5-planet-again", PlanetScreen);
    EXPECT_LT(again.NearBlackShare(Middle(again)), planet.NearBlackShare(Middle(planet)) + 0.05)
        << "the planet is as lit as before the level";
    // The planet chose the level the win opened.
    ClickAndRest(PlanetPlay);
    const TestSupport::Picture second = Step("6-second-level", LevelWaiting, 30000);
    const std::vector<std::string> loaded = LoadedLevels(Log());
    ASSERT_EQ(loaded.size(), 2u) << Log();
    EXPECT_NE(loaded[0], loaded[1]) << "the win opened the next level, and the planet chose it";
    EXPECT_LT(second.NearBlackShare(Middle(second)), level.NearBlackShare(Middle(level)) + 0.05)
        << "a level after a level is as lit as the first";
    ClickAndRest(LevelBackOnly);
    Step("7-planet-from-the-second-level", PlanetScreen);
    ClickAndRest(PlanetBack);
    Step("8-players-again", PlayersScreen);
    ClickAndRest(FirstPlayer);
    Step("9-planet-from-the-players", PlanetScreen);
    ClickAndRest(PlanetPlay);
    Step("10-level-again", LevelWaiting, 30000);
    EXPECT_EQ(TestSupport::ErrorLines(Log()), "");
    EXPECT_EQ(m_Window->Stop(), 0) << Log();
}

TEST_P(LivePlay, StartsOnThePlayersScreenAndEscapeEndsIt)
{
    bool drawn = false;
    const TestSupport::Picture players =
        m_Window->WaitForPicture(PlayersScreen, 30000, Shot("players"), drawn);
    EXPECT_TRUE(drawn) << "blue " << players.ShareNear(PanelBlue, Tolerance) << "\n" << Log();
    EXPECT_EQ(m_Window->Width(), 1024);
    EXPECT_EQ(m_Window->Height(), 768);
    ASSERT_TRUE(m_Window->Tap("Escape", 120));
    EXPECT_EQ(m_Window->WaitForExit(15000), 0) << Log();
}

std::string DesktopName(const ::testing::TestParamInfo<DesktopSize>& info)
{
    return "Desktop" + SizeName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Desktops, LivePlay,
                         ::testing::Values(DesktopSize{1024, 768}, DesktopSize{1280, 800},
                                           DesktopSize{2560, 1440}),
                         DesktopName);
INSTANTIATE_TEST_SUITE_P(Desktops, LivePlayPath,
                         ::testing::Values(DesktopSize{1024, 768}, DesktopSize{1920, 1080}), DesktopName);

} // namespace
