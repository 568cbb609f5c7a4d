// The ropes: a played step with 50 hanging ropes of 40 segments, each rope's update and camera pass, and the
// search for a creature's grab point over a rope of 200 segments; a played step with 20 rockers, each
// carrying 5 crates.
#include "Entities/EntitiesManager.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/LevelContext.h"
#include "Vorn/Rocker.h"
#include "Vorn/Rope.h"
#include "support/LevelPlay.h"
#include "support/MechanismRig.h"
#include "support/PhysicsScene.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr System::EntityId FirstRope = 0x4B300000;
constexpr int Ropes = 50;

// Lays the rope out level, from position towards +x, and fixes its start. It is not hanging yet
// when the level begins: it has to swing down as the steps run.
Vorn::Rope& AddRope(GameTest::LevelBuilder& builder, System::EntityId id, const Math::Vec2& position,
                    float length)
{
    auto* rope = static_cast<Vorn::Rope*>(Vorn::Rope::Inst());
    rope->SetVector(Math::Vec2(length, 0.0f));
    rope->SetSegmentDensity(1.0f);
    rope->SetStartFixed(true);
    rope->SetCanBeGrabbed(true);
    rope->SetCollisionMask(GameTest::LevelBuilder::BodyMask(id));
    builder.AddPiece(rope, id, position);
    return *rope;
}

void AddHangingRopes(GameTest::LevelBuilder& builder)
{
    // Starts are 2.5 apart while the ropes are 40 long, so when first laid out each one lies
    // across the starts of up to 15 others.
    for (int i = 0; i < Ropes; ++i)
        AddRope(builder, FirstRope + static_cast<System::EntityId>(i),
                Math::Vec2(-65.0f + 2.5f * static_cast<float>(i), 100.0f), 40.0f);
}

void HangingRopesInAStep(benchmark::State& state)
{
    static GameTest::EngineSession session;
    MechanismTest::MechanismRig rig;
    Vorn::LitDrawBatch batch(200000, 64, 600000);
    // Both batch slots of the context share this one batch. It is a local destroyed before the
    // rig, so both pointers are cleared at the end.
    rig.Rig().Page().GetContext().SecondLitBatch = &batch;
    rig.Rig().Page().GetContext().LitBatch = &batch;
    MechanismTest::SetExtras(&AddHangingRopes);
    GameTest::LevelPlay play(rig.Rig(), &MechanismTest::BuildWithExtras);
    play.Play();
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (auto _ : state)
    {
        // The step comes first, so the camera pass works on the ropes' latest shape. The batch is
        // emptied in between, to hold one pass at a time. The time also includes looking up each
        // of the 50 ropes by id.
        play.Step();
        batch.Reset();
        for (int i = 0; i < Ropes; ++i)
            static_cast<Vorn::Rope*>(entities.QueryEntity(FirstRope + static_cast<System::EntityId>(i)))
                ->CameraUpdate(rig.Rig().Camera(), 0);
    }
    play.Stop();
    rig.Rig().Page().GetContext().SecondLitBatch = nullptr;
    rig.Rig().Page().GetContext().LitBatch = nullptr;
}
BENCHMARK(HangingRopesInAStep)->Unit(benchmark::kMillisecond);

void AddLongRope(GameTest::LevelBuilder& builder)
{
    AddRope(builder, FirstRope, Math::Vec2(-40.0f, 120.0f), 200.0f);
}

void FindingAGrabPointOnALongRope(benchmark::State& state)
{
    static GameTest::EngineSession session;
    MechanismTest::MechanismRig rig;
    MechanismTest::SetExtras(&AddLongRope);
    GameTest::LevelPlay play(rig.Rig(), &MechanismTest::BuildWithExtras);
    play.Play();
    auto& rope = *static_cast<Vorn::Rope*>(Entities::EntitiesManager::Inst().QueryEntity(FirstRope));
    rope.SetGrabRatio(0.0f);
    Math::Vec2 grab;
    Vorn::VornObject* segment = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(rope.FindGrabPoint(Math::Vec2(-10.0f, 110.0f), grab, segment));
    play.Stop();
}
// No unit is given, so this result is in nanoseconds, unlike the milliseconds of the other two.
BENCHMARK(FindingAGrabPointOnALongRope);

constexpr System::EntityId FirstRocker = 0x4B310000;
constexpr System::EntityId FirstLoad = 0x4B320000;
constexpr int Rockers = 20;
constexpr int LoadsPerRocker = 5;

void AddLoadedRockers(GameTest::LevelBuilder& builder)
{
    for (int i = 0; i < Rockers; ++i)
    {
        const System::EntityId id = FirstRocker + static_cast<System::EntityId>(i);
        auto* rocker = static_cast<Vorn::Rocker*>(Vorn::Rocker::Inst());
        rocker->SetShapeType(Vorn::ST_Rect);
        rocker->SetSize(Math::Vec2(10.0f, 1.0f));
        rocker->SetMaxAngle(0.5f);
        rocker->SetCollisionMask(GameTest::LevelBuilder::BodyMask(id));
        // Rockers are 10 wide but only 6.5 apart, so neighbours would overlap at one height.
        // Cycling through four heights puts those on the same level 26 apart, which leaves 16
        // clear.
        const Math::Vec2 at(-65.0f + 6.5f * static_cast<float>(i), 20.0f + 4.0f * static_cast<float>(i % 4));
        builder.AddPiece(rocker, id, at);
        for (int k = 0; k < LoadsPerRocker; ++k)
            builder.AddCrate(FirstLoad + static_cast<System::EntityId>(i * LoadsPerRocker + k),
                             at + Math::Vec2(-4.0f + 2.0f * static_cast<float>(k), 1.5f),
                             Math::Vec2(1.0f, 1.0f));
    }
}

void LoadedRockersInAStep(benchmark::State& state)
{
    static GameTest::EngineSession session;
    MechanismTest::MechanismRig rig;
    MechanismTest::SetExtras(&AddLoadedRockers);
    GameTest::LevelPlay play(rig.Rig(), &MechanismTest::BuildWithExtras);
    play.Play();
    // The crates settle on their rockers and keep touching them.
    play.Steps(25);
    for (auto _ : state)
        play.Step();
    play.Stop();
}
BENCHMARK(LoadedRockersInAStep)->Unit(benchmark::kMillisecond);

} // namespace
