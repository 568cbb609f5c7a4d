// Play: 200 creatures walking a long ground with their animation passes and move machines, 500 steps of
// 20 ms; the time per creature and step, pushed by a test driver, and under their own AI (20 of them bad
// guys), whose difference is the AI's share.
#include "Vorn/Character.h"
#include "support/CreatureAIRig.h"
#include "support/CreatureScene.h"
#include "support/PhysicsScene.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int Creatures = 200;
constexpr int Steps = 500;

void WalkCreatures(benchmark::State& state)
{
    // Static, so it is set up once and kept if the library calls this function again.
    static GameTest::EngineSession session;
    for (auto _ : state)
    {
        // The inner block makes the rig and scene die before timing resumes, so building and
        // tearing down both stay off the clock. The scene is declared after the rig it uses and so
        // is destroyed first.
        state.PauseTiming();
        {
            CharacterTest::CreatureRig rig;
            CharacterTest::WalkingScene scene(rig, Math::Vec2(4096.0f, 512.0f));
            scene.AddGround(Math::Vec2(-1500.0f, -4.0f), Math::Vec2(1500.0f, 0.0f));
            // Creatures stand 6 units apart from x = -600 to 594, well within the ground's -1500
            // to 1500, with ids 5000 to 5199.
            for (int i = 0; i < Creatures; ++i)
                scene.AddCreature(Math::Vec2(static_cast<float>(i - Creatures / 2) * 6.0f, 1.0f),
                                  static_cast<System::EntityId>(5000 + i), true);
            CharacterTest::WalkDriver driver(1.0f);
            // Passed by reference, so the driver must stay alive through every step below.
            scene.SetDriver(std::ref(driver));
            state.ResumeTiming();
            // 500 steps of 20 ms make 10 seconds of play per pass.
            for (int step = 0; step < Steps; ++step)
                scene.Step(20.0f);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    // One pass covers 200 x 500 = 100000 creature steps; the inverted rate turns a pass of 1 s
    // into 10 microseconds each.
    state.counters["per_creature_step"] =
        benchmark::Counter(static_cast<double>(Creatures) * Steps,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// A fixed three passes, in place of the library choosing the count.
BENCHMARK(WalkCreatures)->Unit(benchmark::kMillisecond)->Iterations(3);

void CreaturesUnderTheirAI(benchmark::State& state)
{
    static GameTest::EngineSession session;
    constexpr int BadGuys = 20;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            CharacterTest::CreatureRig rig;
            CharacterTest::RegisterAIClasses();
            CharacterTest::WalkingScene scene(rig, Math::Vec2(4096.0f, 512.0f));
            scene.AddGround(Math::Vec2(-1500.0f, -4.0f), Math::Vec2(1500.0f, 0.0f));
            for (int i = 0; i < Creatures; ++i)
            {
                CharacterTest::JournalCreature& creature =
                    scene.AddCreature(Math::Vec2(static_cast<float>(i - Creatures / 2) * 6.0f, 1.0f),
                                      static_cast<System::EntityId>(5000 + i), true);
                // Every tenth a bad guy facing the others.
                const bool badGuy = i % (Creatures / BadGuys) == 0;
                if (badGuy)
                {
                    creature.SetGroup(Vorn::CG_BadGuy);
                    creature.SetDefaultDirection(Math::Vec2(-1.0f, 0.0f));
                }
                CharacterTest::AttachAI(creature, badGuy ? "BadGuyAI" : "CreatureAI", 50.0f);
            }
            state.ResumeTiming();
            for (int step = 0; step < Steps; ++step)
            {
                scene.Step(20.0f);
                // No driver is set in this scene. Each creature's AfterAnimation is called once
                // the whole scene has stepped, and its cost is part of the timed work.
                for (CharacterTest::JournalCreature* creature : scene.Creatures())
                    creature->AfterAnimation();
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    // Same unit as in WalkCreatures, so the two results can be subtracted directly.
    state.counters["per_creature_step"] =
        benchmark::Counter(static_cast<double>(Creatures) * Steps,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(CreaturesUnderTheirAI)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
