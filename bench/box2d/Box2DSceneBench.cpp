// The physics comparison scenes (the box pyramid and the circle bin of game_bench, from the same settings)
// in Box2D 2.4, Debian's libbox2d: time per fixed step and per touching contact. Box2D runs with its own
// solver (8 velocity and 3 position iterations) and without continuous collision, as the comparison asks;
// the surfaces' friction, bounce and density are the settings'.
#include "support/PhysicsScenes.h"

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>
#include <chrono>
#include <functional>
#include <memory>

namespace
{

using Settings = GameTest::SceneSettings;
using Clock = std::chrono::steady_clock;

constexpr int VelocityIterations = 8;
constexpr int PositionIterations = 3;

// The definition keeps only a pointer to the shape, so the caller's shape must live until the last
// CreateFixture that uses it. CreateFixture clones the shape, which lets the builders keep theirs
// on the stack and share one definition among many bodies.
b2FixtureDef Surface(const Settings& settings, const b2Shape& shape)
{
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = settings.friction;
    fixture.restitution = settings.bounce;
    // Box2D applies bounce only to impacts faster than this speed; slower ones are treated as
    // having none.
    fixture.restitutionThreshold = settings.bounceVelocity;
    fixture.density = settings.density;
    return fixture;
}

void AddGroundLine(b2World& world, const Settings& settings, b2Vec2 start, b2Vec2 end)
{
    // A default body definition is static and sits at the origin, so the edge's end points are
    // world coordinates.
    b2BodyDef body;
    b2EdgeShape edge;
    // A two-sided edge collides from either side, so the order of start and end does not matter.
    edge.SetTwoSided(start, end);
    const b2FixtureDef fixture = Surface(settings, edge);
    world.CreateBody(&body)->CreateFixture(&fixture);
}

b2Body* AddDynamicBody(b2World& world, b2Vec2 position)
{
    b2BodyDef body;
    // Without this the body would be static. Its mass comes later, from the density of the fixture
    // the caller attaches.
    body.type = b2_dynamicBody;
    body.position = position;
    return world.CreateBody(&body);
}

std::unique_ptr<b2World> BuildPyramid(const Settings& settings)
{
    auto world = std::make_unique<b2World>(b2Vec2(settings.gravity.x, settings.gravity.y));
    const float halfWidth = settings.pyramidLevelArea.x * 0.5f;
    AddGroundLine(*world, settings, {-halfWidth, settings.pyramidGroundY},
                  {halfWidth, settings.pyramidGroundY});
    b2PolygonShape box;
    // SetAsBox takes half extents, hence the halved size.
    box.SetAsBox(settings.boxSize * 0.5f, settings.boxSize * 0.5f);
    const b2FixtureDef fixture = Surface(settings, box);
    // The gap only separates neighbours in a row; rows rest directly on each other, since the
    // height below uses the box size alone.
    const float pitch = settings.boxSize + settings.boxGap;
    for (int row = 0; row < settings.pyramidBase; ++row)
    {
        const int count = settings.pyramidBase - row;
        const float y = settings.pyramidGroundY + settings.boxSize * (row + 0.5f);
        // Centres each row on x = 0. With a base of 3, row 0 has boxes at -1, 0 and 1 pitch, and
        // row 1 has two at -0.5 and 0.5, each over the middle of a pair below.
        for (int i = 0; i < count; ++i)
            AddDynamicBody(*world, {(i - (count - 1) * 0.5f) * pitch, y})->CreateFixture(&fixture);
    }
    return world;
}

std::unique_ptr<b2World> BuildCircleBin(const Settings& settings)
{
    auto world = std::make_unique<b2World>(b2Vec2(settings.gravity.x, settings.gravity.y));
    const float left = -settings.binWidth * 0.5f;
    const float right = settings.binWidth * 0.5f;
    const float floor = settings.binFloorY;
    const float top = floor + settings.binHeight;
    // A floor and two walls; the bin is open at the top.
    AddGroundLine(*world, settings, {left, floor}, {right, floor});
    AddGroundLine(*world, settings, {left, top}, {left, floor});
    AddGroundLine(*world, settings, {right, floor}, {right, top});
    b2CircleShape circle;
    circle.m_radius = settings.circleRadius;
    const b2FixtureDef fixture = Surface(settings, circle);
    // Centres the columns on x = 0: 5 columns spaced 2 apart run from -4 to 4.
    const float firstX = -(settings.circleColumns - 1) * 0.5f * settings.circleSpacing;
    for (int i = 0; i < settings.circleCount; ++i)
    {
        // Fills row by row from the bottom: with 5 columns, circle 7 lands in column 2 of row 1.
        // The column count is a divisor, so it must not be zero.
        const int column = i % settings.circleColumns;
        const int row = i / settings.circleColumns;
        AddDynamicBody(
            *world, {firstX + column * settings.circleSpacing, floor + 1.0f + row * settings.circleSpacing})
            ->CreateFixture(&fixture);
    }
    return world;
}

// Box2D's contact list also holds pairs whose bounding boxes overlap without the shapes meeting,
// so each contact is asked whether it touches.
int TouchingContacts(b2World& world)
{
    int count = 0;
    for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext())
        count += contact->IsTouching() ? 1 : 0;
    return count;
}

