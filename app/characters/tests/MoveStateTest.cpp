/*
 * Checks how a creature's move states hand over to one another, what they do to the animation
 * leaves, and how a hanging creature lets go. The fixture puts one creature in a scene; a test
 * enters a state by name, sets the body's velocity, then runs an update of the moves or hands them
 * a message, and reads back the state name, yaw, leaves or journal of entries. Rows of a table
 * share that creature, so a row has to reset what the row before it left behind. The falling yaw
 * and the spring step are plain functions, tested by numbers alone.
 */
#include "Anim/AnimBlender.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/ArrayProperty.h"
#include "CF/ClassFactory.h"
#include "Entities/FSM.h"
#include "Flatland/FixedJoint.h"
#include "Msg/Message.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/MoveAttached.h"
#include "Vorn/MoveAttachedTrolley.h"
#include "Vorn/MoveEmpty.h"
#include "Vorn/MoveFalling.h"
#include "Vorn/MoveFlying.h"
#include "Vorn/MoveIdle.h"
#include "Vorn/MoveNormal.h"
#include "Vorn/VornObject.h"
#include "support/CreatureScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace CharacterTest
{

// A holder that keeps the ids of the pieces that let go of it.
class HolderBody : public Vorn::DynamicBody
{
    CF_DECLARE_CLASS(HolderBody, Vorn::DynamicBody, 0x7E57C882)
public:
    void OnDetached(System::EntityId piece) override { Detached.push_back(piece); }
    // Ids in the order they arrive, repeats kept, so comparing the whole list also catches a piece
    // that is reported twice.
    std::vector<System::EntityId> Detached;
};

// MoveAttachedTest calls RegClass for this class and has the inheritance table built before it
// makes an instance with Inst.
CF_IMPLEMENT_CLASS(HolderBody, "HolderBody", 1)

void HolderBody::Describe(CF::ClassBuilder<HolderBody>& /*c*/) {}

} // namespace CharacterTest

namespace
{

using CharacterTest::JournalCreature;
using Strings = std::vector<std::string>;

class MoveStateTest : public testing::Test
{
protected:
    // When Play returns, the creature already stands in idle, and that first entry is in its
    // journal.
    MoveStateTest() { m_Creature = Play(m_Rig.NewCreature(Math::Vec2(0.0f, 0.0f)), CreatureId); }
    ~MoveStateTest() override
    {
        // Walks a copy of the list, so taking pieces out of the game cannot disturb the loop.
        for (Vorn::Piece* piece : std::vector<Vorn::Piece*>(m_Game.GetPieces()))
        {
            // A piece leaves the game before its entity is released, and the flush that completes
            // the releases comes last.
            m_Game.RemovePiece(piece);
            m_Rig.Manager().Release(piece->GetId(), true);
        }
        m_Rig.Manager().Flush();
    }

    // Serves creatures, holders and plain animated pieces alike. Whatever loading should find in
    // place, such as group, states or shape, must be set before the call. The id must be unused in
    // this scene. A piece played here is also taken out again by the fixture's destructor.
    template <class T> T* Play(T* piece, System::EntityId id)
    {
        m_Rig.Register(piece, id);
        m_Game.AddPiece(piece);
        piece->OnLevelLoaded();
        return piece;
    }
    // The body's velocity, and the mean velocity that alone.
    static void Move(Vorn::RigidBody& piece, const Math::Vec2& velocity)
    {
        piece.GetMainObject()->SetLinearVelocity(velocity);
        // A step of no length, so the mean does not still carry the speed of the row before.
        piece.GetMainObject()->Update(0.0f);
    }
    template <class T> T& State(const char* name) const
    {
        // The cast is unchecked: T must be the class that the creature's state table gives to this
        // name.
        return *static_cast<T*>(m_Creature->GetMoves()->GetState(name));
    }
    void Switch(const char* name) const { m_Creature->ChangeMoveState(name, true); }
    void UpdateMoves(float dt = 20.0f) const { m_Creature->GetMoves()->Update(dt); }
    void Deliver(unsigned type, const System::TVector<int>& ints = {}, const Math::Vec3& vector = {}) const
    {
        // The message goes straight to the moves, so a change of state seen afterwards is the
        // answer to the message and not to an update. For a ground change the two ints are the old
        // and the new state: {2, 0} goes from resting to no ground.
        Msg::Message message;
        message.SetType(type);
        message.SetIntArrayData(ints);
        message.SetVectorData(vector);
        m_Creature->GetMoves()->ProcessMessage(CreatureId, message);
    }
    // Two ground reports with an update after each: the creature rests on the ground (reported 2).
    void Ground() const
    {
        for (int i = 0; i < 2; ++i)
        {
            m_Creature->TryGrab(true, Math::Vec2(0.0f, 1.0f));
            m_Creature->Update(20.0f);
        }
    }

