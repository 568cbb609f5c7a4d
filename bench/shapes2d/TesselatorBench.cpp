// The tessellator on closed wavy ground, a sine-shaped top over a flat bottom: Process on
// the whole outline, and UpdateSimpleContours run once per point as an outline is drawn
// (the reference) against the contour builder that the spline fill uses.
#include "Tesselator/ContourBuilder.h"
#include "Tesselator/Tesselator.h"
#include "support/Contours.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_ProcessWavyGround(benchmark::State& state)
{
    const System::TVector<Math::Vec3> contour = TesselateTest::WavyGround(static_cast<int>(state.range(0)));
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

// The ground's outline drawn point by point, each point prepared for by
// UpdateSimpleContours once the outline holds three, then closed on its first point, as
// the fill of a closed spline is sampled: every loop ends up in the contour list.
void BM_DrawWavyGroundOutline(benchmark::State& state)
{
    const System::TVector<Math::Vec3> ground = TesselateTest::WavyGround(static_cast<int>(state.range(0)));
    System::TVector<Math::Vec3> outline;
    System::TVector<System::TVector<Math::Vec3>> contours;
    for (auto _ : state)
    {
        outline.clear();
        contours.clear();
        for (size_t i = 0; i <= ground.size(); ++i)
        {
            const Math::Vec3& point = ground[i == ground.size() ? 0 : i];
            if (outline.size() >= 3)
                Tesselator::UpdateSimpleContours(outline, point, contours);
            outline.push_back(point);
        }
        benchmark::DoNotOptimize(contours.data());
    }
    if (contours.empty())
        state.SkipWithError("the outline did not close");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DrawWavyGroundOutline)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same outline through the contour builder.
void BM_BuildWavyGroundOutline(benchmark::State& state)
{
    const System::TVector<Math::Vec3> ground = TesselateTest::WavyGround(static_cast<int>(state.range(0)));
    size_t contourCount = 0;
    for (auto _ : state)
    {
        Tesselator::ContourBuilder outline;
        for (size_t i = 0; i <= ground.size(); ++i)
            outline.Add(ground[i == ground.size() ? 0 : i]);
        const System::TVector<System::TVector<Math::Vec3>> contours = outline.Contours();
        contourCount = contours.size();
        benchmark::DoNotOptimize(contours.data());
    }
    if (contourCount == 0)
        state.SkipWithError("the outline did not close");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildWavyGroundOutline)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
