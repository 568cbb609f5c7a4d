// The game as a player meets it: the program on the demo data in a real window on a private X screen,
// driven by real X input events at human timings, with a picture of the screen at each step kept in the
// build folder (VORN_SCREENSHOT_DIR). It needs Xvfb: without a screen it is skipped, unless the test
// command promised one (VORN_REQUIRE_SCREEN=1), when it fails.
#include "TestSupport/LiveWindow.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/Screen.h"
#include "TestSupport/VirtualScreen.h"
#include "support/DemoDataWithPlanets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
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

// How many planets the game data's list of levels holds: one line with its world each.
int PlanetCount(const std::string& gameData)
{
    std::ifstream list(gameData + "/SCRIPTS/demolevels.lua");
    int planets = 0;
    for (std::string line; std::getline(list, line);)
        planets += line.find("world = ") != std::string::npos ? 1 : 0;
    return planets;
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
        TestSupport::LiveGameCommand command = TestSupport::LiveGameCommand::Read();
        ASSERT_TRUE(command.Missing.empty()) << command.Missing;
        command.GameData = GameData(command.GameData);
        ASSERT_FALSE(command.GameData.empty());
        m_Kept = command.PicturesFolder;
        m_PlanetCount = PlanetCount(command.GameData);
        m_Screen = std::make_unique<TestSupport::VirtualScreen>(GetParam().Width, GetParam().Height);
        ASSERT_FALSE(m_Screen->Display().empty()) << "Xvfb did not start";
        m_Window = std::make_unique<TestSupport::LiveWindow>(command.Run(m_User.Path(), m_Screen->Display()));
        ASSERT_TRUE(m_Window->Start()) << m_Window->Failure() << "\n" << Log();
    }

    // The game-data folder the program runs in, made from the demo data's; empty when it could not be made.
    virtual std::string GameData(const std::string& demo) { return demo; }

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
    // How many planets the game data lists.
    int m_PlanetCount = 0;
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

// The planets seen from afar (defined with the planets' test below).
bool AllPlanetsScreen(const TestSupport::Picture& picture);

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

    // On the first level: Go, and while the creatures walk to the gap, the plank is lifted off the ground,
    // carried over the gap and lowered onto it, as a hand does.
    void BridgeTheGap()
    {
        Click(LevelGo);
        ASSERT_TRUE(m_Window->Press(X(Plank), Y(Plank)));
        ASSERT_TRUE(m_Window->MoveTo(X(Plank), int(Lifted * m_Window->Height()), 250));
        ASSERT_TRUE(m_Window->MoveTo(X(Bridge), int(Lifted * m_Window->Height()), 700));
        ASSERT_TRUE(m_Window->MoveTo(X(Bridge), Y(Bridge), 300));
        TestSupport::LiveWindow::Pause(500);
        ASSERT_TRUE(m_Window->Release());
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
    BridgeTheGap();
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
    if (m_PlanetCount > 1)
    {
        // With several planets, Back shows them all first, and Back there the players.
        Step("8-all-planets", AllPlanetsScreen);
        ClickAndRest(PlanetBack);
    }
    Step("8-players-again", PlayersScreen);
    ClickAndRest(FirstPlayer);
    Step("9-planet-from-the-players", PlanetScreen);
    ClickAndRest(PlanetPlay);
    Step("10-level-again", LevelWaiting, 30000);
    EXPECT_EQ(TestSupport::ErrorLines(Log()), "");
    EXPECT_EQ(m_Window->Stop(), 0) << Log();
}

// A patch of planet on the screen: its middle, how many of the pixels looked at it holds, and how far its
// colours lie from the sky's on average (a locked planet, drawn faded, lies nearer).
struct Blob
{
    double X = 0.0;
    double Y = 0.0;
    std::size_t Pixels = 0;
    double Strength = 0.0;
};

// The planets' view is drawn over this sky.
constexpr std::uint32_t Sky = 0x8080FF;

int FromSky(std::uint32_t rgb)
{
    int most = 0;
    for (int shift : {16, 8, 0})
        most = std::max(most, std::abs(int(rgb >> shift & 0xFF) - int(Sky >> shift & 0xFF)));
    return most;
}

