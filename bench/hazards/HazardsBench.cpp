// The hazards: a played step with 200 magnets over 1 000 pinballs; the numbering of 500 coins; the update
// and the camera pass of 100 double springs of four bands each; a played step of the 500-piece level with
// ten fans at full power against none; one blast over its 450 bodies.
#include "Entities/EntitiesManager.h"
#include "Msg/Message.h"
#include "Vorn/DoubleSpring.h"
#include "Vorn/Explosive.h"
#include "Vorn/ForceField.h"
#include "Vorn/Game.h"
#include "Vorn/Magnet.h"
#include "Vorn/Pickable.h"
#include "support/HazardModels.h"
#include "support/HazardScene.h"
#include "support/LevelPlay.h"
#include "support/PhysicsScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Base id shared by the magnets, the coins and the springs. They can reuse it because each kind is
// built by a different benchmark, in a scene of its own.
constexpr System::EntityId FirstPiece = 0x4A300000;
constexpr int Magnets = 200;
constexpr int Pinballs = 1000;
constexpr int Coins = 500;
constexpr int Springs = 100;

// The id must belong to a piece already built, and T must be its real class: the lookup's result
// is cast and dereferenced with no check.
template <class T> T& Find(System::EntityId id)
{
    return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

// Five pinballs under each magnet, weightless, in a grid above the headless level.
void AddMagnetsAndPinballs(GameTest::LevelBuilder& builder)
{
    for (int i = 0; i < Magnets; ++i)
    {
        // Twenty magnets to a row, ten rows: magnet 47 is in column 7 of row 2, at (-19.5, 86).
        const Math::Vec2 spot(-65.0f + 6.5f * static_cast<float>(i % 20),
                              70.0f + 8.0f * static_cast<float>(i / 20));
        auto* magnet = static_cast<Vorn::Magnet*>(Vorn::Magnet::Inst());
        // Balls are placed 3 below the magnet and up to 2 to either side, so the farthest start
        // about 3.61 away, inside this radius of 4.
        magnet->SetActionRadius(4.0f);
        builder.AddPiece(magnet, FirstPiece + static_cast<System::EntityId>(i), spot);
        for (int k = 0; k < Pinballs / Magnets; ++k)
        {
            // Ball ids start 0x1000 above the magnets', well past the last magnet at 199. The 5
            // has to match Pinballs / Magnets: with more balls to a magnet, the ids of
            // neighbouring magnets would overlap. As it stands they run from 0 to 999.
            const System::EntityId id = FirstPiece + 0x1000 + static_cast<System::EntityId>(i * 5 + k);
            Vorn::DynamicBody& ball =
                builder.AddBall(id, spot + Math::Vec2(-2.0f + static_cast<float>(k), -3.0f), 0.4f);
            ball.SetTemplate("Pinball_red");
            ball.SetGravityApplies(false);
        }
    }
}

// The extras are set before LevelPlay is made, because BuildWithExtras receives only the builder
// and has no other way to learn what to add. The level is not rebuilt between iterations, so each
// one times the step that follows the last, with the balls wherever they have got to.
void MagnetsOverPinballsInAStep(benchmark::State& state)
{
    static GameTest::EngineSession session;
    HazardTest::HazardScene scene;
    HazardTest::SetExtras(&AddMagnetsAndPinballs);
    GameTest::LevelPlay play(scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    for (auto _ : state)
        play.Step();
    play.Stop();
}
BENCHMARK(MagnetsOverPinballsInAStep)->Unit(benchmark::kMillisecond);

void AddCoins(GameTest::LevelBuilder& builder)
{
    for (int i = 0; i < Coins; ++i)
    {
        auto* coin = static_cast<Vorn::Pickable*>(Vorn::Pickable::Inst());
        // Every tenth coin is worth 200 and the rest 1, which gives 50 coins of the high value
        // among 450 of the low one.
        coin->SetValue(i % 10 == 0 ? 200 : 1);
        builder.AddPiece(coin, FirstPiece + static_cast<System::EntityId>(i),
                         Math::Vec2(static_cast<float>(i % 50), 80.0f + static_cast<float>(i / 50)));
    }
}

// Builds the page directly, with no LevelPlay and no steps, so only FindPosition is timed. The
// builder is flushed before the coins are looked up by id, and the pointers are gathered ahead of
// the loop to keep the entity lookups out of the measurement.
void NumberingCoins(benchmark::State& state)
{
    static GameTest::EngineSession session;
    HazardTest::HazardScene scene;
    HazardTest::SetExtras(&AddCoins);
    GameTest::LevelBuilder builder(scene.Rig().Page());
    HazardTest::BuildWithExtras(builder);
    builder.Flush();
    std::vector<Vorn::Pickable*> coins;
    for (int i = 0; i < Coins; ++i)
        coins.push_back(&Find<Vorn::Pickable>(FirstPiece + static_cast<System::EntityId>(i)));
    for (auto _ : state)
        for (Vorn::Pickable* coin : coins)
            benchmark::DoNotOptimize(coin->FindPosition());
    // The rate counts 500 coins for each iteration, and the inversion turns coins per second into
    // seconds per coin: an iteration of 5 ms would show as 10 microseconds.
    state.counters["per_coin"] =
        benchmark::Counter(static_cast<double>(Coins),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(NumberingCoins)->Unit(benchmark::kMillisecond);

void AddSprings(GameTest::LevelBuilder& builder)
{
    for (int i = 0; i < Springs; ++i)
    {
        auto* spring = static_cast<Vorn::DoubleSpring*>(Vorn::DoubleSpring::Inst());
        spring->SetShapeType(Vorn::ST_Rect);
        spring->SetSize(Math::Vec2(4.0f, 1.0f));
        spring->SetDensity(1.0f);
        spring->SetCollisionMask(
            GameTest::LevelBuilder::BodyMask(FirstPiece + static_cast<System::EntityId>(i)));
        CF::ArrayOfVec2s points(Math::Vec2(0.0f, 0.0f));
        // The four corners of the 4 by 1 rectangle set above; a change of size needs new points
        // here. The same list serves as both attach points and offsets.
        for (const Math::Vec2& point : {Math::Vec2(-2.0f, 0.5f), Math::Vec2(2.0f, 0.5f),
                                        Math::Vec2(-2.0f, -0.5f), Math::Vec2(2.0f, -0.5f)})
            points.Append(point);
        spring->SetAttachPoints(points);
        spring->SetAttachOffsets(points);
        builder.AddPiece(spring, FirstPiece + static_cast<System::EntityId>(i),
                         Math::Vec2(-60.0f + 6.0f * static_cast<float>(i % 20),
                                    70.0f + 4.0f * static_cast<float>(i / 20)));
    }
}

void SpringsUpdateAndCameraPass(benchmark::State& state)
{
    static GameTest::EngineSession session;
    HazardTest::HazardScene scene;
    // Sized for one pass over all the springs, with 4 for the bands of each: 7200 and 19200 in
    // total, or 72 and 192 for a spring. Both grow with Springs, but a change in the number of
    // bands has to be made here by hand.
    Vorn::LitDrawBatch batch(Springs * 4 * 2 * 9, 8, Springs * 4 * 8 * 6);
    // The context keeps a plain pointer to a local that is destroyed before the scene, so it is
    // set back to null at the end of the function.
    scene.Rig().Page().GetContext().LitBatch = &batch;
    HazardTest::SetExtras(&AddSprings);
    GameTest::LevelPlay play(scene.Rig(), &HazardTest::BuildWithExtras);
    play.Play();
    std::vector<Vorn::DoubleSpring*> springs;
    for (int i = 0; i < Springs; ++i)
        springs.push_back(&Find<Vorn::DoubleSpring>(FirstPiece + static_cast<System::EntityId>(i)));
    for (auto _ : state)
    {
        // Empties the batch before each pass. Its capacity covers a single pass, so draws must not
        // pile up over the iterations.
        batch.Reset();
        for (Vorn::DoubleSpring* spring : springs)
        {
            // Update is called directly instead of through a played step, which leaves the physics
            // and the rest of the level out of the time.
            spring->Update(GameTest::LevelPlay::StepMs);
            spring->CameraUpdate(scene.Rig().Camera(), 0);
        }
    }
    play.Stop();
    scene.Rig().Page().GetContext().LitBatch = nullptr;
}
BENCHMARK(SpringsUpdateAndCameraPass)->Unit(benchmark::kMicrosecond);

constexpr int Fans = 10;
constexpr System::EntityId FirstFan = 0x4A310000;
constexpr System::EntityId BombId = 0x4A320000;

// A fan model that blows up its y axis.
void WriteFanModel(HazardTest::HazardScene& scene)
{
    Math::Mat4 field = Math::Mat4::Identity;
    // The second axis goes to -z as the third goes to +y, so the three stay perpendicular and
    // right-handed: the matrix is a pure rotation, without mirroring.
    field.SetVector(1, Math::Vec3(0.0f, 0.0f, -1.0f));
    field.SetVector(2, Math::Vec3(0.0f, 1.0f, 0.0f));
    HazardTest::WriteTaggedModel(scene.Rig().Meshes(), "benchfan", {System::FourCC("COLO")},
                                 {{System::FourCC("FIEL"), field}});
}

// The 500-piece level with a fan under the middle of each ground's piles, blowing up through them.
void BuildWithFans(GameTest::LevelBuilder& builder)
{
    GameTest::BenchLevel::Build(builder);
    for (int i = 0; i < Fans; ++i)
    {
        auto* fan = static_cast<Vorn::ForceField*>(Vorn::ForceField::Inst());
        fan->SetModel(System::TString("benchfan"));
        fan->SetShapeType(Vorn::ST_Rect);
        fan->SetSize(Math::Vec2(2.0f, 1.0f));
        fan->SetFixed(true);
        fan->SetGravityApplies(false);
        fan->SetBlowOutRange(40.0f);
        fan->SetBlowHeight(10.0f);
        fan->SetBlowForce(60.0f);
        // Fans keep the grounds' spacing of 56, from x = -254 for the first to x = 250 for the
        // last.
        builder.AddPiece(fan, FirstFan + static_cast<System::EntityId>(i),
                         Math::Vec2(-254.0f + 56.0f * static_cast<float>(i), -146.0f));
    }
    builder.Flush();
}

// Runs the same sequence with and without fans, so the difference between the two results is what
// the fans add, including their effect on the piles.
void LevelStep(benchmark::State& state, bool withFans)
{
    static GameTest::EngineSession session;
    HazardTest::HazardScene scene;
    WriteFanModel(scene);
    GameTest::LevelPlay play(scene.Rig(), withFans ? &BuildWithFans : &GameTest::BenchLevel::Build);
    play.Play();
    play.Game().StartMiniLevel();
    // A second and a half: the fans at full power.
    play.Steps(75);
    for (auto _ : state)
        play.Step();
    int blowing = 0;
    // Testing withFans in the condition skips the loop when there are no fans. Find would
    // otherwise be asked for ids that were never added.
    for (int i = 0; withFans && i < Fans; ++i)
        blowing +=
            Find<Vorn::ForceField>(FirstFan + static_cast<System::EntityId>(i)).GetPower() > 0.99f ? 1 : 0;
    // Shows whether the run measured what it was meant to: ten_fans should report 10 here, and
    // no_fans reports 0.
    state.counters["fans_at_full_power"] = blowing;
    play.Stop();
}
BENCHMARK_CAPTURE(LevelStep, no_fans, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LevelStep, ten_fans, true)->Unit(benchmark::kMillisecond);

// The 500-piece level with a bomb over its middle that reaches every body.
void BuildWithBomb(GameTest::LevelBuilder& builder)
{
    GameTest::BenchLevel::Build(builder);
    auto* bomb = static_cast<Vorn::Explosive*>(Vorn::Explosive::Inst());
    bomb->SetShapeType(Vorn::ST_Circle);
    bomb->SetSize(Math::Vec2(2.0f, 2.0f));
    bomb->SetFixed(true);
    bomb->SetGravityApplies(false);
    // The grounds run from about x = -280 to 280 along y = -150, so their far ends are about 284
    // from the bomb at (0, -100), well within 400.
    bomb->SetBlowRadius(400.0f);
    // The timing loop sends messages without stepping the level, so nothing in it would run a
    // delay down.
    bomb->SetUseBlowDelay(false);
    builder.AddPiece(bomb, BombId, Math::Vec2(0.0f, -100.0f));
    builder.Flush();
}

void BlastOverTheLevel(benchmark::State& state)
{
    static GameTest::EngineSession session;
    HazardTest::HazardScene scene;
    GameTest::LevelPlay play(scene.Rig(), &BuildWithBomb);
    play.Play();
    play.Step();
    auto& bomb = Find<Vorn::Explosive>(BombId);
    Msg::Message blast(Vorn::Animated::SpecialMessage);
    blast.SetScriptLabel(System::TString("ApplyForce"));
    // The same bomb gets the same message each time and no step runs in between, so the bodies are
    // not moved by the physics from one blast to the next.
    for (auto _ : state)
        bomb.ProcessMessage(0, blast);
    // Counts the bodies faster than 1 once the loop is done, as evidence that the blasts reached
    // them and the timing covers real work.
    int thrown = 0;
    for (Vorn::DynamicBody* body : play.Game().GetDynamicBodies())
        thrown += body->GetLinearVelocity().Length() > 1.0f ? 1 : 0;
    state.counters["bodies_thrown"] = thrown;
    play.Stop();
}
BENCHMARK(BlastOverTheLevel)->Unit(benchmark::kMicrosecond);

} // namespace
