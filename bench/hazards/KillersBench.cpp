// The crushers and flame throwers: a played step of the benchmark's 500-piece level with 20 uncoloured
// crushers searching down onto its piles and 20 flame throwers along them, 15 uncoloured and searching,
// five red ones flaming on a channel held at 1, with 20 creatures beside their lines.
#include "Vorn/Game.h"
#include "Vorn/ICreature.h"
#include "Vorn/Killer.h"
#include "Vorn/LineKiller.h"
#include "support/HazardScene.h"
#include "support/LevelPlay.h"
#include "support/PhysicsScene.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr System::EntityId FirstKiller = 0x4B110000;
constexpr System::EntityId FirstThrower = 0x4B120000;
constexpr System::EntityId FirstCreature = 0x4B130000;
// The bench level's grounds: 56 apart from x = -280, along y = -150, piles of crates up to about -140.
constexpr int Grounds = GameTest::BenchLevel::GroundCount;
constexpr float Left = -280.0f;
constexpr float Pitch = 56.0f;

void AddKillersOverThePiles(GameTest::LevelBuilder& builder)
{
    GameTest::BenchLevel::Build(builder);
    for (int ground = 0; ground < Grounds; ++ground)
    {
        const float x0 = Left + Pitch * static_cast<float>(ground);
        for (int k = 0; k < 2; ++k)
        {
            const auto n = static_cast<System::EntityId>(2 * ground + k);
            auto* killer = static_cast<Vorn::Killer*>(Vorn::Killer::Inst());
            killer->SetShapeType(Vorn::ST_Rect);
            killer->SetSize(Math::Vec2(4.0f, 2.0f));
            killer->SetCollisionMask(GameTest::LevelBuilder::BodyMask(FirstKiller + n));
            killer->SetAttacked(Vorn::ICreature::ClassId);
            builder.AddPiece(killer, FirstKiller + n,
                             Math::Vec2(x0 + 9.0f + 24.0f * static_cast<float>(k), -125.0f));

            auto* thrower = static_cast<Vorn::LineKiller*>(Vorn::LineKiller::Inst());
            thrower->SetShapeType(Vorn::ST_Rect);
            thrower->SetSize(Math::Vec2(2.0f, 2.0f));
            thrower->SetFixed(true);
            thrower->SetGravityApplies(false);
            thrower->SetCollisionMask(GameTest::LevelBuilder::BodyMask(FirstThrower + n));
            thrower->SetAttacked(Vorn::ICreature::ClassId);
            // Every other ground's first thrower: five red ones.
            if (k == 0 && ground % 2 == 0)
                thrower->SetColor("Red");
            builder.AddPiece(thrower, FirstThrower + n,
                             Math::Vec2(x0 + 50.0f, -132.0f + 8.0f * static_cast<float>(k)));

            HazardTest::AddFloatingCreature(builder, FirstCreature + n,
                                            Math::Vec2(x0 + 20.0f + 24.0f * static_cast<float>(k), -128.0f));
        }
    }
}

void KillersAndThrowersInAStep(benchmark::State& state)
{
    static GameTest::EngineSession session;
    HazardTest::HazardScene scene;
    GameTest::LevelPlay play(scene.Rig(), &AddKillersOverThePiles);
    play.Play();
    for (auto _ : state)
    {
        play.Game().AddPlayerValue(1, 0, 1.0f);
        play.Step();
    }
    play.Stop();
}
BENCHMARK(KillersAndThrowersInAStep)->Unit(benchmark::kMicrosecond);

} // namespace
