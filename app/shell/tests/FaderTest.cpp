/*
 * Drives the screen fade of MyApp by hand, without running frames: FadeOut raises the fade
 * colour's alpha to 1, FadeIn lowers it to 0, and UpdateFade moves it by elapsed milliseconds. The
 * callback comes on the update after the one that reaches the end level, so the tests count
 * updates to tell the two apart. Callbacks write their argument to s_Calls, which is emptied
 * before each test.
 */
#include "Vorn/MyApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Every callback call, with the argument it got.
std::vector<std::string> s_Calls;

// The argument has to be null or a zero-terminated string.
void Finished(void* argument)
{
    s_Calls.push_back(argument ? static_cast<const char*>(argument) : "null");
}

// A callback that starts a fade-in of its own, with its own argument.
char s_SecondArgument[] = "second";
// Records its own call before starting the next fade, so the order in s_Calls is the order of the
// fades.
void FadeBackIn(void* argument)
{
    Finished(argument);
    MyApp::FadeIn(0.5f, &Finished, s_SecondArgument);
}

class FaderTest : public testing::Test
{
protected:
    void SetUp() override { s_Calls.clear(); }

    float Level() const { return MyApp::GetFadeColor().a; }
    // Updates by `ms` until the callback count changes; how many updates that took (0: never, in 1000).
    int UpdatesUntilCallback(float ms)
    {
        // Compares the count, not the content, so earlier calls in the list do no harm.
        const size_t before = s_Calls.size();
        for (int update = 1; update <= 1000; ++update)
        {
            MyApp::UpdateFade(ms);
            if (s_Calls.size() != before)
                return update;
        }
        return 0;
    }

    MyApp m_App{"Glimmerdale ", 640, 480, 0, nullptr, nullptr};
    char m_Argument[6] = "first";
};

// Each update moves the level by 20 / 500 = 0.04: 0.96 after 24 updates, 1 after 25.
TEST_F(FaderTest, AHalfSecondFadeOutReachesOneAfter25StepsAndReportsOnThe26th)
{
    MyApp::FadeOut(Math::Color(1.0f, 0.0f, 0.0f, 0.3f), 0.5f, &Finished, m_Argument, true);
    EXPECT_EQ(Level(), 0.0f) << "the alpha of the colour has no effect";
    for (int update = 0; update < 24; ++update)
        MyApp::UpdateFade(20.0f);
    EXPECT_LT(Level(), 1.0f);
    MyApp::UpdateFade(20.0f);
    EXPECT_EQ(Level(), 1.0f);
    EXPECT_TRUE(s_Calls.empty());
    MyApp::UpdateFade(20.0f);
    EXPECT_EQ(s_Calls, std::vector<std::string>{"first"});
    EXPECT_EQ(MyApp::GetFadeColor().r, 1.0f);
    MyApp::UpdateFade(20.0f);
    EXPECT_EQ(s_Calls.size(), 1u) << "idle after the end";
}

TEST_F(FaderTest, AFadeOutFromACoveredScreenStillRuns)
{
    MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), 0.01f, nullptr, nullptr, true);
    MyApp::UpdateFade(20.0f);
    ASSERT_EQ(Level(), 1.0f);
    MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), 0.5f, &Finished, m_Argument, true);
    // The level is set just short of the end, so one update covers the screen and the next
    // reports, instead of the fade taking the full 25 updates.
    EXPECT_FLOAT_EQ(Level(), 0.9999f);
    EXPECT_EQ(UpdatesUntilCallback(20.0f), 2);
    EXPECT_EQ(Level(), 1.0f);
}

TEST_F(FaderTest, AFadeInFromAClearScreenStillRuns)
{
    MyApp::FadeIn(0.5f, &Finished, m_Argument);
    EXPECT_FLOAT_EQ(Level(), 0.0001f);
    EXPECT_EQ(UpdatesUntilCallback(20.0f), 2);
    EXPECT_EQ(Level(), 0.0f);
}

TEST_F(FaderTest, ANewFadeEndsTheRunningOneThroughItsCallbackFirst)
{
    MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), 0.5f, &Finished, m_Argument, true);
    MyApp::UpdateFade(100.0f);
    // 100 of 500 ms, so about 0.2.
    const float reached = Level();
    MyApp::FadeIn(1.0f, nullptr, nullptr);
    EXPECT_EQ(s_Calls, std::vector<std::string>{"first"}) << "called at once, before the fade-in begins";
    EXPECT_EQ(Level(), reached) << "the fade-in goes on from where the screen is";
    MyApp::UpdateFade(100.0f);
    // The speed follows from the duration alone, not from the distance left: 100 / 1000 = 0.1.
    EXPECT_FLOAT_EQ(Level(), reached - 0.1f);
}

struct DurationCase
{
    float duration;
    int updatesToCover; // of 10 ms
};

TEST_F(FaderTest, ShortDurationsAreRaisedToAHundredthOfASecond)
{
    // Raised to 0.01 s, a fade covers the screen in one update of 10 ms; 0.08 s needs 80 / 10 = 8.
    const DurationCase cases[] = {{0.0f, 1}, {-1.0f, 1}, {0.005f, 1}, {0.01f, 1}, {0.08f, 8}};
    for (const DurationCase& entry : cases)
    {
        SCOPED_TRACE(entry.duration);
        // Brings each case back to a clear, idle screen: the first long update reaches 0, the
        // second ends the fade.
        MyApp::FadeIn(0.01f, nullptr, nullptr);
        MyApp::UpdateFade(1000.0f);
        MyApp::UpdateFade(1000.0f);
        ASSERT_EQ(Level(), 0.0f);
        MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), entry.duration, nullptr, nullptr, true);
        int updates = 0;
        while (Level() < 1.0f && updates < 100)
        {
            MyApp::UpdateFade(10.0f);
            ++updates;
        }
        EXPECT_EQ(updates, entry.updatesToCover);
    }
}

TEST_F(FaderTest, AFadeStartedInACallbackKeepsItsArgument)
{
    MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), 0.02f, &FadeBackIn, m_Argument, true);
    // 0.02 s is one update of 20 ms to cover, and a second to report.
    EXPECT_EQ(UpdatesUntilCallback(20.0f), 2);
    EXPECT_EQ(s_Calls, std::vector<std::string>{"first"});
    // The fade-in the callback started runs to its end with its own argument.
    EXPECT_GT(UpdatesUntilCallback(20.0f), 0);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"first", "second"}));
}

} // namespace
