// The bad-guy AI on a bad guy walking on settled ground in a game over the real physics world: which
// creatures it takes for prey, what blocks its view, and a meal from the first bite to the prey's death.
#include "Anim/AnimBlender.h"
#include "Save/Achievement.h"
#include "Save/PlayerManager.h"
#include "Vorn/BadGuyAI.h"
#include "Vorn/GameManager.h"
#include "Vorn/ProfileSaveData.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/StaticBody.h"
#include "Vorn/VornObject.h"
#include "World2D/Circle.h"
#include "World2D/World2DGrid.h"
#include "support/CreatureAIRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using CharacterTest::CreatureAIRig;
using CharacterTest::JournalCreature;

// The bad guy at the origin faces +x and walks that way at its walking speed on settled ground.
class BadGuyAITest : public testing::Test, public CreatureAIRig
{
protected:
    BadGuyAITest() : CreatureAIRig("BadGuyAI")
    {
        Creature().SetGroup(Vorn::CG_BadGuy);
        Face(1.0f);
    }

    // Turned toward +x (1) or -x (-1) for good.
    void Face(float direction)
    {
        // Current and target yaw get the same value, so no turn is left to carry out.
        // AfterAnimation comes last to bring the new yaw into the transform, which the tests read
        // without a drawn frame. Facing +x, the yaw is -SideOn.
        Creature().SetYaw(-CharacterTest::SideOn * direction);
        Creature().SetTargetYaw(-CharacterTest::SideOn * direction);
        Creature().AfterAnimation();
    }

    // A settled male at the position.
    JournalCreature& AddPrey(const Math::Vec2& position)
    {
        // The prey settles on the ground before it is put into "normal", since a prey in the air
        // is not eaten. It stays in the game until Remove.
        JournalCreature& prey = AddCreature(position);
        Settle(prey);
        prey.ChangeMoveState("normal", true);
        return prey;
    }

    // One think of the bad guy walking on settled ground; whether it started eating.
    bool ThinkWalking(float direction = 1.0f)
    {
        // Footing, transform and velocity are set first because the think works from them. The
        // direction is only the way of walking; the facing is left to Face. The result is whether
        // the action slot is filled, so an action left from an earlier think would count as a
        // meal, and callers that loop clear the slot after each round.
        Ground("normal");
        Creature().AfterAnimation();
        Move(Math::Vec2(7.0f * direction, 0.0f));
        Think(20.0f);
        return Creature().GetScriptedAction() != nullptr;
    }

    // The animation of the bad guy's running meal, empty for none.
    std::string MealAnimation()
    {
        auto* sequence = dynamic_cast<Vorn::ScriptedSequence*>(Creature().GetScriptedAction());
        if (!sequence || sequence->GetActions().size() != 1)
            return "";
        auto* eating = dynamic_cast<Vorn::ScriptedActionPlayAnim*>(sequence->GetActions()[0]);
        return eating ? std::string(eating->GetAnimation()) : "";
    }
};

TEST_F(BadGuyAITest, TheBadGuyFacesTheWayItWalks)
{
    EXPECT_GT(Creature().GetConcatTransform().GetVector4(2).x, 0.0f);
}

// The step's transform pass, with no drawn frame after it, keeps the way the bad guy faces.
TEST_F(BadGuyAITest, TheFacingSurvivesTheStepsTransformPass)
{
    for (const float direction : {1.0f, -1.0f})
    {
        Face(direction);
        Creature().FeedTransform();
        // Multiplying by the direction lets one check serve both ways: facing -x, -1 times -1 is
        // 1. Above 0.5, a forward axis of length 1 lies within 60 degrees of the wanted way.
        EXPECT_GT(Creature().GetConcatTransform().GetVector4(2).x * direction, 0.5f) << direction;
    }
}

