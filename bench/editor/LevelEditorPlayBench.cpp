// One Play of a 2 000-piece level on the editor page: the snapshot written, the level cleared and read
// back from it, and a game started on it, in milliseconds, with pieces per second. Stop is not timed.
#include "Entities/EntitiesManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/LevelEditor.h"
#include "support/EditorRig.h"
#include "support/PhysicsScene.h"
#include "support/TestGame.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int PlayedPieceCount = 2000;

Vorn::IGame* MakeBenchGame(Vorn::LevelContext& /*context*/)
{
    return new GameTest::TestGame();
}

void PlayLevel(benchmark::State& state)
{
    GameTest::EngineSession engine;
    TestSupport::LogCapture quiet;
    EditorTest::EditorRig rig;
    rig.Page().SetGameFactory(&MakeBenchGame);
    for (int i = 0; i < PlayedPieceCount; ++i)
        rig.AddCrate(2.5f * static_cast<float>(i % 100), 2.5f * static_cast<float>(i / 100));
    for (auto _ : state)
    {
        rig.Page().Play(false, true);
        state.PauseTiming();
        rig.Page().Stop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * PlayedPieceCount);
}

BENCHMARK(PlayLevel)->Unit(benchmark::kMillisecond);

} // namespace
