// Play on the editor page: a level of 2 000 crates written to the snapshot, cleared, read back and started
// as a real game, in milliseconds, with pieces per second (Stop, untimed, gives the level back each time).
#include "TestSupport/LogCapture.h"
#include "Vorn/LevelEditor.h"
#include "support/EditorRig.h"
#include "support/PhysicsScene.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int CrateCount = 2000;

void PlayLevel(benchmark::State& state)
{
    static GameTest::EngineSession engine;
    TestSupport::LogCapture quiet;
    EditorTest::EditorRig rig;
    for (int i = 0; i < CrateCount; ++i)
        rig.AddCrate(2.5f * static_cast<float>(i % 100), 2.5f * static_cast<float>(i / 100));
    for (auto _ : state)
    {
        rig.Page().Play(false, false);
        state.PauseTiming();
        rig.Page().Stop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * CrateCount);
}

BENCHMARK(PlayLevel)->Unit(benchmark::kMillisecond);

} // namespace
