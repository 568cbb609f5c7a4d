// Time per fixed step of the comparison scenes, how it splits between our collision passes (pre-step
// pairs and contacts, post-step sweeps) and the engine's quick-step solver, and the passes' own time per
// step: on the game's own settings, and on the settings of the other engines' benchmark (box2d_bench
// builds the same scenes from the same settings).
#include "System/Deterministic.h"
#include "support/PhysicsScenes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace GameBench
{
namespace
{

using Clock = std::chrono::steady_clock;

void StartEngineOnce()
{
    static GameTest::EngineSession session;
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void RunScene(
    benchmark::State& state,
    const std::function<std::unique_ptr<GameTest::PhysicsScene>(const GameTest::SceneSettings&)>& build,
    const GameTest::SceneSettings& settings)
{
    StartEngineOnce();
    Clock::duration collision{};
    Clock::duration solver{};
    std::int64_t steps = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        System::Deterministic::Reset();
        std::unique_ptr<GameTest::PhysicsScene> scene = build(settings);
        Flatland::World& world = scene->GetWorld();
        state.ResumeTiming();
        for (int step = 0; step < settings.steps; ++step)
        {
            const Clock::time_point start = Clock::now();
            world.PreStep();
            const Clock::time_point preStepped = Clock::now();
            world.Step(settings.stepSeconds);
            const Clock::time_point stepped = Clock::now();
            world.PostStep();
            const Clock::time_point end = Clock::now();
            collision += (preStepped - start) + (end - stepped);
            solver += stepped - preStepped;
        }
        steps += settings.steps;
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    const double total = Seconds(collision + solver);
    state.counters["ms_per_step"] = benchmark::Counter(total * 1000.0 / double(steps));
    state.counters["collision_share"] = benchmark::Counter(Seconds(collision) / total);
    // Our passes alone, apart from the engine's solver.
    state.counters["collision_ms_per_step"] = benchmark::Counter(Seconds(collision) * 1000.0 / double(steps));
    state.counters["solver_share"] = benchmark::Counter(Seconds(solver) / total);
}

void BM_BoxPyramid(benchmark::State& state)
{
    RunScene(state, GameTest::BuildPyramid, GameTest::SceneSettings());
}

void BM_CircleBin(benchmark::State& state)
{
    RunScene(state, GameTest::BuildCircleBin, GameTest::SceneSettings());
}

void BM_ComparisonPyramid(benchmark::State& state)
{
    RunScene(state, GameTest::BuildPyramid, GameTest::ComparisonSettings());
}

void BM_ComparisonCircleBin(benchmark::State& state)
{
    RunScene(state, GameTest::BuildCircleBin, GameTest::ComparisonSettings());
}

BENCHMARK(BM_BoxPyramid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircleBin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComparisonPyramid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComparisonCircleBin)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace GameBench
