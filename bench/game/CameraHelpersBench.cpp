// Microseconds per call of the points of interest manager's step (256 records in use, 16 trackers), of
// the automatic camera's choice over 256 valid records, and of the drawing helpers on typical sizes.
#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "System/Random.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/DrawHelpers.h"
#include "Vorn/PointOfInterestManager.h"
#include "support/PieceRig.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace GameBench
{
namespace
{

// Records of mixed priorities that never expire.
void FillPool(Vorn::PointOfInterestManager& manager, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Vorn::PointOfInterest* point = nullptr;
        // Add hands the record back through its reference argument, and it is used unchecked, so
        // count must not exceed the records still free in the pool.
        manager.Add(point);
        point->SetPosition(Math::Vec3(static_cast<float>(i), 0.0f, 100.0f), 0);
        // Priorities cycle through 0 to 7, so a pool of 256 holds 32 records of each.
        point->SetPriority(i % 8);
    }
}

void ManagerStep(benchmark::State& state)
{
    PieceTest::PieceRig rig;
    // The manager is a single shared instance: each benchmark that needs one creates it and
    // destroys it at its end, so that the next starts with a fresh pool.
    Vorn::PointOfInterestManager& manager = Vorn::PointOfInterestManager::CreateInst();
    // The trackers' records fill the pool.
    FillPool(manager, Vorn::PointOfInterestManager::PoolSize - Vorn::PointOfInterestManager::TrackerCount);
    for (std::uint32_t i = 0; i < Vorn::PointOfInterestManager::TrackerCount; ++i)
    {
        const System::EntityId id = 100 + i;
        rig.Add(id, "body" + std::to_string(i))
            ->SetPosition(Math::Vec3(static_cast<float>(i) * 10.0f, 0.0f, 0.0f));
        // The new entity is flushed into the manager before a tracker is set on its id.
        rig.Manager().Flush();
        manager.GetAABBPointOfInterest(id)->Init(3, id, Math::Vec2(4.0f, 4.0f));
    }
    for (auto _ : state)
        manager.Update(20.0f);
    // The rate divides iterations times 1e-6 by the elapsed seconds, and the inversion turns that
    // into microseconds per call: 1 000 calls in 0.002 s give 0.001 / 0.002 = 0.5, inverted to 2.
    state.counters["us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Vorn::PointOfInterestManager::DestroyInst();
}
BENCHMARK(ManagerStep);

void ChoosePointOfInterest(benchmark::State& state)
{
    PieceTest::PieceRig rig;
    Vorn::PointOfInterestManager& manager = Vorn::PointOfInterestManager::CreateInst();
    // No trackers are set up here, so the plain records take the whole pool.
    FillPool(manager, Vorn::PointOfInterestManager::PoolSize);
    // A fixed seed makes the random draws the same from run to run.
    Tsrand(99, 0);
    Cam::ICameraMode::RegClass();
    Vorn::AutomaticCameraMode::RegClass();
    std::unique_ptr<Vorn::AutomaticCameraMode> mode(
        static_cast<Vorn::AutomaticCameraMode*>(Vorn::AutomaticCameraMode::Inst()));
    for (auto _ : state)
    {
        mode->ChoosePointOfInterest();
        benchmark::DoNotOptimize(mode->GetCurrentPoint());
    }
    state.counters["us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Released by hand because the pointer would otherwise outlive the manager, which is destroyed
    // on the next line, before the end of the scope.
    mode.reset();
    Vorn::PointOfInterestManager::DestroyInst();
}
BENCHMARK(ChoosePointOfInterest);

void Tube(benchmark::State& state)
{
    constexpr unsigned Rings = 64;
    constexpr unsigned Sides = 12;
    std::vector<Math::Mat4> frames(Rings, Math::Mat4::Identity);
    for (unsigned i = 0; i < Rings; ++i)
        frames[i].SetPosition(Math::Vec3(static_cast<float>(i), 0.0f, 0.0f));
    const std::vector<Math::Mat3> rotations(Rings, Math::Mat3::Identity);
    // Sized for exactly one tube: 13 vertices on each of 64 rings make 832, and 63 gaps of 12
    // sides with two triangles each make 4 536 indices.
    Vorn::LitDrawBatch batch((Sides + 1) * Rings, 2, (Rings - 1) * Sides * 6);
    for (auto _ : state)
    {
        // The batch has room for one tube only, so it is emptied before each one.
        batch.Reset();
        Vorn::AddLitTube(frames.data(), rotations.data(), Rings, 0.5f, Sides, batch, 1, 1.0f, 8.0f);
    }
    state.counters["us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Tube);

void Ribbon(benchmark::State& state)
{
    constexpr unsigned Points = 100;
    std::vector<Math::Vec3> points;
    // The height climbs from 0 to 6 and drops back every seven points, so the ribbon keeps
    // changing direction instead of running straight.
    for (unsigned i = 0; i < Points; ++i)
        points.emplace_back(static_cast<float>(i), static_cast<float>(i % 7), 0.0f);
    // Two vertices for each point, 200 in all, and no indices.
    Vorn::ColoredDrawBatch batch(2 * Points, 2, 0);
    for (auto _ : state)
    {
        batch.Reset();
        Vorn::AddColoredRibbon(batch, 1, Points, 1.0f, 0.5f, 0.25f, 1.0f, 0.0f, 0.1f, points.data(), 0.8f,
                               1.0f);
    }
    state.counters["us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Ribbon);

} // namespace
} // namespace GameBench
