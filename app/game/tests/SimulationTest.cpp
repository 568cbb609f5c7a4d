// Whole steps of small scenes: resting, sleeping, fast bodies, replays; and the engine's process hooks.
#include "System/Deterministic.h"
#include "support/PhysicsScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace GameTest
{
namespace
{

// At 0.02 s a step, the 600 steps below make 12 s of scene time and the 150 of the replay make 3
// s.
constexpr float StepSeconds = 0.02f;

// Each caller passes a group number not used elsewhere in its scene, and bit 16 is set for all of
// them. The replay scene goes up to 14: the line has 1, ten boxes take 2 to 11 and three balls 12
// to 14.
Flatland::Surface Solid(std::uint32_t group)
{
    Flatland::Surface surface;
    surface.collisionFilter = 0x00010000u | group;
    surface.friction = 0.6f;
    surface.bounce = 0.1f;
    return surface;
}

// The unit box starts with its centre at 0.6, so its lower side falls 0.1 before it meets the
// line, and rests with the centre near 0.5.
TEST(Simulation, BoxOnALineSettlesAndSleeps)
{
    PhysicsScene scene(Math::Vec2(40, 20));
    scene.AddStaticLine({-10, 0}, {10, 0}, Solid(1));
    TestObject& box = scene.AddBox({0, 0.6f}, {1, 1}, Solid(2));
    int step = 0;
    // Ends at the first step after which the engine has disabled the body; the cap of 600 keeps a
    // box that never sleeps from hanging the test, and step then goes into the failure message.
    for (; step < 600 && dBodyIsEnabled(box.GetBody()); ++step)
        scene.Step(StepSeconds);
    EXPECT_FALSE(dBodyIsEnabled(box.GetBody())) << "still awake after " << step << " steps";
    // Resting on the line, sunk by about the contact surface layer.
    EXPECT_NEAR(box.GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(box.GetPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(box.GetGeometry()->GetDirection().y, 0.0f, 1e-3f);
    // Asleep, it starts no pairs.
    scene.Step(StepSeconds);
    EXPECT_EQ(scene.GetWorld().GetContactCount(), 0);
}

TEST(Simulation, FastCircleDoesNotTunnelThroughAThinLine)
{
    PhysicsScene scene(Math::Vec2(40, 40));
    scene.AddStaticLine({-10, 0}, {10, 0}, Solid(1));
    TestObject& ball = scene.AddCircle({0, 5}, 0.25f, Solid(2));
    // 6 units a step: without the sweep the ball would cross the line within one step.
    dBodySetLinearVel(ball.GetBody(), 0, -300, 0);
    // From y = 5 one unswept step would end at 5 - 6 = -1, below the line, so the height is
    // checked after each step. The assertion stops at the first crossing; the later steps let the
    // ball come to rest at its radius, 0.25.
    for (int step = 0; step < 200; ++step)
    {
        scene.Step(StepSeconds);
        ASSERT_GT(ball.GetPosition().y, 0.0f) << "through the line at step " << step;
    }
    EXPECT_NEAR(ball.GetPosition().y, 0.25f, 0.02f);
}

// A small pyramid and a few balls thrown into it: enough contacts for the solver's row order to matter.
std::vector<float> RunReplayScene()
{
    PhysicsScene scene(Math::Vec2(40, 20));
    scene.AddStaticLine({-15, 0}, {15, 0}, Solid(1));
    std::vector<TestObject*> bodies;
    std::uint32_t group = 2;
    for (int row = 0; row < 4; ++row)
    {
        // Rows hold 4, 3, 2 and 1 boxes centred on x = 0. Row 0 runs from -1.5 * 1.05 = -1.575 to
        // 1.575, which leaves gaps of 0.05 between unit boxes.
        for (int i = 0; i < 4 - row; ++i)
            bodies.push_back(
                &scene.AddBox({(i - (3 - row) * 0.5f) * 1.05f, 0.5f + row}, {1, 1}, Solid(group++)));
    }
    for (int i = 0; i < 3; ++i)
    {
        TestObject& ball = scene.AddCircle({-8.0f + i, 3.0f + i}, 0.3f, Solid(group++));
        dBodySetLinearVel(ball.GetBody(), 20, -2, 0);
        bodies.push_back(&ball);
    }
    for (int step = 0; step < 150; ++step)
        scene.Step(StepSeconds);
    std::vector<float> state;
    for (TestObject* body : bodies)
    {
        const dReal* position = dBodyGetPosition(body->GetBody());
        const dReal* rotation = dBodyGetRotation(body->GetBody());
        // In the 3 x 4 rotation, elements 0 and 4 are the cosine and sine of the turn in the
        // plane. The values are copied because the bodies end with the scene; 13 bodies give 52
        // floats.
        state.insert(state.end(), {position[0], position[1], rotation[0], rotation[4]});
    }
    return state;
}

TEST(Simulation, SameSeedReplaysBitForBit)
{
    System::Deterministic::Reset();
    const std::vector<float> first = RunReplayScene();
    // Disturb the engine's generator; the next level start puts it back.
    dRandSetSeed(12345);
    System::Deterministic::Reset();
    const std::vector<float> second = RunReplayScene();
    // Must stop the test on a mismatch, since memcmp reads the first run's byte count from both
    // vectors. Comparing bytes also tells 0 from -0, which == would not.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// A global, because the seed callback gets only the seed and no pointer to a test's own data.
std::uint32_t g_LastSeed = 0;

void RememberSeed(std::uint32_t seed)
{
    g_LastSeed = seed;
}

// The engine is seeded with 777 first, so a Reset that did not reach it would leave 777 there. If
// the callback were not called either, g_LastSeed would still differ from 777, but the last check
// would fail.
TEST(PhysicsSetup, EngineGeneratorFollowsTheDeterministicSeed)
{
    System::Deterministic::AddRandSeedCallback(RememberSeed);
    dRandSetSeed(777);
    System::Deterministic::Reset();
    EXPECT_NE(g_LastSeed, 777u);
    EXPECT_EQ(dRandGetSeed(), g_LastSeed);
}

TEST(PhysicsSetup, EngineMemoryIsAlignedAndReallocationKeepsTheContents)
{
    unsigned char* block = static_cast<unsigned char*>(dAlloc(24));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    for (int i = 0; i < 24; ++i)
        block[i] = static_cast<unsigned char>(i);
    // dRealloc and dFree are told the block's current size, so each call passes the size of the
    // one before: 24, then 200, then 8. After shrinking, index 7 is the last byte still owned.
    unsigned char* grown = static_cast<unsigned char*>(dRealloc(block, 24, 200));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(grown) % 16, 0u);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(grown[i], i);
    unsigned char* shrunk = static_cast<unsigned char*>(dRealloc(grown, 200, 8));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(shrunk[7], 7);
    dFree(shrunk, 8);
}

} // namespace
} // namespace GameTest
