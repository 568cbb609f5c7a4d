// Engine start-up on the recording device over the start-up tree, in milliseconds: the whole of
// InitEngine, then its phases one by one, each after the earlier phases it needs (untimed): the
// managers, the display, the splash, the templates (with the spline ground's), the game.
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "New3D/DX8RenderManager.h"
#include "Vorn/MyApp.h"
#include "Vorn/SplinePieceTemplate.h"
#include "d3d8/Backend.h"
#include "support/StartUpTree.h"

#include <benchmark/benchmark.h>

namespace
{

// Each start needs a fresh tree and managers, made untimed: a fixed count keeps the run short.
constexpr int kStarts = 20;

enum Phase
{
    Managers,
    Display,
    Splash,
    Templates,
    Game,
};

void OpenDisplay(ShellTest::StartUpRig& rig)
{
    New3D::DX8RenderManager::Inst()->InitDisplay(D3D8::MainWindowToken(), &rig.Display());
}

void LoadTemplates()
{
    CF::ClassFactory::Inst().BuildInheritanceTable();
    CF::TemplateFactory::Inst().LoadTemplates("templates/", true, true);
    Vorn::SplinePieceTemplate::LoadAll();
}

// The phases before `phase` that it needs.
void Prepare(Phase phase, ShellTest::StartUpRig& rig)
{
    if (phase == Managers)
        return;
    MyApp::CreateManagers();
    if (phase == Display || phase == Templates)
        return;
    OpenDisplay(rig);
    MyApp::SelectLanguage();
    if (phase == Game)
        LoadTemplates();
}

void Run(Phase phase, ShellTest::StartUpRig& rig)
{
    switch (phase)
    {
    case Managers:
        MyApp::CreateManagers();
        break;
    case Display:
        OpenDisplay(rig);
        break;
    case Splash:
        MyApp::ShowSplash();
        break;
    case Templates:
        LoadTemplates();
        break;
    case Game:
        MyApp::InitGame();
        break;
    }
}

void BM_InitEngine(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            ShellTest::StartUpRig rig;
            state.ResumeTiming();
            if (!rig.Start())
                state.SkipWithError("the engine did not start");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetLabel("starts");
}
BENCHMARK(BM_InitEngine)->Unit(benchmark::kMillisecond)->Iterations(kStarts);

void BM_InitEnginePhase(benchmark::State& state)
{
    const auto phase = static_cast<Phase>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            ShellTest::StartUpRig rig;
            Prepare(phase, rig);
            state.ResumeTiming();
            Run(phase, rig);
            state.PauseTiming();
            rig.App().Shutdown();
        }
        state.ResumeTiming();
    }
    const char* const names[] = {"managers", "display", "splash", "templates", "game"};
    state.SetLabel(names[phase]);
}
BENCHMARK(BM_InitEnginePhase)->DenseRange(Managers, Game)->Unit(benchmark::kMillisecond)->Iterations(kStarts);

} // namespace
