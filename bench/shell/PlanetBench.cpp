// Level-select planets: eight planets of 50 levels, each frame one entities-manager update (the motion,
// one planet active and driving the camera) and the camera pass of every planet (markers, labels and
// paths into the display list), in microseconds per planet and frame.
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "Vorn/Planet.h"
#include "support/PlanetRig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr int kPlanets = 8;

const char* const kNames[kPlanets] = {"mountains",  "ice",        "space", "DSmountains",
                                      "mountains2", "mountains3", "ice2",  "DSice"};

void BM_PlanetFrame(benchmark::State& state)
{
    ShellTest::PlanetRig rig;
    rig.AddPlanetMesh("fifty", ShellTest::CircleTags(50, 100.0f, 0.12f), 100.0f);
    std::vector<Vorn::Planet*> planets;
    for (int i = 0; i < kPlanets; ++i)
    {
        rig.Unlock(i, 50);
        for (int level = 0; level < 25; ++level)
            rig.Profile().SetLevelScore(i, level, 100);
        const float angle = static_cast<float>(i) * 0.785f;
        planets.push_back(
            rig.AddPlanet(kNames[i], Math::Vec3(std::cos(angle), 0.0f, std::sin(angle)) * 900.0f, "fifty"));
        planets.back()->SetControlledCamera(&rig.CameraMode());
    }
    planets.front()->SetActive(true, true);
    New3D::DX8DisplayList& list = *New3D::DX8DisplayManager::Inst()->GetMainDisplayList();
    // Past the paths' growth, so every path is drawn whole.
    for (int step = 0; step < 200; ++step)
        rig.Step();
    for (auto _ : state)
    {
        rig.Step();
        for (Vorn::Planet* planet : planets)
            planet->CameraUpdate(rig.Camera(), 0);
        list.Clear();
        rig.Log().Clear();
    }
    // Seconds per planet and frame, shown with its prefix ("22us").
    state.counters["per_planet"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPlanets,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanetFrame)->Unit(benchmark::kMicrosecond);

} // namespace
