// The decoration brush: one paint attempt (tries, thinning and all) in the middle of a spline holding 5 000
// instances of the brush's meshes, in milliseconds. Each attempt starts from the same decorations.
#include "System/Random.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineDecoration.h"
#include "support/PieceRig.h"
#include "support/SplineShapes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr int InstanceCount = 5000;

void PaintOnACrowdedSpline(benchmark::State& state)
{
    PieceTest::PieceRig rig;
    Vorn::LevelProperties::RegClass();
    Vorn::SplineDecoration::RegClass();
    PieceTest::Owned<Vorn::LevelProperties> level(
        static_cast<Vorn::LevelProperties*>(Vorn::LevelProperties::Inst()));
    PieceTest::Owned<Vorn::SplineDecoration> brush(
        static_cast<Vorn::SplineDecoration*>(Vorn::SplineDecoration::Inst()));
    // The %d stands for a mesh number; the instances below are named grass0 to grass3 to go with
    // the four meshes set here.
    brush->SetMeshTemplateName(System::TString("grass%d"));
    brush->SetNumMeshes(4);
    brush->SetBrushSize(30.0f);
    brush->SetDensity(1.0f);

    Vorn::Spline spline;
    PieceTest::ShapeSpline(spline, {{0, 0, 0}, {2500, 400, 0}, {5000, 0, 0}}, false);
    for (int i = 0; i < InstanceCount; ++i)
    {
        Vorn::SplineDecorationInstance& instance = Vorn::SplineDecoration::AddDecoration(spline);
        // Positions are spread evenly from 0 up to just under 1: instance 2500 sits at 0.5 and the
        // last, 4999, at 0.9998. The cast keeps the division from being an integer one, which
        // would give 0 for every instance.
        instance.ArcPosition = static_cast<float>(i) / InstanceCount;
        instance.MeshId = level->GetMeshId(System::TString("grass") + std::to_string(i % 4).c_str(), true);
    }
    // A copy, not a reference: painting changes the spline's own list, and this one must stay as
    // it was.
    const System::TVector<Vorn::SplineDecorationInstance> start = spline.Decorations;
    // Seeded once, before the loop, so runs are repeatable while successive attempts go on drawing
    // from one sequence.
    Tsrand(99, 0);
    for (auto _ : state)
    {
        Vorn::SplineDecoration::PaintDecoration(spline, *brush, Math::Vec3(2500, 300, 0), *level);
        state.PauseTiming();
        // Without this each attempt would start from the result of the one before. Copying 5 000
        // instances back is kept off the clock.
        spline.Decorations = start;
        state.ResumeTiming();
    }
}
BENCHMARK(PaintOnACrowdedSpline)->Unit(benchmark::kMillisecond);

} // namespace
