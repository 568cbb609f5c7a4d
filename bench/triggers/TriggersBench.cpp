// Play: 20 vehicles carrying four creatures each and 50 velocity forcers loaded with four, side by side on
// a long ground; the time of one fixed step of 20 ms (physics, creatures, carriers), in microseconds. The
// trigger channels: a played step of 200 doors and 50 triggers over the five colours, three colours on.
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "New3D/MeshFormat.h"
#include "System/FourCC.h"
#include "Vorn/Character.h"
#include "Vorn/Door.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Trigger.h"
#include "Vorn/Vehicle.h"
#include "support/ActorRig.h"
#include "support/HazardScene.h"
#include "support/LevelPlay.h"
#include "support/PhysicsScene.h"
#include "support/ZoneRig.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Holds two benchmarks that share no scene. The first builds a row of loaded carriers through
// WriteModels and Load, then times batches of steps in which the scene advances before its
// carriers. The second has AddChannelPieces put doors and triggers into a played level, switches
// some triggers on by entity id and times single level steps. Both rely on index arithmetic, so
// the counts, the id bases and the order of the colours belong together.
constexpr int Vehicles = 20;
constexpr int Forcers = 50;
constexpr int Passengers = 4;
constexpr int Steps = 200;

Math::Mat4 At(float x, float y)
{
    Math::Mat4 m = Math::Mat4::Identity;
    m.SetPosition(Math::Vec3(x, y, 0.0f));
    return m;
}

// Writes the models under the names used later: "car" in Load's SetModel and "wheel" in the
// vehicles' WheelsModel property. It therefore runs before any carrier is made.
void WriteModels(TriggerTest::ZoneRig& rig)
{
    MeshWriter::LevelDesc car = EntityTest::RigidLevel(0.0f);
    car.tags = {{At(0.0f, 3.5f), System::FourCC("SLOC"), 0},  {At(-4.5f, -2.5f), System::FourCC("RWLS"), 0},
                {At(4.5f, -2.5f), System::FourCC("FWLS"), 0}, {At(-6.5f, 1.5f), System::FourCC("DHI0"), 0},
                {At(6.5f, 1.5f), System::FourCC("DHI1"), 0},  {At(-6.5f, 3.0f), System::FourCC("DOR0"), 0},
                {At(6.5f, 3.0f), System::FourCC("DOR1"), 0}};
    rig.WriteLodSet("car", {car});
    MeshWriter::LevelDesc wheel = EntityTest::RigidLevel(0.0f);
    wheel.bounds.Min = Math::Vec4(-2.0f, -2.0f, -1.0f, 1.0f);
    wheel.bounds.Max = Math::Vec4(2.0f, 2.0f, 1.0f, 1.0f);
    rig.WriteLodSet("wheel", {wheel});
}

// A carrier of 14 by 3 in play, holding `Passengers` creatures of the scene.
void Load(Vorn::VelForcer& carrier, TriggerTest::ZoneRig& rig, CharacterTest::WalkingScene& scene,
          const Math::Vec2& position, System::EntityId id, System::EntityId& nextCreature)
{
    carrier.SetShapeType(Vorn::ST_Rect);
    carrier.SetSize(Math::Vec2(14.0f, 3.0f));
    carrier.SetDepth(5.0f);
    carrier.SetModel(System::TString("car"));
    carrier.SetIsAnchored(true);
    carrier.SetStoreCharacters(true);
    carrier.SetPosition(Math::Vec3(position.x, position.y, 0.0f));
    rig.Register(&carrier, id);
    scene.Game().AddPiece(&carrier);
    carrier.OnLevelLoaded();
    carrier.FeedTransform();
    for (int i = 0; i < Passengers; ++i)
    {
        // Spreads the creatures two units apart above the carrier: for i = 0 to 3 the x offsets
        // are -3, -1, 1 and 3. The id counter is a reference, so numbering runs on from one
        // carrier to the next without duplicates.
        Vorn::Character& creature = scene.AddCreature(
            position + Math::Vec2(static_cast<float>(i) * 2.0f - 3.0f, 6.0f), nextCreature++);
        // Four volumes of 0.25 add up to 1.0; raising Passengers raises that sum unless this value
        // drops too.
        creature.SetStoreVolume(0.25f);
        carrier.StoreCharacter(creature);
    }
}