    // Further pieces take the numbers just above this one, and the holder of MoveAttachedTest has
    // 4300, so ids do not collide.
    static constexpr System::EntityId CreatureId = 4200;
    // Members are destroyed in reverse order, so the rig outlives the game, and both are still
    // alive while the destructor's body removes the pieces.
    CharacterTest::CreatureRig m_Rig;
    GameTest::TestGame m_Game;
    JournalCreature* m_Creature = nullptr;
};

TEST_F(MoveStateTest, EveryEntryIsAnnouncedAsNewColonPrevious)
{
    ASSERT_EQ(m_Creature->GetMoveStateName(), "idle");
    Switch("normal");
    Switch("idle");
    // The first entry has nothing after its colon because no state came before it.
    EXPECT_EQ(m_Creature->Moves, (Strings{"idle:", "normal:idle", "idle:normal"}));
    // The piece cross-fades: the walking blender out over its 0.5 s, the idle one in over its 0.5 s.
    EXPECT_FLOAT_EQ(State<Vorn::MoveNormal>("normal").GetBlendOutTime(), 0.5f);
    EXPECT_FLOAT_EQ(State<Vorn::MoveIdle>("idle").GetBlendInTime(), 0.5f);
    EXPECT_FLOAT_EQ(State<Vorn::MoveIdle>("idle").GetBlendOutTime(), 0.1f);
    EXPECT_FLOAT_EQ(State<Vorn::MoveFalling>("falling").GetBlendInTime(), 0.5f);
    EXPECT_FLOAT_EQ(State<Vorn::MoveFlying>("flying").GetBlendInTime(), 0.1f);
}

TEST_F(MoveStateTest, StandingAndWalkingSwitchWithHysteresis)
{
    struct Row
    {
        const char* Name;
        const char* From;
        float Speed;
        System::EntityId Holder;
        const char* To;
    };
    // A stander starts walking just above 2 and a walker stops just below 1, so a speed such as
    // 1.5 keeps whichever state the creature is in. The sign of the speed does not count. A holder
    // makes the creature stand at either speed tried, 5 and 0.5. Comparisons with NaN are false,
    // so a walker with such a speed stays a walker.
    const Row rows[] = {
        {"standing at exactly the exit speed", "idle", 2.0f, 0, "idle"},
        {"standing just above it", "idle", 2.0002f, 0, "normal"},
        {"standing moving left", "idle", -2.0002f, 0, "normal"},
        {"held by a velocity forcer", "idle", 5.0f, 77, "idle"},
        {"walking under the enter speed", "normal", 0.9999f, 0, "idle"},
        {"walking within the margin", "normal", 0.99995f, 0, "normal"},
        {"walking held still stands", "normal", 0.5f, 77, "idle"},
        {"walking at a speed that is no number", "normal", std::numeric_limits<float>::quiet_NaN(), 0,
         "normal"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        Switch(row.From);
        // Set in each row, because 0 also clears the holder that an earlier row left.
        m_Creature->SetHolder(row.Holder);
        Move(*m_Creature, Math::Vec2(row.Speed, 0.0f));
        UpdateMoves();
        EXPECT_EQ(m_Creature->GetMoveStateName(), row.To);
    }
}

TEST_F(MoveStateTest, TheWalkCycleRateFollowsTheSpeedWithinItsClamp)
{
    struct Row
    {
        float Scale;
        float Speed;
        float Rate;
    };
    // The rate is speed times scale, held between 0.5 and 3.5: 10 x 1 is cut to 3.5, 1.5 x 0.2 =
    // 0.3 is raised to 0.5, and 2.5 x 1 passes unchanged. The three speeds lie above the point
    // where a walker stops, so the update does not leave the walking state.
    for (const Row& row : {Row{1.0f, 10.0f, 3.5f}, Row{0.2f, 1.5f, 0.5f}, Row{1.0f, 2.5f, 2.5f}})
    {
        SCOPED_TRACE(row.Speed);
        m_Creature->SetAnimSpeedScale(row.Scale);
        Switch("normal");
        Move(*m_Creature, Math::Vec2(row.Speed, 0.0f));
        UpdateMoves();
        const auto& walk = State<Vorn::MoveNormal>("normal");
        EXPECT_FLOAT_EQ(walk.GetFirstLeaf()->GetSpeed(), row.Rate);
        EXPECT_FLOAT_EQ(walk.GetSecondLeaf()->GetSpeed(), row.Rate);
    }
}

TEST_F(MoveStateTest, AGoodCreatureBlendsTowardTheCycleItFaces)
{
    auto& walk = State<Vorn::MoveNormal>("normal");
    ASSERT_NE(walk.GetSecondLeaf(), nullptr);
    EXPECT_TRUE(walk.GetBlender()->m_Normalize);
    EXPECT_FLOAT_EQ(walk.GetFirstLeaf()->GetWeight(), 0.5f);
    Switch("normal");
    Move(*m_Creature, Math::Vec2(-5.0f, 0.0f));
    UpdateMoves();
    EXPECT_FLOAT_EQ(m_Creature->GetTargetYaw(), CharacterTest::SideOn);
    // Both leaves start at 0.5. One 20 ms update raises the faced cycle by 0.1 to 0.6, and the
    // weights are then divided by their sum of 1.1, giving about 0.545 and 0.455.
    EXPECT_NEAR(walk.GetFirstLeaf()->GetWeight(), 0.6f / 1.1f, 1e-5f);
    EXPECT_NEAR(walk.GetSecondLeaf()->GetWeight(), 0.5f / 1.1f, 1e-5f);
    // The cycles stay in phase.
    walk.GetFirstLeaf()->SetNormalizedTime(0.3f, 0.0f);
    // The update carries the first leaf's normalized time over to the second, which was not set by
    // hand.
    UpdateMoves();
    EXPECT_NEAR(walk.GetSecondLeaf()->GetNormalizedTime(), 0.3f, 1e-5f);
}

TEST_F(MoveStateTest, ABadGuyWalksWithOneCycle)
{
    JournalCreature* badGuy = m_Rig.NewCreature(Math::Vec2(10.0f, 0.0f));
    // Set before Play, so the group is known when the level-loaded call runs. With a single cycle
    // there is nothing to share the weight with: it stays at 1 and the blender does not normalize.
    badGuy->SetGroup(Vorn::CG_BadGuy);
    Play(badGuy, CreatureId + 1);
    const auto& walk = *static_cast<Vorn::MoveNormal*>(badGuy->GetMoves()->GetState("normal"));
    EXPECT_EQ(walk.GetSecondLeaf(), nullptr);
    EXPECT_FLOAT_EQ(walk.GetFirstLeaf()->GetWeight(), 1.0f);
    EXPECT_FALSE(walk.GetBlender()->m_Normalize);
}

TEST_F(MoveStateTest, LosingTheGroundMakesStandersAndWalkersFall)
{
    struct Row
    {
        const char* Name;
        const char* From;
        int NewGround;
        System::EntityId Holder;
        const char* To;
    };
    // Only new state 0 makes a creature fall; 1 and 2 still count as ground. Being held saves a
    // stander from falling but not a walker.
    const Row rows[] = {
        {"standing", "idle", 0, 0, "falling"},
        {"standing held", "idle", 0, 77, "idle"},
        {"standing, contact made", "idle", 1, 0, "idle"},
        {"walking held", "normal", 0, 77, "falling"},
        {"walking, resting", "normal", 2, 0, "normal"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        Switch(row.From);
        m_Creature->SetHolder(row.Holder);
        Deliver(Vorn::MoveState::MsgGroundStateChanges, {2, row.NewGround});
        EXPECT_EQ(m_Creature->GetMoveStateName(), row.To);
    }
}

TEST_F(MoveStateTest, FallingOntoGroundAlreadyThereGoesBackAtOnce)
{
    Switch("normal");
    m_Creature->SetGroundState(Vorn::Character::Resting);
    // Drops the entries made so far, so that the journal holds just the two changes of this fall.
    m_Creature->Moves.clear();
    Switch("falling");
    // No update or message came in between: entering falling finds the creature resting and
    // returns to the state it came from.
    EXPECT_EQ(m_Creature->GetMoveStateName(), "normal");
    EXPECT_EQ(m_Creature->Moves, (Strings{"falling:normal", "normal:falling"}));
}

TEST_F(MoveStateTest, AFallingCreatureLandsByTheVelocityOfTheContact)
{
    struct Row
    {
        const char* Name;
        Math::Vec3 Velocity;
        const char* To;
        bool LandingAnimation;
    };
    // The velocity travels in the message; the body's own is not set here. The first row lands
    // walking with a landing animation, the second lands standing without one, and both make the
    // land sound.
    const Row rows[] = {
        {"walking on, hard", {5.0f, -3.0f, 0.0f}, "normal", true},
        {"standing, softly", {0.5f, -0.2f, 0.0f}, "idle", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        // Clears the landing animation of the row before, which would otherwise answer for this
        // row's check.
        m_Creature->SetScriptedAction(nullptr, false);
        Switch("falling");
        m_Rig.Sounds().Calls.clear();
        Deliver(Vorn::MoveState::MsgGroundStateChanges, {0, 1}, row.Velocity);
        EXPECT_EQ(m_Creature->GetMoveStateName(), row.To);
        EXPECT_EQ(m_Creature->GetScriptedAction() != nullptr, row.LandingAnimation);
        EXPECT_FALSE(m_Rig.Sounds().Calls.empty()) << "the land sound";
    }
}

TEST(FallingTurnTest, TheTargetYawLeansTowardTheTravelAndShrinks)
{
    // L = 4 x 3.
    struct Row
    {
        float X;
        float Facing;
    };
    // The share of the old yaw that survives a 20 ms step: 1 / 1.04, about 0.962. The remaining
    // 0.038 or so goes to the yaw that the travel asks for.
    const float k = 1.0f / (1.0f + 20.0f / 500.0f);
    // At 12, which is L itself, the travel does not turn the creature yet. At 24 it asks for a
    // third of side-on, with the sign opposite to the travel, and at 120 for the whole of it and
    // no more.
    for (const Row& row :
         {Row{-24.0f, 1.0f / 3.0f}, Row{24.0f, -1.0f / 3.0f}, Row{12.0f, 0.0f}, Row{-120.0f, 1.0f}})
    {
        SCOPED_TRACE(row.X);
        EXPECT_NEAR(Vorn::FallingTargetYaw(0.0f, row.X, 3.0f, 20.0f),
                    0.75f * (1.0f - k) * row.Facing * CharacterTest::SideOn, 1e-6f);
    }
    // Without travel only the shrinking is left: a yaw of 1 becomes 0.75 x 0.962, about 0.72.
    EXPECT_NEAR(Vorn::FallingTargetYaw(1.0f, 0.0f, 3.0f, 20.0f), 0.75f * k, 1e-6f);
}

TEST_F(MoveStateTest, FlyingDropsToFallingUnderMinFlySpeed)
{
    struct Row
    {
        float Speed;
        const char* To;
    };
    // The limit itself still flies: 10 stays up and 9.99 falls.
    for (const Row& row : {Row{9.99f, "falling"}, Row{10.0f, "flying"}})
    {
        SCOPED_TRACE(row.Speed);
        Switch("flying");
        EXPECT_TRUE(m_Creature->GetTrailActive());
        // The motion is purely vertical, so a flyer's speed is not judged by its sideways part
        // alone.
        Move(*m_Creature, Math::Vec2(0.0f, -row.Speed));
        UpdateMoves();
        EXPECT_EQ(m_Creature->GetMoveStateName(), row.To);
        // Leaving for idle must end with the trail off, whether the creature was still flying or
        // had already dropped to falling.
        Switch("idle");
        EXPECT_FALSE(m_Creature->GetTrailActive());
    }
}

TEST_F(MoveStateTest, FlyingLandsOnlyRestingAndSlowEnough)
{
    // Flying lands only on a reported resting state, so the ground has to be in place before the
    // first row.
    Ground();
    ASSERT_EQ(m_Creature->GetReportedGroundState(), Vorn::Character::Resting);
    struct Row
    {
        float Speed;
        const char* To;
        float TargetYaw;
    };
    // At 50 the creature lands, and at that speed it lands walking with its yaw untouched. At
    // 50.01 it flies on and turns side-on to its travel, negative for a move to the right.
    for (const Row& row : {Row{50.0f, "normal", 0.0f}, Row{50.01f, "flying", -CharacterTest::SideOn}})
    {
        SCOPED_TRACE(row.Speed);
        Switch("flying");
        m_Creature->SetTargetYaw(0.0f);
        Move(*m_Creature, Math::Vec2(row.Speed, 0.0f));
        UpdateMoves();
        EXPECT_EQ(m_Creature->GetMoveStateName(), row.To);
        EXPECT_FLOAT_EQ(m_Creature->GetTargetYaw(), row.TargetYaw);
        Switch("idle");
    }
}

TEST(SpringStepTest, TheSpringPullsOntoItsTargetAndStopsThere)
{
    struct Row
    {
        const char* Name;
        float Value;
        float Velocity;
        float NewValue;
        float NewVelocity;
        float NewAcceleration;
    };
    // From 1 at rest the pull is -250 x 1, so the velocity becomes -250 x 0.02 = -5 and the value
    // 1 - 5 x 0.02 = 0.9: the step moves by the new velocity, not the old. In the other rows the
    // step would cross 0, so the value is put on the target, and velocity and acceleration are
    // cleared with it.
    const Row rows[] = {
        {"the first 20 ms step from 1", 1.0f, 0.0f, 0.9f, -5.0f, -250.0f},
        {"a step past the target stops on it", 0.1f, -10.0f, 0.0f, 0.0f, 0.0f},
        {"from below, past it", -0.1f, 10.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        // The acceleration starts at 1 to show that the step overwrites it.
        float value = row.Value, velocity = row.Velocity, acceleration = 1.0f;
        Vorn::SpringStep(value, 0.0f, velocity, acceleration, 0.02f, 250.0f, 15.0f, 1.0f);
        EXPECT_NEAR(value, row.NewValue, 1e-5f);
        EXPECT_NEAR(velocity, row.NewVelocity, 1e-4f);
        EXPECT_NEAR(acceleration, row.NewAcceleration, 1e-3f);
    }
}

class MoveAttachedTest : public MoveStateTest
{
protected:
    MoveAttachedTest()
    {
        CharacterTest::HolderBody::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
        m_Holder = static_cast<CharacterTest::HolderBody*>(CharacterTest::HolderBody::Inst());
        m_Holder->SetShapeType(Vorn::ST_Circle);
        m_Holder->SetSize(Math::Vec2(2.0f, 2.0f));
        // The creature stands at 0, so a joint made now starts with an offset of 1 along x.
        m_Holder->SetPosition(Math::Vec3(-1.0f, 0.0f, 0.0f));
        Play(m_Holder, HolderId);
    }
    // Hangs the creature on the holder as the creature's attach handler does.
    Vorn::MoveAttached& Attach()
    {
        dJointID joint =
            m_Game.GetPhysicsWorld().CreateFixedJoint(m_Creature->GetMainObject(), m_Holder->GetMainObject());
        // The state is entered first and then given the joint. From there the joint belongs to the
        // state, which drops it on detaching or on leaving by another way.
        Switch("attached");
        auto& attached = State<Vorn::MoveAttached>("attached");
        attached.SetAttachment(joint, m_Holder->GetMainObject());
        return attached;
    }

    static constexpr System::EntityId HolderId = 4300;
    CharacterTest::HolderBody* m_Holder = nullptr;
};

TEST_F(MoveAttachedTest, TheJointOffsetRelaxesAndTheRopeSwingsWithTheMotion)
{
    Vorn::MoveAttached& attached = Attach();
    EXPECT_EQ(attached.GetHolder(), HolderId);
    EXPECT_NEAR(Flatland::GetFixedJointOffset(attached.GetJoint()).x, 1.0f, 1e-5f);
    Move(*m_Creature, Math::Vec2(0.0f, 0.0f));
    UpdateMoves();
    // The same spring step as in SpringStepTest: 1 goes to 0.9, with the velocity at -5.
    EXPECT_NEAR(Flatland::GetFixedJointOffset(attached.GetJoint()).x, 0.9f, 1e-5f);
    EXPECT_NEAR(attached.GetSpringVelocity().x, -5.0f, 1e-4f);
    // At rest the rope pose is its middle; moving left at full speed pulls it 5 % of the way to 1.
    EXPECT_FLOAT_EQ(attached.GetSwing(), 0.5f);
    EXPECT_NEAR(attached.GetRopeLeaf()->GetNormalizedTime(), 0.5f, 1e-5f);
    Move(*m_Creature, Math::Vec2(-30.0f, 0.0f));
    UpdateMoves();
    // The rest of the way to 1 is 0.5, and 5 % of it is 0.025.
    EXPECT_FLOAT_EQ(attached.GetSwing(), 0.525f);
}

TEST_F(MoveAttachedTest, LettingGoKeepsAtLeastTheDetachSpeed)
{
    struct Row
    {
        const char* Name;
        unsigned Message;
        float Speed;
        float Expected;
    };
    // Only the row at 3 is raised to the detach speed; 0.5 counts as hanging still and is left
    // alone, and 8 is already above 5.
    const Row rows[] = {
        {"swinging at 3 leaves at 5", Vorn::MoveState::MsgDetach, 3.0f, 5.0f},
        {"hanging still keeps its speed", Vorn::MoveState::MsgDetach, 0.5f, 0.5f},
        {"moving fast keeps its speed", Vorn::MoveState::MsgDetach, 8.0f, 8.0f},
        {"saved for the mini-level lets go alike", Vorn::MoveState::MsgSavedForMiniLevel, 3.0f, 5.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        m_Holder->Detached.clear();
        m_Rig.Sounds().Calls.clear();
        Vorn::MoveAttached& attached = Attach();
        // Of length 1, so the factor is the speed itself. A start at (1.8, -2.4) must leave at (3,
        // -4): the speed changes and the direction does not.
        const Math::Vec2 direction(0.6f, -0.8f);
        Move(*m_Creature, direction * row.Speed);
        Deliver(row.Message);
        // Flying even at 0.5, since no update has run that could judge the speed.
        EXPECT_EQ(m_Creature->GetMoveStateName(), "flying");
        EXPECT_EQ(attached.GetJoint(), nullptr);
        const Math::Vec2 velocity = m_Creature->GetLinearVelocity();
        EXPECT_NEAR(velocity.x, direction.x * row.Expected, 1e-4f);
        EXPECT_NEAR(velocity.y, direction.y * row.Expected, 1e-4f);
        EXPECT_EQ(m_Holder->Detached, (std::vector<System::EntityId>{CreatureId}));
        EXPECT_FALSE(m_Rig.Sounds().Calls.empty()) << "the detached sound";
        Switch("idle");
    }
}

TEST_F(MoveAttachedTest, ACreatureThatDoesNotDetachHangsOn)
{
    // With this off, the detach message changes nothing: the state and the joint stay and the
    // holder is not told.
    m_Creature->SetDetaches(false);
    Vorn::MoveAttached& attached = Attach();
    Deliver(Vorn::MoveState::MsgDetach);
    EXPECT_EQ(m_Creature->GetMoveStateName(), "attached");
    EXPECT_NE(attached.GetJoint(), nullptr);
    EXPECT_TRUE(m_Holder->Detached.empty());
    // Leaving any other way takes the joint with it.
    Switch("idle");
    EXPECT_EQ(attached.GetJoint(), nullptr);
}

TEST_F(MoveStateTest, ATrolleyRiderAtRestSwaysTowardItsRestPoints)
{
    Move(*m_Creature, Math::Vec2(0.0f, 0.0f));
    m_Creature->SetTargetYaw(1.0f);
    Switch("attached_trolley");
    auto& trolley = State<Vorn::MoveAttachedTrolley>("attached_trolley");
    // Only the range is checked, 2 excluded, because the test does not rely on one particular
    // factor.
    EXPECT_GE(trolley.GetFactor(), 0.0f);
    EXPECT_LT(trolley.GetFactor(), 2.0f);
    // Both leaves start from 0, so the distances covered below are known.
    trolley.GetTrolleyLeaf()->SetNormalizedTime(0.0f, 0.0f);
    trolley.GetLateralLeaf()->SetNormalizedTime(0.0f, 0.0f);
    UpdateMoves();
    EXPECT_FLOAT_EQ(m_Creature->GetTargetYaw(), 0.0f);
    // One update covers a tenth of the way to each rest point: 0.05 of 0.5, and 0.0125 of 0.125.
    EXPECT_NEAR(trolley.GetTrolleyLeaf()->GetNormalizedTime(), 0.05f, 1e-4f);
    EXPECT_NEAR(trolley.GetLateralLeaf()->GetNormalizedTime(), 0.0125f, 1e-4f);
    for (int i = 0; i < 200; ++i)
        UpdateMoves();
    EXPECT_NEAR(trolley.GetTrolleyLeaf()->GetNormalizedTime(), 0.5f, 1e-3f);
    EXPECT_NEAR(trolley.GetLateralLeaf()->GetNormalizedTime(), 0.125f, 1e-3f);
}

TEST_F(MoveStateTest, AnEmptyStatePlaysNothingAndIsNeverUpdated)
{
    Switch("parented");
    const auto& empty = State<Vorn::MoveEmpty>("parented");
    // Entering is still announced in the journal, though there is nothing to update and no leaf to
    // play.
    EXPECT_FALSE(empty.GetNeedsUpdate());
    EXPECT_EQ(empty.GetBlender()->GetNumChildren(), 0u);
    EXPECT_EQ(m_Creature->Moves.back(), "parented:idle");
}

TEST_F(MoveStateTest, OnAPieceThatIsNoCreatureTheStatesPlayAndDecideNothing)
{
    auto* piece = static_cast<Vorn::Animated*>(Vorn::Animated::Inst());
    piece->SetAnimGroup("creature");
    CF::ArrayOfStrings states;
    // Pairs of state name and class name. Falling is left out on purpose for the last check.
    for (const char* entry : {"idle", "MoveIdle", "normal", "MoveNormal", "flying", "MoveFlying"})
        states.Append(entry);
    piece->SetStates(states);
    piece->SetShapeType(Vorn::ST_Circle);
    piece->SetSize(Math::Vec2(2.0f, 2.0f));
    Play(piece, CreatureId + 2);
    const auto& walk = *static_cast<Vorn::MoveNormal*>(piece->GetMoves()->GetState("normal"));
    EXPECT_EQ(walk.GetSecondLeaf(), nullptr);
    Move(*piece, Math::Vec2(5.0f, 0.0f));
    piece->GetMoves()->Update(20.0f);
    // At 5 a creature would have started walking; this piece stays where it is.
    EXPECT_EQ(piece->GetMoveStateName(), "idle");
    // The trail test is the piece's own: without a falling state a slow flyer walks.
    piece->ChangeMoveState("flying", true);
    // The body still moves at 5 from above, under the 10 that flying needs.
    piece->GetMoves()->Update(20.0f);
    EXPECT_EQ(piece->GetMoveStateName(), "normal");
}

} // namespace
