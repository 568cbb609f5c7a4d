// Creatures under their own AI in the small walking scene on the real physics layer: one walks along a
// ledge, falls off its edge, lands on the ground below and turns at the wall by itself; a bad guy on that
// ground eats a creature that walks into its reach.
#include "Entities/FSM.h"
#include "Vorn/AIController.h"
#include "Vorn/CreatureAI.h"
#include "Vorn/VornObject.h"
#include "support/CreatureAIRig.h"
#include "support/CreatureScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using CharacterTest::JournalCreature;
using Strings = std::vector<std::string>;

class CreatureAISceneTest : public testing::Test
{
protected:
    CreatureAISceneTest() : m_Scene(m_Rig)
    {
        CharacterTest::RegisterAIClasses();
        // A ledge whose edge is at x = 10, the ground 10 below it, and a wall at x = 25.
        m_Scene.AddGround(Math::Vec2(-30.0f, -4.0f), Math::Vec2(10.0f, 0.0f));
        m_Scene.AddGround(Math::Vec2(-30.0f, -14.0f), Math::Vec2(40.0f, -10.0f));
        m_Scene.AddGround(Math::Vec2(25.0f, -10.0f), Math::Vec2(27.0f, 0.0f));
    }

    // A creature of the scene at the position under an AI of the class, thinking every 50 ms.
    JournalCreature& AddThinker(const Math::Vec2& position, System::EntityId id, const char* aiClass)
    {
        JournalCreature& creature = m_Scene.AddCreature(position, id, true);
        CharacterTest::AttachAI(creature, aiClass, 50.0f);
        return creature;
    }
    static Vorn::CreatureAI& AI(JournalCreature& creature)
    {
        auto* controller = static_cast<Vorn::AIController*>(creature.GetControllers()[0]);
        return *static_cast<Vorn::CreatureAI*>(controller->GetMachine()->GetCurrentState());
    }

    // Steps of 20 ms until the condition holds, at most `steps`; whether it came to hold.
    template <class Condition> bool StepUntil(Condition condition, int steps = 1000)
    {
        for (int i = 0; i < steps; ++i)
        {
            if (condition())
                return true;
            m_Scene.Step(20.0f);
            // Placed upright and turned by its yaw, as the animation pass of each drawn frame does.
            for (JournalCreature* creature : m_Scene.Creatures())
                creature->AfterAnimation();
        }
        return condition();
    }

    CharacterTest::CreatureRig m_Rig;
    CharacterTest::WalkingScene m_Scene;
};

TEST_F(CreatureAISceneTest, ACreatureWalksOffTheLedgeLandsAndTurnsAtTheWallByItself)
{
    JournalCreature& creature = AddThinker(Math::Vec2(0.0f, 0.95f), 4600, "CreatureAI");
    const auto x = [&creature] { return creature.GetMainObject()->GetPosition().x; };
    const auto y = [&creature] { return creature.GetMainObject()->GetPosition().y; };
    ASSERT_TRUE(StepUntil([&] { return creature.GetMoveStateName() == "normal" && x() > 2.0f; }))
        << "it sets off along the ledge";
    EXPECT_GT(creature.GetLinearVelocity().x, 0.0f);
    ASSERT_TRUE(StepUntil([&] { return creature.GetMoveStateName() == "falling"; })) << "over the edge";
    EXPECT_GT(x(), 9.0f);
    ASSERT_TRUE(StepUntil([&] { return y() < -8.0f && creature.GetReportedGroundState() == 2; }))
        << "it lands below";
    ASSERT_TRUE(StepUntil([&] { return AI(creature).GetWalkDirection() < 0.0f; })) << "it turns";
    EXPECT_GT(x(), 20.0f) << "at the wall";
    ASSERT_TRUE(StepUntil([&] { return creature.GetLinearVelocity().x < -5.0f; })) << "and walks back";

    // Standing, walking, falling, walking again, and walking back after standing at the wall.
    const Strings& moves = creature.Moves;
    ASSERT_GE(moves.size(), 5u);
    EXPECT_EQ(moves[0], "idle:");
    EXPECT_EQ(moves[1], "normal:idle");
    EXPECT_EQ(moves[2], "falling:normal");
    const auto landed =
        std::find_if(moves.begin() + 3, moves.end(),
                     [](const std::string& move) { return move.find(":falling") != std::string::npos; });
    ASSERT_NE(landed, moves.end());
    EXPECT_EQ(moves.back(), "normal:idle") << "it walks off again from standing at the wall";
}

TEST_F(CreatureAISceneTest, ABadGuyOnTheGroundEatsACreatureThatWalksIntoItsReach)
{
    JournalCreature& prey = AddThinker(Math::Vec2(12.0f, -9.05f), 4601, "CreatureAI");
    // The bad guy walks toward it.
    JournalCreature& badGuy = m_Scene.AddCreature(Math::Vec2(22.0f, -9.05f), 4602, true);
    badGuy.SetGroup(Vorn::CG_BadGuy);
    badGuy.SetDefaultDirection(Math::Vec2(-1.0f, 0.0f));
    CharacterTest::AttachAI(badGuy, "BadGuyAI", 50.0f);
    ASSERT_TRUE(StepUntil([&] { return prey.IsLocked(); }, 500)) << "the bad guy bites";
    const float gap = badGuy.GetMainObject()->GetPosition().x - prey.GetMainObject()->GetPosition().x;
    EXPECT_GE(gap, 0.5f);
    EXPECT_LE(gap, 4.0f) << "within its reach, in front of it";
    ASSERT_TRUE(StepUntil([&] { return !prey.IsAlive(); }, 100)) << "and eats it";
    EXPECT_TRUE(badGuy.IsAlive());
}

} // namespace