void LoadedCarriersStep(benchmark::State& state)
{
    static GameTest::EngineSession session;
    TriggerTest::ZoneRig rig;
    Vorn::VelForcer::RegClass();
    Vorn::Vehicle::RegClass();
    WriteModels(rig);
    std::vector<TriggerTest::InGame<Vorn::VelForcer>> carriers;
    {
        CharacterTest::WalkingScene scene(rig, Math::Vec2(4096.0f, 512.0f));
        scene.AddGround(Math::Vec2(-1500.0f, -4.0f), Math::Vec2(1500.0f, 0.0f));
        System::EntityId nextCreature = 0x7E610000;
        for (int i = 0; i < Vehicles + Forcers; ++i)
        {
            const bool vehicle = i < Vehicles;
            Vorn::VelForcer* carrier = vehicle ? static_cast<Vorn::VelForcer*>(Vorn::Vehicle::Inst())
                                               : static_cast<Vorn::VelForcer*>(Vorn::VelForcer::Inst());
            if (vehicle)
                carrier->SetProperty(System::TString("WheelsModel"), System::TString("wheel"));
            else
                carrier->SetGravityApplies(false);
            // Centres the row on the origin, 30 apart: x runs from -1050 for i = 0 to 1020 for i =
            // 69, within the ground's -1500 to 1500. Being 14 wide, neighbours start 16 apart.
            Load(*carrier, rig, scene,
                 Math::Vec2(static_cast<float>(i - (Vehicles + Forcers) / 2) * 30.0f, 5.0f),
                 0x7E600000 + static_cast<System::EntityId>(i), nextCreature);
            carriers.emplace_back(carrier, TriggerTest::InGameDeleter{&scene.Game()});
        }
        for (auto _ : state)
        {
            for (int step = 0; step < Steps; ++step)
            {
                scene.Step(20.0f);
                for (auto& carrier : carriers)
                {
                    carrier->Update(20.0f);
                    carrier->FeedTransform();
                }
            }
        }
        // The deleters point to the scene's game, while the vector outlives the scene's block, so
        // the carriers have to go here, before the scene is destroyed.
        carriers.clear();
    }
    // The rate multiplies by the iterations and divides by the time, and kInvert turns it over. An
    // iteration of 100 ms gives 0.0002 / 0.1 = 0.002, inverted 500: microseconds for each of its
    // 200 steps.
    state.counters["per_step_us"] =
        benchmark::Counter(static_cast<double>(Steps) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(LoadedCarriersStep)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int Triggerables = 200;
constexpr int Triggers = 50;
constexpr System::EntityId FirstChannelPiece = 0x7E620000;
// ChannelsInAStep picks triggers by position in this array, and ColourCount must equal its length.
const char* const Colours[] = {"Red", "Green", "Blue", "Yellow", "Wind"};
constexpr int ColourCount = 5;

// Doors, then triggers, colours in turn, in a grid over mini-level 0 of the headless level.
void AddChannelPieces(GameTest::LevelBuilder& builder)
{
    for (int i = 0; i < Triggerables + Triggers; ++i)
    {
        auto* piece = i < Triggerables ? static_cast<Vorn::Colored*>(Vorn::Door::Inst())
                                       : static_cast<Vorn::Colored*>(Vorn::Trigger::Inst());
        const System::EntityId id = FirstChannelPiece + static_cast<System::EntityId>(i);
        piece->SetColor(Colours[i % ColourCount]);
        piece->SetShapeType(Vorn::ST_Rect);
        piece->SetSize(Math::Vec2(2.0f, 4.0f));
        piece->SetFixed(true);
        piece->SetGravityApplies(false);
        piece->SetCollisionMask(GameTest::LevelBuilder::BodyMask(id));
        // Fills 25 columns and 10 rows, doors in the first eight rows and triggers in the last
        // two. Piece 27 lands in column 2, row 1, at (-63.6, 24).
        builder.AddPiece(piece, id,
                         Math::Vec2(-68.0f + 2.2f * static_cast<float>(i % 25),
                                    20.0f + 4.0f * static_cast<float>(i / 25)));
    }
}

void ChannelsInAStep(benchmark::State& state)
{
    static GameTest::EngineSession session;
    HazardTest::HazardScene scene;
    Vorn::Trigger::RegClass();
    CF::ClassFactory::Inst().BuildInheritanceTable();
    // The hook is set before the level is played, so that the extra pieces are there when it is
    // built.
    HazardTest::SetExtras(&AddChannelPieces);
    GameTest::LevelPlay play(scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    play.Step();
    // Red, blue and wind on: their doors open, the others stay shut.
    for (int colour : {0, 2, 4})
    {
        // Triggerables is a multiple of ColourCount, so trigger number `colour` has exactly that
        // colour: index 202 gives 202 % 5 = 2, blue. Changing either count can break this match.
        const System::EntityId id = FirstChannelPiece + static_cast<System::EntityId>(Triggerables + colour);
        static_cast<Vorn::Trigger*>(Entities::EntitiesManager::Inst().QueryEntity(id))->Toggle();
    }
    for (auto _ : state)
        play.Step();
    play.Stop();
}
// With no fixed iteration count, the library may call the function several times while it looks
// for one; each call builds a new level, but the static session is kept.
BENCHMARK(ChannelsInAStep)->Unit(benchmark::kMicrosecond);

} // namespace
