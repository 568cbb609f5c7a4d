// Magnets in play: which target a magnet takes (ties, the edge of its reach, another magnet's target, the
// template's name), the force it gives, and a pinball lifted against gravity and held on the magnet.
#include "Entities/EntitiesManager.h"
#include "Math/AABB2.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/Magnet.h"
#include "Vorn/VornObject.h"
#include "World2D/IShape.h"
#include "World2D/World2DGrid.h"
#include "support/HazardScene.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>

namespace MagnetTests
{

using Vorn::Magnet;

constexpr System::EntityId FirstMagnet = 0x4A2D0001;
constexpr System::EntityId FirstBall = 0x4A2D0010;
const Math::Vec2 Spot(-40.0f, 30.0f);

// The cast is unchecked and the result is dereferenced at once, so the id must belong to a piece
// already in the level and T must be its real class.
template <class T> T& Find(System::EntityId id)
{
    return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

// Gravity is off unless asked for, so that a ball in these tests keeps its place but for the
// magnet's pull.
Vorn::DynamicBody& AddPinball(GameTest::LevelBuilder& builder, System::EntityId id,
                              const Math::Vec2& position, const char* name = "Pinball_red",
                              bool gravity = false)
{
    Vorn::DynamicBody& ball = builder.AddBall(id, position, 0.5f);
    ball.SetTemplate(name);
    ball.SetGravityApplies(gravity);
    // A random offset would spoil the distances, which some tests set to a hundredth of a unit.
    ball.SetAddRandomPosition(false);
    return ball;
}

Magnet& AddMagnet(GameTest::LevelBuilder& builder, System::EntityId id, const Math::Vec2& position)
{
    auto* magnet = static_cast<Magnet*>(Magnet::Inst());
    builder.AddPiece(magnet, id, position);
    return *magnet;
}

unsigned Step()
{
    return Entities::EntitiesManager::Inst().GetUpdateCount();
}

// The stamp holds the update count of the step in which a magnet pulled the piece. The answer is
// therefore good only until the next step raises the count.
bool PulledThisStep(System::EntityId id)
{
    return Find<Vorn::RigidBody>(id).GetMagnetStamp() == Step();
}

class MagnetTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }

    // Plays the level with the extras and runs one step.
    void PlayOneStep(void (*extras)(GameTest::LevelBuilder&))
    {
        // The extras must be set before Play, since the level's build calls them. They are a plain
        // function pointer, so a test's lambda can capture nothing.
        HazardTest::SetExtras(extras);
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        m_Play->Step();
    }

    void TearDown() override
    {
        // The pointer is still null when SetUp failed, as the test body that makes the level is
        // then skipped.
        if (m_Play)
            m_Play->Stop();
    }

