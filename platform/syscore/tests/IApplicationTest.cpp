/*
 * Drives an IApplication through Init, Run and Quit and checks which virtual slots it calls, and
 * in what order. RecordingApplication adds each call to one string and can push SDL events from
 * inside an update, so they wait in the queue until the next frame is pumped. FakeFrameInput takes
 * the place of the input layer: it either notes what a live frame hands it or supplies recorded
 * frames that replace the live time and characters. The application instance and the frame input
 * are reached through static functions, so each test has to leave both empty for the next.
 */
#include "System/IApplication.h"
#include "System/IFrameInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

class TurnedApplication : public System::IApplication
{
protected:
    float GetDisplayRotation() const override { return 1.5f; }
};

} // namespace

TEST(IApplication, DeviceRotationIsZeroWithoutApplication)
{
    EXPECT_EQ(System::IApplication::Inst(), nullptr);
    EXPECT_EQ(System::IApplication::GetDeviceRotation(), 0.0f);
    {
        // Constructing an application makes it the instance and destroying it clears the instance
        // again, so the static rotation call falls back to 0 after this scope.
        TurnedApplication application;
        EXPECT_EQ(System::IApplication::Inst(), &application);
        EXPECT_EQ(System::IApplication::GetDeviceRotation(), 1.5f);
    }
    EXPECT_EQ(System::IApplication::Inst(), nullptr);
    EXPECT_EQ(System::IApplication::GetDeviceRotation(), 0.0f);
}

namespace
{

// Remembers every slot call, in order.
class RecordingApplication : public System::IApplication
{
public:
    RecordingApplication(bool initResult, unsigned updatesBeforeStop)
        : IApplication("Glimmerdale ", 320, 200, 0), m_InitResult(initResult),
          m_UpdatesLeft(updatesBeforeStop)
    {
    }

    std::string m_Calls;
    std::vector<float> m_Elapsed;
    std::vector<unsigned> m_Characters;
    // Pushed into SDL's queue during the given update.
    std::vector<std::pair<unsigned, SDL_Event>> m_Pushes;

protected:
    float GetDisplayRotation() const override { return 0.0f; }
    bool OnInit() override
    {
        m_Calls += "init ";
        return m_InitResult;
    }
    bool OnUpdate(float elapsedMs) override
    {
        m_Calls += "update ";
        m_Elapsed.push_back(elapsedMs);
        // This frame's time is already in m_Elapsed, so its size is the number of the current
        // update, counted from 1. An event paired with 1 is pushed in the first update and pumped
        // in the second frame.
        for (auto& push : m_Pushes)
            if (push.first == m_Elapsed.size())
                SDL_PushEvent(&push.second);
        // The count is lowered before the test, so a start value of 3 gives true, true, false and
        // three updates run. It is unsigned and must start at 1 or more, as 0 would wrap round.
        return --m_UpdatesLeft > 0;
    }
    bool OnQuit() override
    {
        m_Calls += "quit ";
        return true;
    }
    bool OnResize(int width, int height) override
    {
        m_Calls += "resize " + std::to_string(width) + "x" + std::to_string(height) + " ";
        // The base class is called as well because it keeps the new size that GetWidth reports.
        return IApplication::OnResize(width, height);
    }
    void OnActivate(bool active) override { m_Calls += active ? "active " : "inactive "; }
    void OnCharacter(unsigned character, unsigned flags) override
    {
        m_Calls += "char ";
        m_Characters.push_back(character);
        // This holds for recorded characters too, as they arrive through the same slot as typed
        // ones.
        EXPECT_EQ(flags, System::IApplication::CharacterKeyDown);
    }

private:
    bool m_InitResult;
    unsigned m_UpdatesLeft;
};

// An input layer that may play a few recorded frames.
class FakeFrameInput : public System::IFrameInput
{
public:
    void ApplyFrame(const SDL_Event* events, size_t count, float elapsedMs) override
    {
        for (size_t i = 0; i < count; ++i)
            m_LiveTypes.push_back(events[i].type);
        m_LiveElapsed.push_back(elapsedMs);
    }
    // Returning false makes the application use its live frame. Each true uses up one recorded
    // frame of 40 ms with a single 'r'.
    bool ApplyRecordedFrame(float& elapsedMs, System::TVector<unsigned>& characters) override
    {
        if (m_RecordedLeft == 0)
            return false;
        --m_RecordedLeft;
        elapsedMs = 40.0f;
        characters.push_back('r');
        return true;
    }

    std::vector<int> m_LiveTypes;
    std::vector<float> m_LiveElapsed;
    unsigned m_RecordedLeft = 0;
};

// The unicode field carries the typed character; 0 stands for a key that types nothing and leads
// to no OnCharacter call.
SDL_Event KeyEvent(unsigned short unicode)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_a;
    event.key.keysym.unicode = unicode;
    return event;
}

} // namespace