// The planets' seas and islands, faded or not: off the sky, and neither the white of the texts (and their
// edges over the sky) nor the red of the buttons.
bool PlanetPixel(std::uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF);
    const int g = int(rgb >> 8 & 0xFF);
    const int b = int(rgb & 0xFF);
    return FromSky(rgb) > 24 && r < 150 && b >= r && !(r > 140 && g > 140);
}

// The patches of planet in the picture (every second pixel looked at, joined to their neighbours), the
// biggest first, with fewer than `least` pixels left out.
std::vector<Blob> PlanetBlobs(const TestSupport::Picture& picture, std::size_t least = 30)
{
    constexpr unsigned Step = 2;
    const unsigned width = picture.Width() / Step;
    const unsigned height = picture.Height() / Step;
    std::vector<char> seen(std::size_t(width) * height, 0);
    std::vector<Blob> blobs;
    for (unsigned y = 0; y < height; ++y)
    {
        for (unsigned x = 0; x < width; ++x)
        {
            if (seen[std::size_t(y) * width + x] || !PlanetPixel(picture.At(x * Step, y * Step)))
                continue;
            Blob blob;
            std::vector<std::pair<unsigned, unsigned>> open = {{x, y}};
            seen[std::size_t(y) * width + x] = 1;
            while (!open.empty())
            {
                const auto [px, py] = open.back();
                open.pop_back();
                blob.X += px * Step;
                blob.Y += py * Step;
                blob.Strength += FromSky(picture.At(px * Step, py * Step));
                ++blob.Pixels;
                const std::pair<int, int> near[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& [dx, dy] : near)
                {
                    const int nx = int(px) + dx;
                    const int ny = int(py) + dy;
                    if (nx < 0 || ny < 0 || nx >= int(width) || ny >= int(height))
                        continue;
                    const std::size_t at = std::size_t(ny) * width + unsigned(nx);
                    if (!seen[at] && PlanetPixel(picture.At(unsigned(nx) * Step, unsigned(ny) * Step)))
                    {
                        seen[at] = 1;
                        open.push_back({unsigned(nx), unsigned(ny)});
                    }
                }
            }
            if (blob.Pixels < least)
                continue;
            blob.X /= double(blob.Pixels);
            blob.Y /= double(blob.Pixels);
            blob.Strength /= double(blob.Pixels);
            blobs.push_back(blob);
        }
    }
    std::sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& b) { return a.Pixels > b.Pixels; });
    return blobs;
}

// The planets seen from afar: the planets' Back button and no Play button over the sky, and two planets.
bool AllPlanetsScreen(const TestSupport::Picture& picture)
{
    return ButtonAt(picture, ButtonRed, PlanetBackOnly) && !GreenButtonAt(picture, PlanetPlay) &&
           !ButtonAt(picture, ButtonRed, LevelBackOnly) && picture.ShareNear(Sky, 8) > 0.8 &&
           PlanetBlobs(picture).size() == 2;
}

// Of the two planets, the one drawn faded (locked) or the one drawn whole (open).
Blob PlanetDrawn(const TestSupport::Picture& picture, bool faded)
{
    const std::vector<Blob> blobs = PlanetBlobs(picture);
    if (blobs.size() != 2)
        return {};
    return (blobs[0].Strength < blobs[1].Strength) == faded ? blobs[0] : blobs[1];
}

// One planet faded, the other not.
bool OneLocked(const TestSupport::Picture& picture)
{
    const std::vector<Blob> blobs = PlanetBlobs(picture);
    return AllPlanetsScreen(picture) && std::max(blobs[0].Strength, blobs[1].Strength) >
                                            1.4 * std::min(blobs[0].Strength, blobs[1].Strength);
}

// Both drawn whole.
bool BothOpen(const TestSupport::Picture& picture)
{
    const std::vector<Blob> blobs = PlanetBlobs(picture);
    return AllPlanetsScreen(picture) && std::max(blobs[0].Strength, blobs[1].Strength) <
                                            1.25 * std::min(blobs[0].Strength, blobs[1].Strength);
}

