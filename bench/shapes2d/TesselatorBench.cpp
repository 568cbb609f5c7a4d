// Tesselator::Process on closed wavy ground: a sine-shaped top over a flat bottom.
#include "Tesselator/Tesselator.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

System::TVector<Math::Vec3> WavyGround(int pointCount)
{
    const int topCount = pointCount - 2;
    const float width = 600.0f;
    System::TVector<Math::Vec3> contour;
    for (int i = 0; i < topCount; ++i)
    {
        const float x = -width / 2 + width * i / (topCount - 1);
        const float y = 20.0f + 8.0f * std::sin(x * 0.05f) + 3.0f * std::sin(x * 0.31f);
        contour.push_back(Math::Vec3(x, y, 0.0f));
    }
    contour.push_back(Math::Vec3(width / 2, -50.0f, 0.0f));
    contour.push_back(Math::Vec3(-width / 2, -50.0f, 0.0f));
    return contour;
}

void BM_ProcessWavyGround(benchmark::State& state)
{
    const System::TVector<Math::Vec3> contour = WavyGround(static_cast<int>(state.range(0)));
    System::TVector<Math::Vec3> triangles;
    if (!Tesselator::Process(contour, triangles) || triangles.size() != 3 * (contour.size() - 2))
    {
        state.SkipWithError("the ground was not triangulated whole");
        return;
    }
    for (auto _ : state)
    {
        const bool done = Tesselator::Process(contour, triangles);
        benchmark::DoNotOptimize(done);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProcessWavyGround)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