TEST(IApplication, RunsUntilOnUpdateSaysStopThenQuits)
{
    RecordingApplication application(true, 3);
    // A fixed time takes the place of the measured one, so the elapsed values can be compared
    // exactly.
    application.SetFixedFrameTime(20.0f);
    ASSERT_TRUE(application.Init());
    char* title = nullptr;
    SDL_WM_GetCaption(&title, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Glimmerdale ");
    application.Run();
    application.Quit();
    // The second Quit must do nothing: the expected string holds "quit " once.
    application.Quit();
    EXPECT_EQ(application.m_Calls, "init update update update quit ");
    EXPECT_EQ(application.m_Elapsed, (std::vector<float>{20.0f, 20.0f, 20.0f}));
    EXPECT_EQ(application.GetExitStatus(), 0);
    EXPECT_EQ(application.GetFrameNumber(), 3u);
}

TEST(IApplication, AFailedInitRunsNoFrameAndEndsWithStatusOne)
{
    RecordingApplication application(false, 3);
    EXPECT_FALSE(application.Init());
    // After a failed Init, Run returns without an update, yet Quit still calls OnQuit.
    application.Run();
    application.Quit();
    EXPECT_EQ(application.m_Calls, "init quit ");
    EXPECT_EQ(application.GetExitStatus(), 1);
}

TEST(IApplication, AFrameLimitEndsTheRun)
{
    RecordingApplication application(true, 100);
    // The limit of 4 ends the run while OnUpdate, with 100 updates to go, still returns true.
    application.SetFrameLimit(4);
    ASSERT_TRUE(application.Init());
    application.Run();
    EXPECT_EQ(application.m_Elapsed.size(), 4u);
    EXPECT_TRUE(application.IsLastFrame());
    application.Quit();
}

TEST(IApplication, ThePumpHandsTheFrameEventsToTheirSlotsAndTheInputLayer)
{
    // The input layer is declared before the application and so outlives it, which matters because
    // the application reaches it through a plain pointer.
    FakeFrameInput input;
    System::IApplication::SetFrameInput(&input);
    RecordingApplication application(true, 100);
    application.SetFixedFrameTime(16.0f);
    SDL_Event resize{};
    resize.type = SDL_VIDEORESIZE;
    resize.resize.w = 800;
    resize.resize.h = 600;
    SDL_Event inactive{};
    inactive.type = SDL_ACTIVEEVENT;
    inactive.active.gain = 0;
    inactive.active.state = SDL_APPINPUTFOCUS;
    // Gaining mouse focus alone must not count as activation, so the expected calls hold
    // "inactive" and no "active".
    SDL_Event mouseOnly{};
    mouseOnly.type = SDL_ACTIVEEVENT;
    mouseOnly.active.gain = 1;
    mouseOnly.active.state = SDL_APPMOUSEFOCUS;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The first update pushes five events, which the second frame handles before its own update.
    // That update pushes the quit, which the third frame finds, so no third update runs.
    application.m_Pushes = {{1, resize},        {1, inactive},    {1, mouseOnly},
                            {1, KeyEvent('x')}, {1, KeyEvent(0)}, {2, quit}};
    ASSERT_TRUE(application.Init());
    application.Run();
    application.Quit();
    // The pointer is static and input is a local, so it is cleared here before it can dangle into
    // the next test.
    System::IApplication::SetFrameInput(nullptr);

    EXPECT_EQ(application.m_Calls, "init update resize 800x600 inactive char update quit ");
    EXPECT_EQ(application.GetWidth(), 800);
    EXPECT_EQ(application.m_Characters, (std::vector<unsigned>{'x'}));
    EXPECT_EQ(input.m_LiveTypes, (std::vector<int>{SDL_KEYDOWN, SDL_KEYDOWN}))
        << "key events go to the input layer, typed or not";
    EXPECT_EQ(input.m_LiveElapsed, (std::vector<float>{16.0f, 16.0f, 16.0f}))
        << "the frame that brings the quit still reaches the input layer, but runs no update";
}

TEST(IApplication, ARecordingGivesTheFramesTimeAndCharacters)
{
    FakeFrameInput input;
    input.m_RecordedLeft = 2;
    System::IApplication::SetFrameInput(&input);
    RecordingApplication application(true, 3);
    application.SetFixedFrameTime(16.0f);
    application.m_Pushes = {{1, KeyEvent('x')}};
    ASSERT_TRUE(application.Init());
    application.Run();
    application.Quit();
    System::IApplication::SetFrameInput(nullptr);

    // Two recorded frames give 40 ms each, then the third falls back to the fixed 16 ms. The 'x'
    // pushed in the first update arrives in the second frame, which is still recorded, so neither
    // OnCharacter nor the input layer sees it.
    EXPECT_EQ(application.m_Elapsed, (std::vector<float>{40.0f, 40.0f, 16.0f}));
    EXPECT_EQ(application.m_Characters, (std::vector<unsigned>{'r', 'r'})) << "the live key is dropped";
    EXPECT_EQ(input.m_LiveElapsed, (std::vector<float>{16.0f}));
    EXPECT_TRUE(input.m_LiveTypes.empty());
}
