// A creature walked through a small level on the real physics layer: along a ledge, off its edge, onto
// the ground below, into a wall, and back.
#include "Vorn/VornObject.h"
#include "support/CreatureScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using CharacterTest::JournalCreature;
using Strings = std::vector<std::string>;

class WalkingSceneTest : public testing::Test
{
protected:
    WalkingSceneTest() : m_Scene(m_Rig)
    {
        // A ledge whose edge is at x = 10, the ground 10 below it, and a wall at x = 25.
        m_Scene.AddGround(Math::Vec2(-30.0f, -4.0f), Math::Vec2(10.0f, 0.0f));
        m_Scene.AddGround(Math::Vec2(-30.0f, -14.0f), Math::Vec2(40.0f, -10.0f));
        m_Scene.AddGround(Math::Vec2(25.0f, -10.0f), Math::Vec2(27.0f, 0.0f));
        m_Creature = &m_Scene.AddCreature(Math::Vec2(0.0f, 0.95f), 4500, true);
        const std::string load = "load(SOUNDS/land)=";
        for (const std::string& call : m_Rig.Sounds().Calls)
            if (call.rfind(load, 0) == 0)
                m_LandPlay = "play(" + call.substr(load.size()) + ",";
        m_Scene.SetDriver(std::ref(m_Driver));
    }

    // Steps until the condition holds, at most `steps` steps of 20 ms; whether it came to hold.
    template <class Condition> bool StepUntil(Condition condition, int steps = 500)
    {
        for (int i = 0; i < steps; ++i)
        {
            if (condition())
                return true;
            m_Scene.Step(20.0f);
        }
        return condition();
    }
    int LandSounds()
    {
        return static_cast<int>(std::count_if(m_Rig.Sounds().Calls.begin(), m_Rig.Sounds().Calls.end(),
                                              [&](const std::string& call)
                                              { return call.rfind(m_LandPlay, 0) == 0; }));
    }

    CharacterTest::CreatureRig m_Rig;
    CharacterTest::WalkingScene m_Scene;
    CharacterTest::WalkDriver m_Driver{1.0f};
    JournalCreature* m_Creature = nullptr;
    // The start of the land sound's play call.
    std::string m_LandPlay = "play(none";
};

TEST_F(WalkingSceneTest, ACreatureWalksFallsLandsMeetsTheWallAndTurns)
{
    // It stands, then walks right, facing right.
    ASSERT_TRUE(StepUntil([&] { return m_Creature->GetMoveStateName() == "normal"; }, 20));
    ASSERT_TRUE(StepUntil([&] { return m_Creature->GetTargetYaw() == -CharacterTest::SideOn; }, 20));
    ASSERT_TRUE(StepUntil([&] { return m_Creature->GetMoveStateName() == "falling"; }));
    EXPECT_GT(m_Creature->GetMainObject()->GetPosition().x, 10.0f) << "it fell off the edge";
    m_Rig.Sounds().Calls.clear();

    ASSERT_TRUE(StepUntil([&] { return m_Creature->GetMoveStateName() != "falling"; }));
    EXPECT_EQ(m_Creature->GetMoveStateName(), "normal") << "it lands walking";
    EXPECT_LT(m_Creature->GetMainObject()->GetPosition().y, -5.0f);
    EXPECT_EQ(LandSounds(), 1) << "the land sound";

    // The wall blocks the right side; the walk turns round.
    float slowest = 100.0f;
    const auto turned = [&]
    {
        slowest = std::min(slowest, std::fabs(m_Creature->GetMoveDirection().x));
        return m_Driver.GetTurns() == 1;
    };
    ASSERT_TRUE(StepUntil(turned));
    EXPECT_GT(m_Creature->GetRightContactTimer(), 0.0f);
    EXPECT_GT(m_Creature->GetMainObject()->GetPosition().x, 20.0f);
    ASSERT_TRUE(StepUntil([&] { return m_Creature->GetTargetYaw() == CharacterTest::SideOn; }, 100));
    ASSERT_TRUE(StepUntil(
        [&]
        {
            slowest = std::min(slowest, std::fabs(m_Creature->GetMoveDirection().x));
            return m_Creature->GetMainObject()->GetPosition().x < 18.0f;
        },
        200));
    EXPECT_EQ(m_Creature->GetMoveStateName(), "normal");

    // Every announcement in order, with a stop between the two walks when the mean speed fell under 1 at
    // the wall.
    Strings expected = {"idle:", "normal:idle", "falling:normal", "normal:falling"};
    if (slowest < 1.0f)
    {
        expected.push_back("idle:normal");
        expected.push_back("normal:idle");
    }
    EXPECT_EQ(m_Creature->Moves, expected);
}

} // namespace
