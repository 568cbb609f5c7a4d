// The creature AI on a creature in play over the real physics world: the blocked-side rule, starting and
// keeping the walk (forces measured as the velocity one fixed step of physics gives), the scripted hold,
// the airborne direction, grabbing, regrabbing and letting go.
#include "CF/LoadingSession.h"
#include "Entities/EntitiesManager.h"
#include "Entities/FSM.h"
#include "Entities/SceneEntity.h"
#include "Vorn/AIController.h"
#include "Vorn/CreatureAI.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/VornObject.h"
#include "support/CreatureAIRig.h"

#include <gtest/gtest.h>

namespace
{

using CharacterTest::CreatureAIRig;
using CharacterTest::GrabbablePiece;

// Google Test builds a fresh fixture, and with it a fresh rig, for each test, so timers and
// holders don't carry over between tests. The rows of a loop inside one test do share a creature,
// which is why the loops re-enter the state or remove their holder before the next row.
class CreatureAITest : public testing::Test, public CreatureAIRig
{
};

// Entering keeps the default direction unless the side it points to is blocked and the other is
// free. Default 1 with just the right blocked gives -1. With both sides blocked, turning would
// gain nothing, so it stays 1.
TEST_F(CreatureAITest, EnteringWalksTheDefaultWayUnlessItRunsIntoTheOnlyBlockedSide)
{
    struct Row
    {
        float Default;
        bool LeftBlocked;
        bool RightBlocked;
        float Direction;
    };
    for (const Row& row :
         {Row{1.0f, false, true, -1.0f}, Row{1.0f, true, true, 1.0f}, Row{1.0f, false, false, 1.0f},
          Row{1.0f, true, false, 1.0f}, Row{-1.0f, true, false, 1.0f}, Row{-1.0f, true, true, -1.0f},
          Row{-1.0f, false, true, -1.0f}})
    {
        SCOPED_TRACE(testing::Message() << row.Default << " " << row.LeftBlocked << row.RightBlocked);
        Creature().SetDefaultDirection(Math::Vec2(row.Default, 0.0f));
        Block(row.LeftBlocked, row.RightBlocked);
        // Going through "wait" makes the change to "walk" a new entry for the row. The entry picks
        // the direction and sets the timer to 250.
        Controller().ChangeState("wait");
        Controller().ChangeState("walk");
        EXPECT_EQ(AI().GetWalkDirection(), row.Direction);
        EXPECT_EQ(AI().GetAlternateTimer(), 250.0f);
    }
}

TEST_F(CreatureAITest, AStandingCreatureTurnsWhenItsTimerRunsOutAndIsPushedTheNewWay)
{
    Ground("idle");
    // 250 ms counted down by 20 ms thinks: the fourteenth finds it run out.
    for (int think = 1; think <= 13; ++think)
    {
        SCOPED_TRACE(think);
        Think(20.0f);
        EXPECT_EQ(AI().GetWalkDirection(), 1.0f);
        EXPECT_GT(VelocityAfterStep().x, 0.0f) << "pushed forward while the timer runs";
        // Takes back the velocity that the measuring step gave, so the next think meets a standing
        // creature again.
        Move(Math::Vec2(0.0f, 0.0f));
    }
    // The timer is checked before the think's time is taken off. The thirteenth think still starts
    // with 250 - 12 x 20 = 10 ms and so keeps the direction. This one finds nothing left, turns,
    // restarts at 250 and then subtracts its own 20.
    Think(20.0f);
    EXPECT_EQ(AI().GetWalkDirection(), -1.0f);
    EXPECT_EQ(AI().GetAlternateTimer(), 230.0f) << "restarted, less the think's time";
    EXPECT_LT(VelocityAfterStep().x, 0.0f);
}

// Walking holds the timer at 0, so a walker that is stopped has no 250 ms to wait out as a
// creature standing since entry does. Its first idle think already finds the timer run out, and
// the blocked sides then decide whether it turns.
TEST_F(CreatureAITest, AWalkerStoppedByAWallTurnsAtItsNextThinkUnlessPushedFromBehind)
{
    struct Row
    {
        const char* Name;
        bool LeftBlocked;
        float Direction;
    };
    for (const Row& row : {Row{"at a wall", false, -1.0f}, Row{"pushed from behind", true, 1.0f}})
    {
        SCOPED_TRACE(row.Name);
        Block(false, false);
        Controller().ChangeState("wait");
        Controller().ChangeState("walk");
        Ground("normal");
        Move(Math::Vec2(7.0f, 0.0f));
        Think(20.0f);
        EXPECT_EQ(AI().GetAlternateTimer(), 0.0f) << "walking keeps it at 0";
        // The side ahead is blocked, or the one behind with room ahead.
        Block(row.LeftBlocked, !row.LeftBlocked);
        // Changes the move state alone. The AI stays in "walk" with its timer at 0, whereas
        // entering the state again would restore 250 and hide the immediate turn.
        Creature().ChangeMoveState("idle", true);
        Move(Math::Vec2(0.0f, 0.0f));
        Think(20.0f);
        EXPECT_EQ(AI().GetWalkDirection(), row.Direction);
        // Compares signs, so the push has to agree with the direction just checked, whichever way
        // the row goes.
        EXPECT_EQ(VelocityAfterStep().x > 0.0f, row.Direction > 0.0f);
    }
}

TEST_F(CreatureAITest, TheWalkingForceTakesAShareOfTheWayToTheWalkingSpeedInOneStep)
{
    // w = 7. Target x = v + (7 d - v) g with the gain g by the forward speed; sideways motion keeps 0.9.
    struct Row
    {
        const char* Name;
        float Direction;
        Math::Vec2 Velocity;
        // The velocity one physics step after the think, which is how the force shows itself.
        Math::Vec2 After;
    };
    // The gain falls in a straight line from 0.5 at w to 0.25 at 3 w and stays there. At 14 it is
    // 0.5 - 0.25 x 7 / 14 = 0.375, so x becomes 14 - 7 x 0.375 = 11.375. Going the other way, the
    // forward speed is -5, below w, so the gain is 0.5 and x becomes 5 + (-7 - 5) x 0.5 = -1.
    // Direction 0 doesn't follow the formula: it takes out the whole velocity, sideways part
    // included.
    const Row rows[] = {
        {"standing still, below w: 0.5", 1.0f, {0.0f, 0.0f}, {3.5f, 0.0f}},
        {"at 2 w: 0.375", 1.0f, {14.0f, 0.0f}, {11.375f, 0.0f}},
        {"at 3 w: 0.25", 1.0f, {21.0f, 0.0f}, {17.5f, 0.0f}},
        {"above 3 w: 0.25", 1.0f, {28.0f, 0.0f}, {22.75f, 0.0f}},
        {"just past the tolerance", 1.0f, {7.2f, 0.0f}, {7.2f - 0.2f * (0.5f - 0.25f * 0.2f / 14.0f), 0.0f}},
        {"the other way", -1.0f, {5.0f, 0.0f}, {-1.0f, 0.0f}},
        {"sideways motion decays", 1.0f, {0.0f, 2.0f}, {3.5f, 1.8f}},
        {"within 0.1 of w: no force", 1.0f, {7.05f, 0.0f}, {7.05f, 0.0f}},
        {"exactly 0.1 off: no force", 1.0f, {6.9f, 0.0f}, {6.9f, 0.0f}},
        {"no direction brakes to rest", 0.0f, {5.0f, 3.0f}, {0.0f, 0.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        Creature().SetDefaultDirection(Math::Vec2(row.Direction, 0.0f));
        // With both sides free, entering takes the row's direction as it is.
        Block(false, false);
        Controller().ChangeState("wait");
        Controller().ChangeState("walk");
        Ground("normal");
        Move(row.Velocity);
        Think(20.0f);
        const Math::Vec2 after = VelocityAfterStep();
        EXPECT_NEAR(after.x, row.After.x, 1e-3f);
        EXPECT_NEAR(after.y, row.After.y, 1e-3f);
        EXPECT_FLOAT_EQ(Creature().GetEffectiveWalkSpeed(), 7.0f);
    }
}

TEST_F(CreatureAITest, TheSpeedFactorAndTheCrowdScaleTheWantedSpeed)
{
    Creature().SetSpeedFactor(2.0f);
    Ground("normal");
    Move(Math::Vec2(0.0f, 0.0f));
    Think(20.0f);
    EXPECT_NEAR(VelocityAfterStep().x, 7.0f, 1e-3f) << "half of 2 x 7";
    EXPECT_FLOAT_EQ(Creature().GetEffectiveWalkSpeed(), 14.0f);
}

TEST_F(CreatureAITest, AScriptedAnimationOnSettledGroundHoldsTheCreatureStill)
{
    struct Row
    {
        const char* State;
        // Expected to be 250 in the "normal" row too, where an ordinary walking think would have
        // set it to 0. This shows that the hold comes before the walking logic.
        float Timer;
        int Thinks;
    };
    for (const Row& row : {Row{"idle", 250.0f, 0}, Row{"normal", 250.0f, 0}})
    {
        SCOPED_TRACE(row.State);
        Controller().ChangeState("wait");
        Controller().ChangeState("walk");
        Ground(row.State);
        Creature().SetScriptedAction(new Vorn::ScriptedActionPlayAnim("idle", false, 1.0f), false);
        Creature().GetScriptedAction()->SuppressMoveAnimation();
        ASSERT_TRUE(Creature().IsAnimationScripted());
        const float regrab = AI().GetRegrabTimer();
        // Moving in both axes beforehand, so that the zeros below can come from nothing but the
        // hold.
        Move(Math::Vec2(5.0f, 2.0f));
        HookThinks() = 0;
        Think(20.0f);
        // Read without a physics step in between: the think itself sets the velocity to zero
        // instead of applying a braking force.
        const Math::Vec2 velocity = Creature().GetLinearVelocity();
        EXPECT_EQ(velocity.x, 0.0f);
        EXPECT_EQ(velocity.y, 0.0f);
        EXPECT_EQ(AI().GetAlternateTimer(), row.Timer);
        EXPECT_EQ(AI().GetRegrabTimer(), regrab) << "the timers stand still";
        EXPECT_EQ(HookThinks(), row.Thinks) << "no hook while an action runs";
        // Ends the action, so the next row enters the state and is grounded without one running.
        Creature().SetScriptedAction(nullptr, false);
    }
}

// Both conditions are needed: standing on the ground gives no call, and neither does the "normal"
// move state in the air.
TEST_F(CreatureAITest, TheHookRunsOnlyForAWalkerOnSettledGround)
{
    struct Row
    {
        const char* State;
        bool Grounded;
        int Thinks;
    };
    for (const Row& row : {Row{"normal", true, 1}, Row{"idle", true, 0}, Row{"normal", false, 0}})
    {
        SCOPED_TRACE(testing::Message() << row.State << " " << row.Grounded);
        if (row.Grounded)
            Ground(row.State);
        else
            Airborne(row.State);
        HookThinks() = 0;
        Think(20.0f);
        EXPECT_EQ(HookThinks(), row.Thinks);
    }
}

// Beyond the threshold the sign of the mean velocity decides. Below it the entry rule does, not
// the last direction: -3 gives 1 although the row before left -1, and 2 with the right side
// blocked gives -1.
TEST_F(CreatureAITest, InTheAirTheDirectionFollowsTheMeanVelocityBeyondTheYawThreshold)
{
    struct Row
    {
        float MeanX;
        bool RightBlocked;
        float Direction;
    };
    for (const Row& row :
         {Row{5.0f, false, 1.0f}, Row{-5.0f, false, -1.0f}, Row{-3.0f, false, 1.0f}, Row{2.0f, true, -1.0f}})
    {
        SCOPED_TRACE(row.MeanX);
        Airborne("falling");
        Block(false, row.RightBlocked);
        Move(Math::Vec2(row.MeanX, -1.0f));
        Think(20.0f);
        EXPECT_EQ(AI().GetWalkDirection(), row.Direction);
        // Still the full 250 after a 20 ms think: the air keeps the timer wound up, so a creature
        // that lands standing has the whole wait ahead of it.
        EXPECT_EQ(AI().GetAlternateTimer(), 250.0f);
    }
}

TEST_F(CreatureAITest, AFallingCreatureGrabsTheFirstPieceOfTheListWithinReach)
{
    // Both in reach (7); the farther one is earlier in the game's list.
    GrabbablePiece& far = AddHolder(Math::Vec2(6.0f, 0.0f));
    AddHolder(Math::Vec2(2.0f, 0.0f));
    Airborne("falling");
    Think(20.0f);
    EXPECT_EQ(AI().GetHeldPiece(), far.GetId());
    EXPECT_EQ(Creature().GetMoveStateName(), "attached");
    // This flag tells whether the cursor holds the piece, not whether the creature hangs on it.
    EXPECT_FALSE(AI().IsHolderGrabbed());
}

TEST_F(CreatureAITest, APieceIsGrabbedOnlyWhenItsGrabPointIsWithinReach)
{
    struct Row
    {
        const char* Name;
        Math::Vec2 Position;
        Math::Vec2 GrabOffset;
        bool CanBeGrabbed;
        bool Grabbed;
    };
    // What counts is the position plus the grab offset, and the limit itself is within reach: 7 +
    // 0 is grabbed, while 6 + 1.5 and 9.5 - 2 both come to 7.5 and are not.
    const Row rows[] = {
        {"at the reach", {7.0f, 0.0f}, {0.0f, 0.0f}, true, true},
        {"its box in reach, its point beyond", {6.0f, 0.0f}, {1.5f, 0.0f}, true, false},
        {"beyond the reach", {9.5f, 0.0f}, {-2.0f, 0.0f}, true, false},
        {"not grabbable", {2.0f, 0.0f}, {0.0f, 0.0f}, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        GrabbablePiece& holder = AddHolder(row.Position);
        holder.GrabOffset = row.GrabOffset;
        holder.Grabbable = row.CanBeGrabbed;
        Airborne("falling");
        Think(20.0f);
        EXPECT_EQ(AI().GetHeldPiece() == holder.GetId(), row.Grabbed);
        // A holder left behind would come earlier in the list than the next row's and could be
        // grabbed in its place.
        Remove(holder);
        Creature().ChangeMoveState("falling", true);
    }
}

TEST_F(CreatureAITest, AfterLettingGoTheSameHolderWaitsTheRegrabTimeOfNotHanging)
{
    GrabbablePiece& holder = AddHolder(Math::Vec2(2.0f, 0.0f));
    Airborne("falling");
    Think(20.0f);
    ASSERT_EQ(Creature().GetMoveStateName(), "attached");
    // The holder breaks: the creature lets go.
    holder.Broken = true;
    Think(20.0f);
    EXPECT_EQ(AI().GetRegrabTimer(), 4000.0f);
    EXPECT_NE(Creature().GetMoveStateName(), "attached");
    // Whole again and still in reach, so from here on the regrab wait alone keeps the creature off
    // it.
    holder.Broken = false;

    Airborne("falling");
    Think(3990.0f);
    EXPECT_NE(Creature().GetMoveStateName(), "attached") << "10 ms of the wait are left";
    // Unlike the walk timer, this one is counted down before it is checked: the think that uses up
    // the last 10 ms grabs at once.
    Think(10.0f);
    EXPECT_EQ(Creature().GetMoveStateName(), "attached") << "the wait is over";
    EXPECT_EQ(AI().GetHeldPiece(), holder.GetId());
}

// The wait bars the holder that was let go, not grabbing as such.
TEST_F(CreatureAITest, AfterLettingGoAnotherHolderIsGrabbedAtOnce)
{
    GrabbablePiece& first = AddHolder(Math::Vec2(2.0f, 0.0f));
    Airborne("falling");
    Think(20.0f);
    first.Broken = true;
    Think(20.0f);
    ASSERT_EQ(AI().GetRegrabTimer(), 4000.0f);
    first.Broken = false;

    GrabbablePiece& second = AddHolder(Math::Vec2(-2.0f, 0.0f));
    Airborne("falling");
    Think(20.0f);
    EXPECT_EQ(AI().GetHeldPiece(), second.GetId()) << "the first, earlier in the list, still waits";
    EXPECT_EQ(Creature().GetMoveStateName(), "attached");
    // The grabbing think took 20 ms off the 4000 while the creature was still falling. These 500
    // ms pass while it hangs and take off nothing.
    Think(500.0f);
    EXPECT_EQ(AI().GetRegrabTimer(), 3980.0f) << "the wait stands still while hanging";
}

// The limit is strict: at exactly 20 the creature hangs on, and at 20.01 it lets go and the regrab
// wait starts.
TEST_F(CreatureAITest, ACreatureLetsGoOfAHolderFlungFasterThanTwenty)
{
    struct Row
    {
        float Speed;
        bool LetsGo;
    };
    for (const Row& row : {Row{20.0f, false}, Row{20.01f, true}})
    {
        SCOPED_TRACE(row.Speed);
        GrabbablePiece& holder = AddHolder(Math::Vec2(2.0f, 0.0f));
        holder.SetGrabbed(true);
        Airborne("falling");
        Think(20.0f);
        ASSERT_EQ(AI().GetHeldPiece(), holder.GetId());
        EXPECT_TRUE(AI().IsHolderGrabbed());
        Think(20.0f);
        EXPECT_TRUE(AI().IsHolderGrabbed()) << "still held by the cursor";
        holder.SetGrabbed(false);
        // The speed is all in y, so the limit isn't about sideways motion alone.
        holder.GetMainObject()->SetLinearVelocity(Math::Vec2(0.0f, row.Speed));
        Think(20.0f);
        EXPECT_FALSE(AI().IsHolderGrabbed());
        EXPECT_EQ(Creature().GetMoveStateName() != "attached", row.LetsGo);
        EXPECT_EQ(AI().GetRegrabTimer() == 4000.0f, row.LetsGo);
        Remove(holder);
    }
}

// The AI keeps its holder by id and looks it up again when it thinks. The lookup may find nothing,
// or an entity that has no velocity to ask for. Both count as not held by the cursor and not fast,
// so the creature stays attached.
TEST_F(CreatureAITest, AHolderThatIsGoneOrNoRigidBodyIsNeitherHeldNorFast)
{
    for (const bool replaced : {false, true})
    {
        SCOPED_TRACE(replaced ? "another kind of entity under its id" : "gone");
        GrabbablePiece& holder = AddHolder(Math::Vec2(2.0f, 0.0f));
        const System::EntityId id = holder.GetId();
        holder.SetGrabbed(true);
        Airborne("falling");
        Think(20.0f);
        ASSERT_EQ(Creature().GetMoveStateName(), "attached");
        ASSERT_TRUE(AI().IsHolderGrabbed());
        Remove(holder);
        Entities::SceneEntity* stranger = nullptr;
        if (replaced)
        {
            stranger = new Entities::SceneEntity;
            stranger->SetId(id);
            Rig().Manager().Register(stranger, true, CF::LoadingSessionHolder(), true, 0);
            Rig().Manager().Flush();
            ASSERT_EQ(Rig().Manager().QueryEntity(id), stranger);
        }
        Think(20.0f);
        EXPECT_FALSE(AI().IsHolderGrabbed());
        EXPECT_EQ(Creature().GetMoveStateName(), "attached") << "not flung: it stays";
        // Letting go would have set 4000 here.
        EXPECT_LE(AI().GetRegrabTimer(), 0.0f);
        if (stranger)
        {
            Rig().Manager().Release(id, true);
            Rig().Manager().Flush();
        }
        Creature().ChangeMoveState("falling", true);
    }
}

// On a creature, entering would have set a direction and 250 ms. Here both stay 0 and the body
// keeps its velocity.
TEST_F(CreatureAITest, OnAPieceThatIsNoCreatureTheStateDoesNothing)
{
    Vorn::DynamicBody& body = AddPlainBody(Math::Vec2(20.0f, 0.0f));
    Vorn::AIController* controller = AttachTo(body, 0.0f);
    body.GetMainObject()->SetLinearVelocity(Math::Vec2(3.0f, 0.0f));
    controller->Control(20.0f);
    auto* state = static_cast<Vorn::CreatureAI*>(controller->GetMachine()->GetState("walk"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetWalkDirection(), 0.0f);
    EXPECT_EQ(state->GetAlternateTimer(), 0.0f);
    EXPECT_EQ(body.GetLinearVelocity().x, 3.0f);
}

} // namespace
