/*
 * Runs the render manager's frame cycle against a recording device and a clock that the tests move
 * by hand. It covers frame pacing, presenting and clearing, the start and end of a frame, and the
 * device resets behind resizing and device loss. Objects registered as loosable must be told to
 * remove themselves before a reset and to restore themselves after a successful one;
 * CountingLoosable checks that order through the recorder's log. The tests unregister such objects
 * before they go out of scope.
 */
#include "New3D/ILoosable.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using D3D8::LoggedCall;
using RenderTest::DrivenClock;
using RenderTest::RenderRig;

namespace
{

// Records what it was told and whether the device had been reset by then.
class CountingLoosable : public New3D::ILoosable
{
public:
    // Holds a reference to the rig, so the rig has to outlive the object.
    explicit CountingLoosable(RenderRig& rig) : m_Rig(rig) {}

    void Remove() override
    {
        ++removes;
        // Once set, the flag stays set, so one notification in the wrong order is not hidden by
        // later correct ones.
        resetBeforeRemove = resetBeforeRemove || ResetLogged();
    }
    void Restore() override
    {
        ++restores;
        resetBeforeRestore = resetBeforeRestore || ResetLogged();
    }

    int removes = 0;
    int restores = 0;
    bool resetBeforeRemove = false;
    bool resetBeforeRestore = false;

private:
    // Searches the whole log since it was last cleared. SetUp clears it after opening, so a Reset
    // found here was made by the test itself.
    bool ResetLogged() const
    {
        const auto calls = m_Rig.Calls();
        return std::find(calls.begin(), calls.end(), LoggedCall::Reset) != calls.end();
    }

    RenderRig& m_Rig;
};

class FrameCycleTest : public testing::Test
{
protected:
    // Opening the rig leaves entries in both logs; clearing them lets the tests compare complete
    // call lists.
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.Recorder().ClearLog();
        m_Log.Clear();
    }

    New3D::DX8RenderManager& Renderer() { return m_Rig.Renderer(); }

    TestSupport::LogCapture m_Log;
    // Declared ahead of the rig, so the driven clock is in place before the rig is constructed and
    // until it is destroyed.
    DrivenClock m_Clock;
    RenderRig m_Rig;
};

// Each wait ends 16 ms after the previous mark, not 16 ms after the call. When 4 ms have already
// passed, 12 are slept.
TEST_F(FrameCycleTest, WaitRetraceEndsTheSlotAfterTheMark)
{
    Renderer().WaitRetrace(); // the first call sets the mark and waits one slot
    const std::uint32_t mark = m_Clock.Now();
    EXPECT_EQ(m_Clock.Sleeps(), std::vector<std::uint32_t>{16});

    m_Clock.Advance(4);
    Renderer().WaitRetrace();
    EXPECT_EQ(m_Clock.Now(), mark + 16);
    EXPECT_EQ(m_Clock.Sleeps().back(), 12u);

    // A late frame returns at once and its slot starts from the late time.
    m_Clock.Advance(20);
    const std::size_t sleeps = m_Clock.Sleeps().size();
    Renderer().WaitRetrace();
    EXPECT_EQ(m_Clock.Sleeps().size(), sleeps);
    EXPECT_EQ(m_Clock.Now(), mark + 36);
    m_Clock.Advance(1);
    Renderer().WaitRetrace();
    EXPECT_EQ(m_Clock.Now(), mark + 52);
}

// With 14 of 16 ms gone the wait polls the clock instead of sleeping, as a sleep might run past
// the end.
TEST_F(FrameCycleTest, WaitRetraceOnlyReadsTheClockInTheLastTwoMilliseconds)
{
    Renderer().WaitRetrace();
    const std::uint32_t mark = m_Clock.Now();
    m_Clock.Advance(14);
    // The clock has to advance on reads here, because without a sleep nothing else would move it
    // and the polling would not end.
    m_Clock.SetTickPerRead(1);
    const std::size_t sleeps = m_Clock.Sleeps().size();
    Renderer().WaitRetrace();
    EXPECT_EQ(m_Clock.Sleeps().size(), sleeps);
    EXPECT_GE(m_Clock.Now(), mark + 16);
}

