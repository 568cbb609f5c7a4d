// Level scripting: 1 000 plain actions in chains of 10, fired and passed on in one step; the relationships
// of an action through a group of 200 bodies; the camera pass of 200 script pieces of five links each; the
// step of a death event that watches 200 creatures for any that goes missing; one step of 20 line triggers
// watching 100 bodies; the choice of a throw's target among 32 helpers.
#include "Utilities/GizmoDrawer.h"
#include "Vorn/SEDeath.h"
#include "Vorn/SELineTrigger.h"
#include "Vorn/ScriptAction.h"
#include "Vorn/ScriptRelGroup.h"
#include "Vorn/TargetHelper.h"
#include "support/PhysicsScene.h"
#include "support/ScriptKit.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Each benchmark here builds its scene untimed, then repeats a single operation in the timed loop.
// The engine session is a function-level static, built on the first call and kept while the
// library calls the function again to settle its iteration count; the scene is a local, rebuilt on
// each call and gone before the session. Entity ids are one of these two bases plus an index. The
// bases lie 0x100000 apart and no benchmark goes past index 999, so script pieces and bodies can't
// collide.
constexpr System::EntityId FirstPiece = 0x5C800000;
constexpr System::EntityId FirstBody = 0x5C900000;

void ChainedActionsInOneStep(benchmark::State& state)
{
    static GameTest::EngineSession session;
    constexpr int Chains = 100;
    constexpr int ChainLength = 10;
    ScriptTest::ScriptScene scene;
    std::vector<Vorn::ScriptAction*> actions;
    for (int i = 0; i < Chains * ChainLength; ++i)
    {
        auto& action = scene.Add<Vorn::ScriptAction>(FirstPiece + static_cast<System::EntityId>(i));
        scene.Start(action);
        // Every tenth action starts a new chain and gets no link from the one before: 10 links to
        // 11, but 9 doesn't link to 10.
        if (i % ChainLength != 0)
            actions.back()->Link(&action);
        // Stored only after the link is made, because back() above must still be the previous
        // action and not this one.
        actions.push_back(&action);
    }
    for (auto _ : state)
    {
        // Only the heads are triggered: 0, 10, 20 and so on up to 990.
        for (int chain = 0; chain < Chains; ++chain)
            actions[static_cast<std::size_t>(chain * ChainLength)]->Trigger(nullptr);
        // The vector holds each chain from head to tail, so an action is updated after the one
        // that links to it.
        for (Vorn::ScriptAction* action : actions)
            action->Update(20.0f);
    }
    // An inverted rate is time per item: an iteration of 50 us over 1 000 actions shows as 50 ns.
    state.counters["per_action"] =
        benchmark::Counter(static_cast<double>(actions.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ChainedActionsInOneStep);

void RelationshipsThroughAGroup(benchmark::State& state)
{
    static GameTest::EngineSession session;
    constexpr int Bodies = 200;
    ScriptTest::ScriptScene scene;
    auto& group = scene.Add<Vorn::ScriptRelGroup>(FirstPiece);
    auto& action = scene.Add<Vorn::ScriptAction>(FirstPiece + 1);
    for (int i = 0; i < Bodies; ++i)
        group.Link(&scene.AddCrate(FirstBody + static_cast<System::EntityId>(i),
                                   Math::Vec2(static_cast<float>(i) * 3.0f, 0.0f)));
    // The group is the action's only link, so the bodies can be reached only through it.
    action.Link(&group);
    // Kept outside the loop, so that making and destroying the list is not timed.
    Vorn::ScriptPiece::PieceList out;
    for (auto _ : state)
    {
        action.GetRelationships(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(RelationshipsThroughAGroup);

void CameraPassOfLinkedPieces(benchmark::State& state)
{
    static GameTest::EngineSession session;
    constexpr int Pieces = 200;
    constexpr int Links = 5;
    ScriptTest::ScriptScene scene;
    std::vector<Vorn::ScriptPiece*> pieces;
    for (int i = 0; i < Pieces; ++i)
    {
        // Twenty pieces to a row, 10 apart; the integer division gives the row, so piece 45 stands
        // at (50, 20).
        const Math::Vec2 at(static_cast<float>(i % 20) * 10.0f, static_cast<float>(i / 20) * 10.0f);
        auto& piece = scene.Add<Vorn::ScriptPiece>(FirstPiece + static_cast<System::EntityId>(i), at);
        for (int k = 0; k < Links; ++k)
        {
            // Gives each piece its own run of five ids: link 2 of piece 3 is body 17. The crates
            // sit at x offsets 0 to 8, short of the next piece's column at 10.
            const auto id = FirstBody + static_cast<System::EntityId>(i * Links + k);
            piece.Link(&scene.AddCrate(id, at + Math::Vec2(static_cast<float>(k) * 2.0f, 5.0f)));
        }
        pieces.push_back(&piece);
    }
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    for (auto _ : state)
    {
        // The drawer is shared, so it is emptied before each pass to keep one iteration's gizmos
        // out of the next. The clearing is part of the measured time.
        drawer.Clear();
        for (Vorn::ScriptPiece* piece : pieces)
            piece->CameraUpdate(scene.Rig().Camera(), 0);
    }
    // Drops what the last pass left, since the shared drawer outlives this benchmark.
    drawer.Clear();
    state.counters["per_piece"] =
        benchmark::Counter(static_cast<double>(Pieces),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(CameraPassOfLinkedPieces);

void DeathEventWatchingCreaturesPerStep(benchmark::State& state)
{
    static GameTest::EngineSession session;
    constexpr int Creatures = 200;
    ScriptTest::ScriptScene scene;
    auto& event = scene.AddCopy<Vorn::SEDeath>(FirstPiece);
    event.SetOnlyCharDeath(false);
    scene.Start(event);
    for (int i = 0; i < Creatures; ++i)
        event.Link(&scene.AddCreature(FirstBody + static_cast<System::EntityId>(i),
                                      Math::Vec2(static_cast<float>(i) * 3.0f, 0.0f)));
    // Comes after the linking: the check below expects one watched entry for each creature linked
    // by now.
    event.OnLevelLoaded();
    // An event that watched too few creatures would still run and report a time that is too good,
    // so the run is marked as failed instead.
    if (event.GetWatched().size() != static_cast<std::size_t>(Creatures))
        state.SkipWithError("the creatures are not watched");
    for (auto _ : state)
        event.Update(20.0f);
}
BENCHMARK(DeathEventWatchingCreaturesPerStep);
void LineTriggersWatchingBodies(benchmark::State& state)
{
    static GameTest::EngineSession session;
    constexpr int Triggers = 20;
    constexpr int Bodies = 100;
    ScriptTest::ScriptScene scene;
    std::vector<Vorn::DynamicBody*> bodies;
    // Ten columns 4 apart and ten rows 1 apart: body 57 stands at (28, 5). The triggers below span
    // x 0 to 38, across the same columns.
    for (int i = 0; i < Bodies; ++i)
        bodies.push_back(
            &scene.AddCrate(FirstBody + static_cast<System::EntityId>(i),
                            Math::Vec2(static_cast<float>(i % 10) * 4.0f, static_cast<float>(i / 10))));
    std::vector<Vorn::SELineTrigger*> triggers;
    for (int i = 0; i < Triggers; ++i)
    {
        auto& trigger = scene.Add<Vorn::SELineTrigger>(FirstPiece + static_cast<System::EntityId>(i),
                                                       Math::Vec2(static_cast<float>(i) * 2.0f, 5.0f));
        trigger.SetHeight(20.0f);
        // Every trigger gets all the bodies, which makes 2 000 trigger and body pairs per step.
        for (Vorn::DynamicBody* body : bodies)
            trigger.Link(body);
        scene.Start(trigger);
        triggers.push_back(&trigger);
    }
    for (auto _ : state)
    {
        for (Vorn::SELineTrigger* trigger : triggers)
            trigger->Update(20.0f);
    }
    // The 1e-6 turns the inverted rate from seconds into microseconds: a step of 30 us shows as
    // 30.
    state.counters["us_per_step"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(LineTriggersWatchingBodies);

void BestTargetAmongHelpers(benchmark::State& state)
{
    static GameTest::EngineSession session;
    constexpr int Helpers = 32;
    ScriptTest::ScriptScene scene;
    Vorn::TargetHelper::HelperList helpers;
    // Four rows of eight, x from 10 to 45 and y from -6 to 6: helper 13 stands at (35, -2). All
    // lie to the right of the throw's origin, the side the velocity points to.
    for (int i = 0; i < Helpers; ++i)
        helpers.push_back(&scene.Add<Vorn::TargetHelper>(
            FirstPiece + static_cast<System::EntityId>(i),
            Math::Vec2(10.0f + static_cast<float>(i % 8) * 5.0f, static_cast<float>(i / 8) * 4.0f - 6.0f)));
    const Math::Vec2 velocity(20.0f, 15.0f);
    Math::Vec2 result;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Vorn::TargetHelper::FindBestTarget(Math::Vec2(0.0f, 0.0f), velocity, 40.0f, helpers, &result));
    state.counters["us_per_choice"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BestTargetAmongHelpers);

} // namespace
