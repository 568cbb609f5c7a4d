/*
 * Checks the manager's clock with tables of pre-passes. Each row sets the forced rate and the time
 * scale, may ask for a pause, runs PreExecute and then compares the readings, so later rows build
 * on the time gathered by earlier ones.
 */
#include "support/SceneRig.h"

#include <gtest/gtest.h>

using EntityTest::SceneRig;

namespace
{

// One pre-pass and what the clock reads after it.
struct Tick
{
    float frameMs;
    // Below zero the measured step is used.
    float forcedRate;
    float timeScale;
    bool pauseOneFrame;
    // The sum of whole measured milliseconds, untouched by scale, forced rate or pause.
    unsigned time;
    float timeLast;
    float frameLast;
};

void RunTicks(const std::vector<Tick>& ticks)
{
    // A new rig for each table starts the clock at zero.
    SceneRig rig;
    Entities::EntitiesManager& manager = rig.Manager();
    unsigned count = 0;
    for (const Tick& tick : ticks)
    {
        SCOPED_TRACE(testing::Message() << "pre-pass " << count << " of " << tick.frameMs << " ms");
        manager.SetForcedUpdateRate(tick.forcedRate);
        manager.SetTimeScale(tick.timeScale);
        if (tick.pauseOneFrame)
            manager.PauseOneFrame();
        manager.PreExecute(tick.frameMs);
        EXPECT_EQ(manager.GetUpdateCount(), ++count);
        EXPECT_EQ(manager.GetTime(), tick.time);
        EXPECT_FLOAT_EQ(manager.GetTimeLast(), tick.timeLast);
        EXPECT_NEAR(manager.GetFrameLast(), tick.frameLast, 1e-5f);
    }
}

TEST(ClockTest, TheMeasuredStepIsScaled)
{
    // 20 ms at half speed give a step of 10, or 10 * 60 / 1000 = 0.6 frames.
    RunTicks({{20.0f, -1.0f, 0.5f, false, 20, 10.0f, 0.6f}, {40.0f, -1.0f, 1.0f, false, 60, 40.0f, 2.4f}});
}

TEST(ClockTest, AForcedRateOfZeroOrMoreReplacesTheMeasuredStep)
{
    // A forced step is not scaled and leaves the frame step at its last measured value, here 1.2.
    RunTicks({{20.0f, -1.0f, 1.0f, false, 20, 20.0f, 1.2f},
              {50.0f, 20.0f, 0.25f, false, 70, 20.0f, 1.2f},
              {50.0f, 0.0f, 1.0f, false, 120, 0.0f, 1.2f},
              {20.0f, -0.5f, 1.0f, false, 140, 20.0f, 1.2f}});
}

TEST(ClockTest, PauseOneFrameGivesExactlyOneStepOfZero)
{
    // The pause wins over the forced rate.
    RunTicks({{20.0f, 20.0f, 1.0f, false, 20, 20.0f, 0.0f},
              {20.0f, 20.0f, 1.0f, true, 40, 0.0f, 0.0f},
              {20.0f, -1.0f, 1.0f, false, 60, 20.0f, 1.2f}});
}

TEST(ClockTest, OnlyWholeMillisecondsCount)
{
    // The clock starts at the first pre-pass with whole milliseconds.
    RunTicks({{0.6f, -1.0f, 1.0f, false, 0, 0.0f, 0.0f},
              {20.9f, -1.0f, 1.0f, false, 20, 20.0f, 1.2f},
              {0.6f, -1.0f, 1.0f, false, 20, 0.0f, 0.0f},
              {-5.0f, -1.0f, 1.0f, false, 20, 0.0f, 0.0f}});
}

TEST(ClockTest, FramesCountSixtiethsOfASecond)
{
    SceneRig rig;
    Entities::EntitiesManager& manager = rig.Manager();
    for (int i = 0; i < 3; ++i)
        manager.PreExecute(50.0f);
    // 150 ms * 60 / 1000 = 9 frames.
    EXPECT_NEAR(manager.GetFrame(), 9.0f, 1e-4f);
    EXPECT_EQ(manager.GetTime(), 150u);
}

} // namespace