TEST_F(BadGuyAITest, OnlyPreyInFrontWithinReachOnTheGroundAndUnprotectedIsEaten)
{
    struct Row
    {
        const char* Name;
        // The bad guy stands at the origin, so for prey in front x is the distance. Both limits
        // belong to the reach: 0.5 and 4.0 are eaten, 0.45 and 4.05 are not. At {0, 2} the
        // distance of 2 would do, but the prey is not in front.
        Math::Vec2 Position;
        std::function<void(JournalCreature&)> Prepare;
        bool Eaten;
    };
    const auto nothing = [](JournalCreature&) {};
    const Row rows[] = {
        {"within reach", {2.0f, 0.0f}, nothing, true},
        {"at MinEatDist", {0.5f, 0.0f}, nothing, true},
        {"closer than MinEatDist", {0.45f, 0.0f}, nothing, false},
        {"at EatReach", {4.0f, 0.0f}, nothing, true},
        {"beyond EatReach", {4.05f, 0.0f}, nothing, false},
        {"behind", {-2.0f, 0.0f}, nothing, false},
        {"straight above", {0.0f, 2.0f}, nothing, false},
        {"in the air", {2.0f, 0.0f}, [this](JournalCreature& prey) { Lift(prey); }, false},
        {"in the air, held by a forcer",
         {2.0f, 0.0f},
         [this](JournalCreature& prey)
         {
             Lift(prey);
             prey.SetHolder(0x7E57FFFF);
         },
         true},
        {"in a creature zone", {2.0f, 0.0f}, [](JournalCreature& prey) { prey.EnterZone(); }, false},
        {"under a scripted animation",
         {2.0f, 0.0f},
         [](JournalCreature& prey)
         {
             // The action goes into the slot first and is then told to suppress the move
             // animation, which makes the prey count as scripted.
             prey.SetScriptedAction(new Vorn::ScriptedActionPlayAnim("idle", false, 1.0f), false);
             prey.GetScriptedAction()->SuppressMoveAnimation();
         },
         false},
        {"another bad guy",
         {2.0f, 0.0f},
         [](JournalCreature& prey) { prey.SetGroup(Vorn::CG_BadGuy); },
         false},
        {"dead",
         {2.0f, 0.0f},
         [](JournalCreature& prey) { prey.Kill(0, "", false, Math::Vec2(0.0f, 1.0f), true); },
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        JournalCreature& prey = AddPrey(row.Position);
        row.Prepare(prey);
        EXPECT_EQ(ThinkWalking(), row.Eaten);
        if (row.Eaten)
        {
            EXPECT_TRUE(prey.IsLocked()) << "the prey is locked at once";
        }
        // Without this the meal would still be in the slot for the next row, and ThinkWalking
        // would report one whatever the prey.
        Creature().SetScriptedAction(nullptr, false);
        prey.SetScriptedAction(nullptr, false);
        Remove(prey);
    }
}

TEST_F(BadGuyAITest, OnlyAShapeOfNoPieceOrOfAPieceStaticForRayCastsHidesThePrey)
{
    enum class Between
    {
        PlainBody,
        StaticForRayCasts,
        BareShape
    };
    struct Row
    {
        const char* Name;
        Between Blocker;
        bool Eaten;
    };
    for (const Row& row : {Row{"a plain body", Between::PlainBody, true},
                           Row{"a body static for ray casts", Between::StaticForRayCasts, false},
                           Row{"a shape of no piece", Between::BareShape, false}})
    {
        SCOPED_TRACE(row.Name);
        // Between the two, touching neither.
        JournalCreature& prey = AddPrey(Math::Vec2(4.0f, 0.0f));
        Vorn::DynamicBody* body = nullptr;
        if (row.Blocker != Between::BareShape)
        {
            body = &AddHolder(Math::Vec2(2.0f, 0.0f));
            body->SetIsStaticForRaycast(row.Blocker == Between::StaticForRayCasts);
        }
        // A step of physics at rest puts the bodies' shapes in the grid where the bodies are; the physics
        // never sees the bare shape, which has no object.
        Move(Math::Vec2(0.0f, 0.0f));
        VelocityAfterStep();
        World2D::Circle bare(nullptr, 0.25f);
        if (!body)
        {
            bare.SetPosition(Math::Vec2(2.0f, 0.0f), Math::Vec2(1.0f, 0.0f));
            Game().GetWorld2D().AddShape(&bare);
        }
        EXPECT_EQ(ThinkWalking(), row.Eaten);
        // The circle is a local variable, so the grid has to let go of it before the row ends, or
        // it would keep the address of a dead object.
        if (body)
            Remove(*body);
        else
            Game().GetWorld2D().RemoveShape(&bare);
        Creature().SetScriptedAction(nullptr, false);
        Remove(prey);
    }
}

TEST_F(BadGuyAITest, OfTwoPreyOnlyOneIsEatenAndWhileItEatsTheBadGuyStandsStill)
{
    JournalCreature& first = AddPrey(Math::Vec2(3.0f, 0.0f));
    JournalCreature& second = AddPrey(Math::Vec2(2.0f, 0.0f));
    ASSERT_TRUE(ThinkWalking());
    // Two different flags mean that exactly one prey is locked; which of the two it is stays open,
    // though the second is nearer.
    EXPECT_NE(first.IsLocked(), second.IsLocked()) << "one meal at a time";
    // The walking speed is given again so that the zero below is the work of the think, not a
    // leftover.
    Move(Math::Vec2(7.0f, 0.0f));
    Think(20.0f);
    EXPECT_EQ(Creature().GetLinearVelocity().x, 0.0f);
    EXPECT_NE(first.IsLocked(), second.IsLocked()) << "no second meal while it eats";
}

TEST_F(BadGuyAITest, TheMealIsEat2WalkingRightAndEatOtherwise)
{
    struct Row
    {
        float Direction;
        const char* Animation;
    };
    for (const Row& row : {Row{1.0f, "eat2"}, Row{-1.0f, "eat"}})
    {
        SCOPED_TRACE(row.Animation);
        // Facing the prey either way, walking the row's way.
        Face(row.Direction);
        // The default direction is set before the states change, and the detour through "wait"
        // makes "walk" start anew with it.
        Creature().SetDefaultDirection(Math::Vec2(row.Direction, 0.0f));
        Controller().ChangeState("wait");
        Controller().ChangeState("walk");
        JournalCreature& prey = AddPrey(Math::Vec2(2.0f * row.Direction, 0.0f));
        ASSERT_TRUE(ThinkWalking(row.Direction));
        EXPECT_EQ(MealAnimation(), row.Animation);
        Creature().SetScriptedAction(nullptr, false);
        Remove(prey);
    }
}

class BadGuyMealTest : public BadGuyAITest
{
protected:
    BadGuyMealTest()
    {
        const std::string ini = "[achievements]\ncritters_eaten = 2\n";
        // The file is written before the manager is created, so that the achievement's goal of 2
        // is there to be read.
        Rig().WriteFile("DATABASE/achievements.ini", std::vector<std::uint8_t>(ini.begin(), ini.end()));
        Save::PlayerManager::CreateInst();
    }
    // This destructor runs before those of the base classes, so the manager is gone while the rig
    // still stands.
    ~BadGuyMealTest() override { Save::PlayerManager::DestroyInst(); }

    int Percent() const
    {
        return Save::PlayerManager::Inst()->GetAchievement("critters_eaten")->GetPercentComplete();
    }

    // The bad guy's animation runs on: its events reach the AI at once.
    void Chew(float ms) { Creature().GetMainBlender()->Update(ms); }

    // Name and tag must both match, as the fart and the burp share the name "gas" and differ only
    // in the tag.
    static int Count(const JournalCreature& creature, const char* effect, const char* tag)
    {
        int count = 0;
        for (const Vorn::Animated::OneShotEffect& queued : creature.GetOneShotEffects())
            count += queued.Name == effect && queued.Tag == System::FourCC(tag) ? 1 : 0;
        return count;
    }
};

TEST_F(BadGuyMealTest, TheMealLocksTheVictimFartsAndBurpsItsEffectAndKillsIt)
{
    Vorn::ProfileSaveData& data = Vorn::GameManager::GetProfileSaveData();
    // The counter goes from 24 to 25 while the achievement reaches one of two, 50 percent. The
    // save data comes from a static call, so the test sets its own start value.
    data.m_NumCreaturesEaten = 24;
    JournalCreature& prey = AddPrey(Math::Vec2(2.0f, 0.0f));
    // The effect's name is taken from the prey, but the effect is queued on the bad guy that eats
    // it.
    prey.SetFartedEffect("gas");
    ASSERT_TRUE(ThinkWalking());
    EXPECT_TRUE(prey.IsLocked());
    EXPECT_EQ(prey.GetMoveStateName(), "idle") << "locked under an action, it stands";
    EXPECT_TRUE(Creature().IsAnimationScripted());

    // The updates add up to 150, 250 and 350 ms: the fart falls within the first 150, the burp
    // between 150 and 250, and the kill between 250 and 350.
    Chew(150.0f);
    EXPECT_EQ(Count(Creature(), "gas", "BUTT"), 1) << "the fart";
    EXPECT_EQ(Count(Creature(), "gas", "THRO"), 0);
    Chew(100.0f);
    EXPECT_EQ(Count(Creature(), "gas", "THRO"), 1) << "the burp";
    EXPECT_TRUE(prey.IsAlive());
    Chew(100.0f);
    EXPECT_FALSE(prey.IsAlive()) << "the kill";
    EXPECT_EQ(data.m_NumCreaturesEaten, 25u);
    EXPECT_EQ(Percent(), 50);
    auto* death = dynamic_cast<Vorn::ScriptedSequence*>(prey.GetScriptedAction());
    ASSERT_NE(death, nullptr);
    ASSERT_FALSE(death->GetActions().empty());
    auto* animation = dynamic_cast<Vorn::ScriptedActionPlayAnim*>(death->GetActions()[0]);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetAnimation(), "death_eaten");
    EXPECT_EQ(death->GetActions().back()->GetType(), 3) << "then the prey is released";
}

TEST_F(BadGuyMealTest, AKillThatFindsNoLivingPreyStillCounts)
{
    Vorn::ProfileSaveData& data = Vorn::GameManager::GetProfileSaveData();
    data.m_NumCreaturesEaten = 0;
    JournalCreature& prey = AddPrey(Math::Vec2(2.0f, 0.0f));
    ASSERT_TRUE(ThinkWalking());
    Remove(prey);
    // One update of 400 ms goes past the 350 by which the meal above has killed, so the kill event
    // comes when the prey is already gone. The prey's reference is not used after Remove.
    Chew(400.0f);
    EXPECT_EQ(data.m_NumCreaturesEaten, 1u);
}

} // namespace