    HazardTest::HazardScene m_Scene;
    // Declared after the scene, so it is destroyed first, while the rig it was built on still
    // exists.
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

// Both balls lie exactly 1 from the magnet. Which one the world lists last is not fixed by the
// order of adding, so the test repeats the query and takes its expectation from the answer.
TEST_F(MagnetTest, OfEquallyNearTargetsTheLastOfTheQueryIsPulled)
{
    PlayOneStep(
        [](GameTest::LevelBuilder& builder)
        {
            AddMagnet(builder, FirstMagnet, Spot);
            AddPinball(builder, FirstBall, Spot + Math::Vec2(-1.0f, 0.0f));
            AddPinball(builder, FirstBall + 1, Spot + Math::Vec2(1.0f, 0.0f));
        });
    World2D::ShapeList shapes;
    m_Play->Game().GetWorld2D().GetCloseShapes(
        Math::AABB2(Spot - Math::Vec2(2.0f, 2.0f), Spot + Math::Vec2(2.0f, 2.0f)), shapes);
    System::EntityId last = 0;
    // Shapes without an owning piece are skipped, and each later hit replaces the earlier one.
    // Should the magnet itself come last, the assertion below stops the test.
    for (World2D::IShape* shape : shapes)
        if (auto* object = static_cast<Vorn::VornObject*>(shape->GetUserData()); object && object->GetOwner())
            last = object->GetOwner()->GetId();
    ASSERT_TRUE(last == FirstBall || last == FirstBall + 1);
    EXPECT_TRUE(PulledThisStep(last));
    EXPECT_FALSE(PulledThisStep(last == FirstBall ? FirstBall + 1 : FirstBall));
}

// The first ball is 2 away, a distance these coordinates hold exactly. The second is offset by (2,
// 0.01) from its own magnet, about 2.000025 away. The 20 units between the pairs keep each magnet
// from reaching the other's ball.
TEST_F(MagnetTest, ATargetExactlyAtTheReachIsPulledAndOneBeyondIsNot)
{
    PlayOneStep(
        [](GameTest::LevelBuilder& builder)
        {
            AddMagnet(builder, FirstMagnet, Spot);
            AddPinball(builder, FirstBall, Spot + Math::Vec2(2.0f, 0.0f));
            AddMagnet(builder, FirstMagnet + 1, Spot + Math::Vec2(0.0f, 20.0f));
            AddPinball(builder, FirstBall + 1, Spot + Math::Vec2(2.0f, 20.01f));
        });
    EXPECT_TRUE(PulledThisStep(FirstBall));
    EXPECT_FALSE(PulledThisStep(FirstBall + 1));
}

// The ball is 0.75 from both magnets, so distance alone would let either take it. Once it carries
// this step's stamp, the second magnet refuses it.
TEST_F(MagnetTest, APiecePulledByOneMagnetIsNotPulledByAnotherInTheSameStep)
{
    PlayOneStep(
        [](GameTest::LevelBuilder& builder)
        {
            AddMagnet(builder, FirstMagnet, Spot);
            AddMagnet(builder, FirstMagnet + 1, Spot + Math::Vec2(1.5f, 0.0f));
            AddPinball(builder, FirstBall, Spot + Math::Vec2(0.75f, 0.0f));
        });
    EXPECT_TRUE(PulledThisStep(FirstBall));
    Magnet& second = Find<Magnet>(FirstMagnet + 1);
    EXPECT_FALSE(second.IsTarget(&Find<Vorn::RigidBody>(FirstBall)));
}

TEST_F(MagnetTest, OnlyTemplatesNamedPinballAreTargets)
{
    PlayOneStep(
        [](GameTest::LevelBuilder& builder)
        {
            // The magnet stands 20 above the row, out of reach of every ball. None is stamped, so
            // IsTarget answers by the name alone.
            AddMagnet(builder, FirstMagnet, Spot + Math::Vec2(0.0f, 20.0f));
            // The name is matched by its beginning, with case: a suffix is accepted, while a
            // missing letter or a small p is not.
            const char* names[] = {"Pinball", "Pinball_blue", "Pinbal", "pinball", ""};
            for (int k = 0; k < 5; ++k)
                AddPinball(builder, FirstBall + static_cast<System::EntityId>(k),
                           Spot + Math::Vec2(5.0f * static_cast<float>(k), 0.0f), names[k]);
        });
    Magnet& magnet = Find<Magnet>(FirstMagnet);
    const bool targets[] = {true, true, false, false, false};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(magnet.IsTarget(&Find<Vorn::RigidBody>(FirstBall + static_cast<System::EntityId>(k))),
                  targets[k])
            << k;
    // With this class even the ball accepted above is refused.
    magnet.SetTargetClass(Vorn::MTC_Last);
    EXPECT_FALSE(magnet.IsTarget(&Find<Vorn::RigidBody>(FirstBall)));
}

TEST_F(MagnetTest, AStepThatWouldOvershootSlowsThatAxisAndGravityIsCancelled)
{
    // The level holds no magnet, so the one made below can be updated by hand with a chosen time.
    PlayOneStep([](GameTest::LevelBuilder& builder) { AddPinball(builder, FirstBall, Spot); });
    Vorn::RigidBody& ball = Find<Vorn::RigidBody>(FirstBall);
    const Math::Vec3 origin = ball.GetBodyOrigin();
    auto* magnet = static_cast<Magnet*>(Magnet::Inst());
    magnet->SetPosition(Math::Vec3(origin.x - 0.5f, origin.y, 0.0f));
    magnet->SetMaxForce(100.0f);
    magnet->OnGameStart(&m_Play->Game());
    Vorn::VornObject& object = *ball.GetMainObject();
    // The body adds up its forces, so what the step left must go before the magnet's own share can
    // be read.
    object.ClearForce();
    const Math::Vec2 v = ball.GetLinearVelocity();
    // 1000 ms is one second, so a change of speed and the acceleration for it are the same number
    // in the expectations below.
    magnet->Update(1000.0f);
    const dReal* force = dBodyGetForce(object.GetBody());
    const float m = ball.GetMass();
    const Math::Vec2 g = m_Play->Game().GetGravity();
    // q = -0.5 per second: the axis speed becomes q * q / MaxVelocity toward the magnet.
    EXPECT_NEAR(force[0], m * (-0.125f - v.x) - m * g.x, 1e-3f * m);
    // The magnet is level with the ball, so the wanted speed on this axis is 0. The gravity term
    // is expected although the ball was added with gravity off.
    EXPECT_NEAR(force[1], m * (0.0f - v.y) - m * g.y, 1e-3f * m);
    magnet->Destruct(true);
}

// The ball starts 5.2 below the magnet, beyond a reach of 2, hence the radius of 8.
void AddMagnetAboveARestingPinball(GameTest::LevelBuilder& builder)
{
    Magnet& magnet = AddMagnet(builder, FirstMagnet, Math::Vec2(-40.0f, 6.0f));
    magnet.SetActionRadius(8.0f);
    magnet.SetMaxForce(60.0f);
    AddPinball(builder, FirstBall, Math::Vec2(-40.0f, 0.8f), "Pinball_red", true);
}

TEST_F(MagnetTest, APinballIsLiftedAgainstGravityAndHeldOnTheMagnet)
{
    PlayOneStep(&AddMagnetAboveARestingPinball);
    m_Play->Steps(250);
    const Math::Vec3 origin = Find<Vorn::RigidBody>(FirstBall).GetBodyOrigin();
    EXPECT_NEAR(origin.x, -40.0f, 0.2f);
    EXPECT_NEAR(origin.y, 6.0f, 0.2f);
    // The speed is checked too, since a ball swinging through the magnet could be near it at this
    // moment.
    EXPECT_LT(Find<Vorn::RigidBody>(FirstBall).GetLinearVelocity().Length(), 0.5f);
}

} // namespace MagnetTests