// The demo data with two planets of one level each: a player goes back from the first planet to see both,
// the second locked; a click on it changes nothing, a click on the first brings it close up. The first
// planet's level won opens the second planet, which the page then shows and whose level Play starts; back
// on it, Back shows both planets open, and Back again the players' screen.
class LivePlanets : public LivePlayPath
{
protected:
    std::string GameData(const std::string& demo) override
    {
        const std::string folder = m_Data.Path() + "/game";
        const std::string failure =
            DataBuilderTest::WriteDemoDataWithPlanets(demo, folder, DataBuilderTest::TwoPlanets());
        EXPECT_EQ(failure, "");
        return failure.empty() ? folder : "";
    }

    // The program ends before its data folder goes.
    void TearDown() override { m_Window.reset(); }

    // A click on a planet as it moves along its orbit: two looks give its motion, and the hand leads it by
    // the time a look and the click take, so that the press ends over it. False when the picture did not
    // show the two planets.
    bool ClickOnPlanet(bool faded)
    {
        const Blob first = PlanetDrawn(m_Window->Grab(), faded);
        const auto between = std::chrono::steady_clock::now();
        const Blob second = PlanetDrawn(m_Window->Grab(), faded);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - between).count();
        if (first.Pixels == 0 || second.Pixels == 0)
            return false;
        const double lead = (seconds + 0.15) / std::max(seconds, 0.05);
        const int x = int(second.X + (second.X - first.X) * lead);
        const int y = int(second.Y + (second.Y - first.Y) * lead);
        // A quick hand: a short glide, and the button let go soon.
        bool clicked = m_Window->MoveTo(x, y, 40) && m_Window->Press(x, y);
        TestSupport::LiveWindow::Pause(50);
        clicked = m_Window->Release() && clicked;
        return m_Window->MoveTo(X(Rest), Y(Rest), 200) && clicked;
    }

    // Clicks on the open planet until its page shows, as a player tries again who missed a moving target.
    void ChooseOpenPlanet(const std::string& step)
    {
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            ClickOnPlanet(false);
            bool met = false;
            m_Window->WaitForPicture(PlanetScreen, 1500, Shot(step), met);
            if (met)
                return;
        }
        ADD_FAILURE() << step << ": eight clicks on the open planet did not bring it close up\n" << Log();
    }

    TestSupport::ScratchFolder m_Data;
};

TEST_P(LivePlanets, BackShowsBothPlanetsTheOpenOneIsChosenAndTheWinOpensTheSecond)
{
    Step("planets-1-players", PlayersScreen, 30000);
    ASSERT_TRUE(m_Window->Tap("Return", 12));
    Step("planets-2-first-planet", PlanetScreen);
    ClickAndRest(PlanetBack);
    Step("planets-3-both-the-second-locked", OneLocked);
    // The two planets may pass each other on the screen: the hand waits until it sees both.
    bool clicked = false;
    for (int attempt = 0; attempt < 10 && !clicked; ++attempt)
    {
        clicked = ClickOnPlanet(true);
        if (!clicked)
            TestSupport::LiveWindow::Pause(300);
    }
    ASSERT_TRUE(clicked);
    TestSupport::LiveWindow::Pause(1000);
    Step("planets-4-the-locked-one-clicked", OneLocked);
    ChooseOpenPlanet("planets-5-first-planet-chosen");
    ClickAndRest(PlanetPlay);
    Step("planets-6-first-planets-level", LevelWaiting, 30000);
    BridgeTheGap();
    Step("planets-7-level-won", LevelEnded, 90000);
    ClickAndRest(EndContinue);
    Step("planets-8-second-planet-opened", PlanetScreen);
    ClickAndRest(PlanetPlay);
    Step("planets-9-second-planets-level", LevelWaiting, 30000);
    const std::vector<std::string> loaded = LoadedLevels(Log());
    ASSERT_EQ(loaded.size(), 2u) << Log();
    EXPECT_NE(loaded[0].find("mountains/"), std::string::npos) << loaded[0];
    EXPECT_NE(loaded[1].find("ice/"), std::string::npos) << loaded[1] << ": the win showed the second planet";
    ClickAndRest(LevelBackOnly);
    Step("planets-10-second-planet-again", PlanetScreen);
    ClickAndRest(PlanetBack);
    Step("planets-11-both-open", BothOpen);
    ClickAndRest(PlanetBack);
    Step("planets-12-players", PlayersScreen);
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
INSTANTIATE_TEST_SUITE_P(Desktops, LivePlanets, ::testing::Values(DesktopSize{1024, 768}), DesktopName);

} // namespace
