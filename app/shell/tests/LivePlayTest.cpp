// The game as a player meets it: the program on the demo data in a real window on a private X screen,
// driven by real X input events at human timings, with a picture of the screen at each step kept in the
// build folder (VORN_SCREENSHOT_DIR). It needs Xvfb: without a screen it is skipped, unless the test
// command promised one (VORN_REQUIRE_SCREEN=1), when it fails.
#include "TestSupport/LiveWindow.h"
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/Screen.h"
#include "TestSupport/VirtualScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
        const char* program = std::getenv("VORN_GAME_PROGRAM");
        const char* demo = std::getenv("VORN_DEMO_DATA");
        const char* kept = std::getenv("VORN_SCREENSHOT_DIR");
        ASSERT_NE(program, nullptr) << "the test command names the game program";
        ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
        ASSERT_NE(kept, nullptr) << "the test command names the folder that keeps the pictures";
        std::filesystem::create_directories(kept);
        m_Kept = kept;
        m_Screen = std::make_unique<TestSupport::VirtualScreen>(GetParam().Width, GetParam().Height);
        ASSERT_FALSE(m_Screen->Display().empty()) << "Xvfb did not start";
        // Mesa's software driver, unloaded as the display closes, leaves blocks the leak check would report:
        // the headless runs of the program check its leaks.
        const char* sanitizer = std::getenv("LSAN_OPTIONS");
        const std::string leakOptions = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
        m_Window =
            std::make_unique<TestSupport::LiveWindow>(TestSupport::LiveRun{program,
                                                                           demo,
                                                                           m_User.Path(),
                                                                           m_Screen->Display(),
                                                                           "Glimmerdale",
                                                                           {},
                                                                           {{"LSAN_OPTIONS", leakOptions}}});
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
constexpr unsigned Tolerance = 16;

// The players' screen: its blue panel, with the first slot's green button.
bool PlayersScreen(const TestSupport::Picture& picture)
{
    return picture.ShareNear(PanelBlue, Tolerance) > 0.3 &&
           picture.ShareNear(ButtonGreen, Tolerance, Part(picture, 0.32, 0.26, 0.68, 0.33)) > 0.5;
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

INSTANTIATE_TEST_SUITE_P(Desktops, LivePlay, ::testing::Values(DesktopSize{1024, 768}),
                         [](const ::testing::TestParamInfo<DesktopSize>& info)
                         { return "Desktop" + SizeName(info.param); });

} // namespace
