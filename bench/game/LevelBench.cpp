// A played level of 500 pieces (10 spline grounds, 40 static boxes, 450 crates and balls in piles of
// five) against the 20 ms of a fixed step: the whole step as the page runs it (the entities' pre-pass,
// the game's update, every piece's update), its mean and worst over steps 1-250 (the piles settling)
// and 251-500 (at rest); and the checkpoint of that level with 20 counter pieces written and restored.
#include "System/AutoMemStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Game.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"
#include "support/LevelRig.h"
#include "support/PhysicsScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace GameBench
{
namespace
{

using Clock = std::chrono::steady_clock;

void StartEngineForLevels()
{
    static GameTest::EngineSession session;
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct StepSpan
{
    double Total = 0.0;
    double Worst = 0.0;
    int Steps = 0;

    void Add(double ms)
    {
        Total += ms;
        Worst = std::max(Worst, ms);
        ++Steps;
    }
    double Mean() const { return Steps ? Total / Steps : 0.0; }
};

void BM_LevelFixedStep(benchmark::State& state)
{
    StartEngineForLevels();
    GameTest::LevelRig rig;
    if (!rig.Ok())
    {
        state.SkipWithError("the display did not open");
        return;
    }
    TestSupport::LogCapture quiet;
    StepSpan settling;
    StepSpan resting;
    std::size_t bodies = 0;
    for (auto _ : state)
    {
        GameTest::LevelPlay play(rig, &GameTest::BenchLevel::Build);
        play.Play();
        play.Game().StartMiniLevel();
        double total = 0.0;
        for (int step = 1; step <= 500; ++step)
        {
            const Clock::time_point start = Clock::now();
            play.Step();
            const double ms = Milliseconds(Clock::now() - start);
            (step <= 250 ? settling : resting).Add(ms);
            total += ms;
            quiet.Clear();
        }
        state.SetIterationTime(total / 1000.0);
        // Bodies lost out of the level would leave another load to measure.
        bodies = play.Game().GetDynamicBodies().size();
    }
    state.counters["mean_ms_1_250"] = settling.Mean();
    state.counters["worst_ms_1_250"] = settling.Worst;
    state.counters["mean_ms_251_500"] = resting.Mean();
    state.counters["worst_ms_251_500"] = resting.Worst;
    state.counters["goal_ms"] = 20.0;
    state.counters["dynamic_bodies"] = static_cast<double>(bodies);
}
BENCHMARK(BM_LevelFixedStep)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The level played 50 steps, so that the checkpoint holds the counters' records.
void RunCheckpoint(benchmark::State& state, bool restore)
{
    StartEngineForLevels();
    GameTest::LevelRig rig;
    if (!rig.Ok())
    {
        state.SkipWithError("the display did not open");
        return;
    }
    TestSupport::LogCapture quiet;
    GameTest::LevelPlay play(rig, &GameTest::BenchLevel::Build);
    play.Play();
    play.Steps(50);
    play.Game().SaveCheckpoint();
    for (auto _ : state)
    {
        if (restore)
            play.Game().RestoreCheckpoint(50);
        else
            play.Game().SaveCheckpoint();
        quiet.Clear();
    }
    state.counters["bytes"] = static_cast<double>(play.Stream().GetSize());
}

void BM_SaveCheckpoint(benchmark::State& state)
{
    RunCheckpoint(state, false);
}
BENCHMARK(BM_SaveCheckpoint)->Unit(benchmark::kMicrosecond);

void BM_RestoreCheckpoint(benchmark::State& state)
{
    RunCheckpoint(state, true);
}
BENCHMARK(BM_RestoreCheckpoint)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace GameBench