// Keeps its own clock around Step alone. The counters therefore leave out contact counting and the
// cost of pausing and resuming the library's timer on every step.
void RunScene(benchmark::State& state, const std::function<std::unique_ptr<b2World>(const Settings&)>& build,
              const Settings& settings)
{
    Clock::duration stepping{};
    std::int64_t steps = 0;
    std::int64_t contacts = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A fresh world for each pass, so that every pass simulates the same scene from its start
        // rather than a settled one.
        std::unique_ptr<b2World> world = build(settings);
        world->SetContinuousPhysics(false);
        state.ResumeTiming();
        for (int step = 0; step < settings.steps; ++step)
        {
            const Clock::time_point start = Clock::now();
            world->Step(settings.stepSeconds, VelocityIterations, PositionIterations);
            stepping += Clock::now() - start;
            state.PauseTiming();
            contacts += TouchingContacts(*world);
            state.ResumeTiming();
        }
        steps += settings.steps;
        state.PauseTiming();
        // Destroyed here explicitly, so that freeing the bodies falls within the pause.
        world.reset();
        state.ResumeTiming();
    }
    const double seconds = std::chrono::duration<double>(stepping).count();
    // Totals over all passes: 0.5 s of stepping in 1000 steps gives 0.5 ms per step, and with
    // 50000 contacts counted, 10 microseconds per contact.
    state.counters["ms_per_step"] = benchmark::Counter(seconds * 1000.0 / double(steps));
    state.counters["contacts_per_step"] = benchmark::Counter(double(contacts) / double(steps));
    // A run in which nothing ever touched reports 0 instead of dividing by zero.
    state.counters["us_per_contact"] = benchmark::Counter(contacts ? seconds * 1e6 / double(contacts) : 0.0);
}

void BM_Box2DComparisonPyramid(benchmark::State& state)
{
    RunScene(state, BuildPyramid, GameTest::ComparisonSettings());
}

void BM_Box2DComparisonCircleBin(benchmark::State& state)
{
    RunScene(state, BuildCircleBin, GameTest::ComparisonSettings());
}

// On the game's own settings, beside game_bench's BM_BoxPyramid and BM_CircleBin.
void BM_Box2DGamePyramid(benchmark::State& state)
{
    RunScene(state, BuildPyramid, Settings());
}

void BM_Box2DGameCircleBin(benchmark::State& state)
{
    RunScene(state, BuildCircleBin, Settings());
}

BENCHMARK(BM_Box2DComparisonPyramid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DComparisonCircleBin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DGamePyramid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DGameCircleBin)->Unit(benchmark::kMillisecond);

} // namespace