// A sleep that runs 3 ms too long ends at mark + 19, and the next slot counts from there to 19 +
// 16 = 35. The lost time is not caught up by a shorter slot.
TEST_F(FrameCycleTest, WaitRetraceKeepsTheLateTimeOfAnOversleep)
{
    Renderer().WaitRetrace();
    const std::uint32_t mark = m_Clock.Now();
    m_Clock.SetOvershoot(3);
    Renderer().WaitRetrace();
    EXPECT_EQ(m_Clock.Now(), mark + 19);
    m_Clock.SetOvershoot(0);
    Renderer().WaitRetrace();
    EXPECT_EQ(m_Clock.Now(), mark + 35);
}

// The expected slots agree with 1000 / MaxFPS cut to whole milliseconds: 60 gives 16 and 30 gives
// 33. The limit is set before the rig opens, and each case gets its own clock and rig so that no
// mark carries over.
TEST(FramePacing, SlotsFollowTheDivisor)
{
    const std::pair<int, std::uint32_t> cases[] = {{60, 16}, {30, 33}, {20, 50}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        TestSupport::LogCapture log;
        DrivenClock clock;
        RenderRig rig;
        rig.Info().MaxFPS = c.first;
        ASSERT_TRUE(rig.Open());
        rig.Renderer().WaitRetrace();
        const std::uint32_t mark = clock.Now();
        rig.Renderer().WaitRetrace();
        EXPECT_EQ(clock.Now() - mark, c.second);
    }
}

// The flags reach the device unchanged, and the colour is packed as alpha, red, green, blue: a
// green of 0.5 becomes 127, or 7F. One sleep shows that the pacing ran as well.
TEST_F(FrameCycleTest, ShowAndClearPresentsThenClearsThenPaces)
{
    Renderer().SetClearColor(Math::Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_TRUE(Renderer().ShowAndClearBackBuffer(7));
    const auto& log = m_Rig.Recorder().Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].call, LoggedCall::Present);
    EXPECT_EQ(log[1].call, LoggedCall::Clear);
    EXPECT_EQ(log[1].clearFlags, 7u);
    EXPECT_EQ(log[1].clearColor, 0xFFFF7F00u);
    EXPECT_EQ(log[1].clearZ, 1.0f);
    EXPECT_EQ(log[1].clearStencil, 0u);
    EXPECT_EQ(m_Clock.Sleeps().size(), 1u);
}

// A failed present returns at once, so there is neither a clear nor a wait. The failed call itself
// is not logged, which leaves the log empty.
TEST_F(FrameCycleTest, ShowAndClearStopsWhenPresentingFails)
{
    m_Rig.Setup().FailCall(D3D8::Call::Present, D3DERR_DEVICELOST, 1);
    EXPECT_FALSE(Renderer().ShowAndClearBackBuffer(7));
    EXPECT_TRUE(m_Rig.Recorder().Log().empty());
    EXPECT_TRUE(m_Clock.Sleeps().empty());
}

// Clearing on its own reports the failure, while the combined call still succeeds and still paces.
// The failure is armed again before the second call.
TEST_F(FrameCycleTest, ShowAndClearIgnoresTheClearsResult)
{
    m_Rig.Setup().FailCall(D3D8::Call::Clear, E_FAIL, 1);
    EXPECT_FALSE(Renderer().ClearBackBuffer(7));
    m_Rig.Setup().FailCall(D3D8::Call::Clear, E_FAIL, 1);
    EXPECT_TRUE(Renderer().ShowAndClearBackBuffer(7));
    EXPECT_EQ(m_Clock.Sleeps().size(), 1u);
}

