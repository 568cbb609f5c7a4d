// The launchers: a played step of 100 canons each holding a piece (their updates and bone passes), one
// canon's trajectory arrow, and 1 000 bounces off a round bouncer.
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "Vorn/Animated.h"
#include "Vorn/Bouncer.h"
#include "Vorn/Canon.h"
#include "support/HazardModels.h"
#include "support/HazardScene.h"
#include "support/LevelPlay.h"
#include "support/PhysicsScene.h"

#include <benchmark/benchmark.h>

namespace
{

// Canon i is paired with ball i: both ids are their base plus the same index, and the touch loop
// below depends on it.
constexpr System::EntityId FirstLauncher = 0x4A400000;
constexpr System::EntityId FirstHeld = 0x4A410000;
constexpr int Canons = 100;
constexpr int Bounces = 1000;

// The piece must exist and be a T, as the cast and the dereference are unchecked.
template <class T> T& FindLauncher(System::EntityId id)
{
    return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

// Must run before the level is built, since the canons ask for this model by the name
// "benchcanon". Both tags lie on the x axis, ARRO at 7 and ATTA 2 behind it at 5.
void WriteCanonModel(HazardTest::HazardScene& scene)
{
    Math::Mat4 mouth = Math::Mat4::Identity;
    mouth.SetPosition(Math::Vec3(7.0f, 0.0f, 0.0f));
    Math::Mat4 holder = Math::Mat4::Identity;
    holder.SetPosition(Math::Vec3(5.0f, 0.0f, 0.0f));
    HazardTest::WriteTaggedModel(scene.Rig().Meshes(), "benchcanon", {System::FourCC("BODY")},
                                 {{System::FourCC("ARRO"), mouth}, {System::FourCC("ATTA"), holder}});
}

Vorn::Animated& AddHeldBall(GameTest::LevelBuilder& builder, System::EntityId id, const Math::Vec2& at)
{
    auto* ball = static_cast<Vorn::Animated*>(Vorn::Animated::Inst());
    ball->SetShapeType(Vorn::ST_Circle);
    ball->SetSize(Math::Vec2(2.0f, 2.0f));
    // Without gravity the ball stays where it was put until the benchmark hands it over.
    ball->SetGravityApplies(false);
    ball->SetUsesAnimations(false);
    builder.AddPiece(ball, id, at);
    return *ball;
}

// Ten rows of ten canons above the headless level, a ball beside each.
void AddCanons(GameTest::LevelBuilder& builder)
{
    for (int i = 0; i < Canons; ++i)
    {
        const Math::Vec2 spot(-65.0f + 13.0f * static_cast<float>(i % 10),
                              70.0f + 10.0f * static_cast<float>(i / 10));
        auto* canon = static_cast<Vorn::Canon*>(Vorn::Canon::Inst());
        canon->SetModel(System::TString("benchcanon"));
        canon->SetShapeType(Vorn::ST_Rect);
        canon->SetSize(Math::Vec2(8.0f, 6.0f));
        canon->SetFixed(true);
        canon->SetGravityApplies(false);
        builder.AddPiece(canon, FirstLauncher + static_cast<System::EntityId>(i), spot);
        // By the sizes set here, a ball 5 above its canon has its lower edge at 4 and the canon's
        // top is at 3. That leaves a gap of 1, so the two do not start in contact.
        AddHeldBall(builder, FirstHeld + static_cast<System::EntityId>(i), spot + Math::Vec2(0.0f, 5.0f));
    }
}

void CanonsHoldingAPieceEachInAStep(benchmark::State& state)
{
    static GameTest::EngineSession session;
    HazardTest::HazardScene scene;
    WriteCanonModel(scene);
    HazardTest::SetExtras(&AddCanons);
    GameTest::LevelPlay play(scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    play.Step();
    // Calls the touch handler directly with a TouchEvent instead of waiting for a collision, so
    // each canon is given its own ball before timing starts.
    for (int i = 0; i < Canons; ++i)
        FindLauncher<Vorn::Canon>(FirstLauncher + static_cast<System::EntityId>(i))
            .OnTouchedBy(&FindLauncher<Vorn::Animated>(FirstHeld + static_cast<System::EntityId>(i)),
                         Msg::Message(Vorn::Animated::TouchEvent));
    for (auto _ : state)
        play.Step();
    play.Stop();
}

// Uses the same scene of a hundred canons but works on the first alone. The loop never steps the
// level, so the other 99 add nothing to the time. No ball is handed over here.
void OneCanonsArrow(benchmark::State& state)
{
    static GameTest::EngineSession session;
    HazardTest::HazardScene scene;
    WriteCanonModel(scene);
    HazardTest::SetExtras(&AddCanons);
    GameTest::LevelPlay play(scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    play.Step();
    Vorn::Canon& canon = FindLauncher<Vorn::Canon>(FirstLauncher);
    for (auto _ : state)
    {
        canon.UpdateArrowPath();
        benchmark::DoNotOptimize(canon.GetArrowLength());
    }
    play.Stop();
}

void AddBouncerAndBall(GameTest::LevelBuilder& builder)
{
    auto* bouncer = static_cast<Vorn::Bouncer*>(Vorn::Bouncer::Inst());
    bouncer->SetShapeType(Vorn::ST_Circle);
    bouncer->SetSize(Math::Vec2(6.0f, 6.0f));
    bouncer->SetFixed(true);
    bouncer->SetGravityApplies(false);
    builder.AddPiece(bouncer, FirstLauncher, Math::Vec2(-40.0f, 30.0f));
    // The centres are 5 apart and the radii 3 and 1, so the ball starts clear of the bouncer and
    // the bounces come from the calls in the loop.
    AddHeldBall(builder, FirstHeld, Math::Vec2(-40.0f, 35.0f));
}

void ThousandBounces(benchmark::State& state)
{
    static GameTest::EngineSession session;
    HazardTest::HazardScene scene;
    HazardTest::SetExtras(&AddBouncerAndBall);
    GameTest::LevelPlay play(scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    play.Step();
    Vorn::Bouncer& bouncer = FindLauncher<Vorn::Bouncer>(FirstLauncher);
    Vorn::Animated& ball = FindLauncher<Vorn::Animated>(FirstHeld);
    Msg::Message touch(Vorn::Animated::TouchEvent);
    Math::Mat4 rows;
    // The point passed in row 0 is (2, 2.5) from the bouncer's centre, about 3.2 out and so just
    // beyond its radius of 3, up and to the right.
    rows.SetVector(0, Math::Vec3(-38.0f, 32.5f, 0.0f));
    touch.SetTransformData(rows);
    // One iteration is a thousand bounces, so a result of 250 microseconds means 250 nanoseconds a
    // bounce.
    for (auto _ : state)
        for (int i = 0; i < Bounces; ++i)
            bouncer.OnTouchedBy(&ball, touch);
    play.Stop();
}

} // namespace

BENCHMARK(CanonsHoldingAPieceEachInAStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneCanonsArrow)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThousandBounces)->Unit(benchmark::kMicrosecond);