// The colour is stored in eight bits per channel, so reading it back gives the cut value: 0.5 *
// 255 = 127.5 becomes 127 and 0.25 * 255 = 63.75 becomes 63. Rounding would give 128 and 64.
TEST_F(FrameCycleTest, ClearColourPacksByTruncation)
{
    Renderer().SetClearColor(Math::Color(0.5f, 0.25f, 1.0f, 0.5f));
    const Math::Color color = Renderer().GetClearColor();
    EXPECT_FLOAT_EQ(color.r, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(color.g, 63.0f / 255.0f);
    EXPECT_FLOAT_EQ(color.b, 1.0f);
    EXPECT_FLOAT_EQ(color.a, 127.0f / 255.0f);
}

// The in-frame flag is what tells whether a frame is open; EndFrame returns false here even though
// it closes the frame.
TEST_F(FrameCycleTest, StartAndEndFrame)
{
    EXPECT_TRUE(Renderer().StartFrame());
    EXPECT_TRUE(Renderer().GetInFrame());
    EXPECT_FALSE(Renderer().EndFrame());
    EXPECT_FALSE(Renderer().GetInFrame());
    EXPECT_EQ(m_Rig.Calls(), (std::vector<LoggedCall>{LoggedCall::BeginScene, LoggedCall::EndScene}));

    m_Rig.Setup().FailCall(D3D8::Call::BeginScene, E_FAIL, 1);
    EXPECT_FALSE(Renderer().StartFrame());
    // The flag is set even when the scene could not begin, so callers cannot infer from a false
    // result that no frame is open. EndFrame below clears it again.
    EXPECT_TRUE(Renderer().GetInFrame());
    Renderer().EndFrame();

    EXPECT_TRUE(Renderer().DXSimulateStartFrame());
    EXPECT_TRUE(Renderer().GetInFrame());
    EXPECT_TRUE(Renderer().DXSimulateEndFrame());
    EXPECT_FALSE(Renderer().GetInFrame());
}

// While the device is lost no reset is tried, neither by StartFrame nor by a resize to another
// size. The loosables keep their resources, since Remove is not called either.
TEST_F(FrameCycleTest, LostDeviceStartsNoFrame)
{
    CountingLoosable object(m_Rig);
    Renderer().Register(&object);
    m_Rig.Recorder().SetCooperativeLevel(D3D8::CooperativeLevel::Lost);
    EXPECT_FALSE(Renderer().StartFrame());
    EXPECT_TRUE(m_Log.Contains("Device lost\n"));
    EXPECT_FALSE(Renderer().GetInFrame());
    EXPECT_TRUE(m_Rig.Recorder().Log().empty());
    EXPECT_FALSE(Renderer().ResizeDisplay(800, 600, false));
    EXPECT_EQ(object.removes, 0);
    Renderer().Unregister(&object);
}

// The first object is registered twice but notified once, so duplicates are ignored. The reset
// happens although the size is unchanged, and it comes before the scene begins.
TEST_F(FrameCycleTest, DeviceReadyToResetIsResetAtStartFrame)
{
    CountingLoosable first(m_Rig), second(m_Rig);
    Renderer().Register(&first);
    Renderer().Register(&second);
    Renderer().Register(&first);
    m_Rig.Recorder().SetCooperativeLevel(D3D8::CooperativeLevel::NotReset);

    EXPECT_TRUE(Renderer().StartFrame());
    EXPECT_TRUE(m_Log.Contains("Device not reset\n"));
    EXPECT_EQ(m_Rig.Calls(), (std::vector<LoggedCall>{LoggedCall::Reset, LoggedCall::BeginScene}));
    for (const CountingLoosable* object : {&first, &second})
    {
        EXPECT_EQ(object->removes, 1);
        EXPECT_EQ(object->restores, 1);
        EXPECT_FALSE(object->resetBeforeRemove);
        EXPECT_TRUE(object->resetBeforeRestore);
    }
    Renderer().Unregister(&first);
    Renderer().Unregister(&second);
}

// The frame still starts after a failed reset, so a true result does not mean that the loosables
// are restored.
TEST_F(FrameCycleTest, StartFrameIgnoresTheForcedResizesResult)
{
    CountingLoosable object(m_Rig);
    Renderer().Register(&object);
    m_Rig.Recorder().SetCooperativeLevel(D3D8::CooperativeLevel::NotReset);
    m_Rig.Setup().FailCall(D3D8::Call::Reset, E_FAIL, 1);
    EXPECT_TRUE(Renderer().StartFrame());
    EXPECT_EQ(object.removes, 1);
    EXPECT_EQ(object.restores, 0); // stays removed until a reset succeeds
    Renderer().Unregister(&object);
}

// The rig opens at 640 by 480. An unforced request for that size succeeds without touching the
// device or the loosables.
TEST_F(FrameCycleTest, ResizeToTheSameSizeChangesNothing)
{
    CountingLoosable object(m_Rig);
    Renderer().Register(&object);
    EXPECT_TRUE(Renderer().ResizeDisplay(640, 480, false));
    EXPECT_TRUE(m_Log.Contains("Resize engine canceled because requested size is the same as old size\n"));
    EXPECT_EQ(object.removes, 0);
    EXPECT_EQ(object.restores, 0);
    EXPECT_TRUE(m_Rig.Recorder().Log().empty());
    Renderer().Unregister(&object);
}

// Forcing skips the comparison of sizes, so the same 640 by 480 now causes a full cycle of remove,
// reset and restore.
TEST_F(FrameCycleTest, ForcedResizeResetsAroundTheLoosables)
{
    CountingLoosable object(m_Rig);
    Renderer().Register(&object);
    EXPECT_TRUE(Renderer().ResizeDisplay(640, 480, true));
    EXPECT_TRUE(m_Log.Contains("FS : 0\n"));
    EXPECT_EQ(object.removes, 1);
    EXPECT_EQ(object.restores, 1);
    EXPECT_EQ(m_Rig.Calls(), std::vector<LoggedCall>{LoggedCall::Reset});

    Renderer().Unregister(&object);
    Renderer().Unregister(&object); // not registered: nothing happens
    EXPECT_TRUE(Renderer().ResizeDisplay(640, 480, true));
    EXPECT_EQ(object.removes, 1);
}

// The viewport is kept as fractions of the display: a start and width of 0.5 give 400 pixels at a
// width of 800. The new size must also appear in the display info, the device's parameters and the
// manager's own copy.
TEST_F(FrameCycleTest, ResizeTakesTheNewSizeAndKeepsTheViewportFractions)
{
    Renderer().SetViewport(Math::Vec2(0.5f, 0.0f), Math::Vec2(0.5f, 1.0f));
    EXPECT_TRUE(Renderer().ResizeDisplay(800, 600, false));
    unsigned x, y, width, height;
    Renderer().GetDisplayViewport(&x, &y, &width, &height);
    EXPECT_EQ(x, 400u);
    EXPECT_EQ(y, 0u);
    EXPECT_EQ(width, 400u);
    EXPECT_EQ(height, 600u);
    EXPECT_EQ(Renderer().GetDisplayInfo()->Width, 800u);
    EXPECT_EQ(m_Rig.Recorder().PresentParameters().BackBufferWidth, 800u);
    EXPECT_EQ(Renderer().GetPresentParameters().BackBufferHeight, 600u);
}

// Remove has already been called by the time the reset fails, and it is not undone.
TEST_F(FrameCycleTest, FailedResetLeavesTheLoosablesRemoved)
{
    CountingLoosable object(m_Rig);
    Renderer().Register(&object);
    m_Rig.Setup().FailCall(D3D8::Call::Reset, E_FAIL, 1);
    EXPECT_FALSE(Renderer().ResizeDisplay(800, 600, false));
    EXPECT_EQ(object.removes, 1);
    EXPECT_EQ(object.restores, 0);
    Renderer().Unregister(&object);
}

TEST_F(FrameCycleTest, FullScreenAndAntiAliasingTakeEffectAtTheNextResize)
{
    // Both the back buffer format and the depth format must support the sample type, so it is
    // enabled for each.
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_D24S8})
        m_Rig.Setup().SetMultiSampleSupported(format, D3DMULTISAMPLE_4_SAMPLES, true);
    Renderer().SetFullScreen(true);
    Renderer().SetAntiAliasing(true);
    // The setters alone leave the device windowed; the resize below applies them.
    EXPECT_TRUE(m_Rig.Recorder().PresentParameters().Windowed);
    EXPECT_TRUE(Renderer().ResizeDisplay(800, 600, false));
    EXPECT_TRUE(m_Log.Contains("FS : 1\n"));
    const D3DPRESENT_PARAMETERS& p = m_Rig.Recorder().PresentParameters();
    EXPECT_FALSE(p.Windowed);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(Renderer().GetDisplayInfo()->FullScreenAA, 4u);
    // Turning it off shows in the display info at once, without another resize.
    Renderer().SetAntiAliasing(false);
    EXPECT_EQ(Renderer().GetDisplayInfo()->FullScreenAA, 0u);
}

// The counter is global rather than part of a rig, so it is put back to 0, the value this test
// expects at its start.
TEST(MissedFrames, StayWhatTheyAreSetTo)
{
    EXPECT_EQ(New3D::GetMissedFrames(), 0u);
    New3D::SetMissedFrames(3);
    EXPECT_EQ(New3D::GetMissedFrames(), 3u);
    New3D::SetMissedFrames(0);
}

} // namespace
