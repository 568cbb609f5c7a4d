/*
 * Checks scripted actions, first alone and in sequences, then on an animated piece. An action is
 * started, stepped by updates at its own frequency, and reports that it is done or has failed; a
 * sequence runs its actions in turn and shows their blend times and their end as its own. Actions
 * and animation advance separately: Update moves the action, while updating its blender moves
 * leaves and fades, so the order of the two decides when a test may expect a result. On the piece,
 * the end of an animation comes back to the action as a message.
 */
#include "Anim/AnimBlender.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/ArrayProperty.h"
#include "Entities/EntitiesManager.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Animated.h"
#include "Vorn/ScriptedAction.h"
#include "Vorn/ScriptedActionChangeState.h"
#include "Vorn/ScriptedActionDuplicateSpawn.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/ScriptedActionReleaseEntity.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/VornObject.h"
#include "support/CreatureScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Vorn::IScriptedAction;
using Vorn::ScriptedSequence;

// A plain action steered by the test: its frequency, blend times and outcome, with every step it takes.
class ProbeAction : public Vorn::ScriptedAction
{
public:
    // By default the probe never steps and blends over one second both ways.
    explicit ProbeAction(float frequency = -1.0f, float blendIn = 1.0f, float blendOut = 1.0f)
    {
        m_StepFrequency = frequency;
        m_BlendInTime = blendIn;
        m_BlendOutTime = blendOut;
    }
    void Step(float dtMs) override { Steps.push_back(dtMs); }
    // Only sets the flag; a sequence notices it in its next update.
    void Finish() { m_Done = true; }
    void Fail() { m_Failed = true; }

    // The time handed to each step, so both the number of steps and the time gathered can be
    // compared.
    std::vector<float> Steps;
};

// Ends an action the way its owner does: Stop, then the action and its node go.
struct ActionDeleter
{
    void operator()(IScriptedAction* action) const
    {
        // Stop comes before the node is looked at. A node still in use is left to the blender that
        // holds it; only an unused one is released and deleted here. The action goes last, since
        // the node is reached through it.
        action->Stop();
        Anim::IAnimNode* node = action->GetAnimationNode();
        if (!node->IsUsed())
        {
            node->Release(true);
            delete node;
        }
        delete action;
    }
};
// For actions that a test owns itself. Those passed to AddAction are held by the sequence, and the
// test keeps bare pointers only to look at them.
template <class T> using OwnedAction = std::unique_ptr<T, ActionDeleter>;

struct FrequencyRow
{
    const char* Name;
    float Frequency;
    std::vector<float> Steps;
};

// At 4 a second a step is due after 250 ms. Updates of 100 ms reach that at the third, with 300
// gathered, and counting starts again from 0: carrying the spare 50 over would bring the second
// step at the fifth update instead of the sixth.
const FrequencyRow FrequencyRows[] = {
    {"-1 never steps", -1.0f, {}},
    {"0 steps at every update with its time", 0.0f, {100, 100, 100, 100, 100, 100}},
    {"4 a second steps at every third update with the time gathered", 4.0f, {300, 300}},
};

TEST(ScriptedActionStepTest, ActionsStepAtTheirFrequency)
{
    for (const FrequencyRow& row : FrequencyRows)
    {
        SCOPED_TRACE(row.Name);
        OwnedAction<ProbeAction> action(new ProbeAction(row.Frequency));
        for (int i = 0; i < 6; ++i)
            action->Update(100.0f);
        EXPECT_EQ(action->Steps, row.Steps);
    }
}

TEST(ScriptedActionStepTest, APlainActionBlendsOverASecondAndNeverFinishesAlone)
{
    OwnedAction<Vorn::ScriptedAction> action(new Vorn::ScriptedAction);
    action->Start();
    // Five seconds is well past both blend times, yet the action is neither done nor failed.
    action->Update(5000.0f);
    EXPECT_EQ(action->GetType(), 0);
    EXPECT_FALSE(action->IsDone());
    EXPECT_FALSE(action->HasFailed());
    EXPECT_FLOAT_EQ(action->GetBlendInTime(), 1.0f);
    EXPECT_FLOAT_EQ(action->GetBlendOutTime(), 1.0f);
    EXPECT_TRUE(action->SuppressesMoveAnimation());
    auto* blender = static_cast<Anim::AnimBlender*>(action->GetAnimationNode());
    EXPECT_EQ(blender->GetEquation(), Anim::AnimBlender::FillWithBindPose);
}

TEST(ScriptedSequenceTest, AnEmptySequenceIsDoneAtStartWithBlendTimesZero)
{
    OwnedAction<ScriptedSequence> sequence(new ScriptedSequence);
    EXPECT_EQ(static_cast<Anim::AnimBlender*>(sequence->GetAnimationNode())->GetEquation(),
              Anim::AnimBlender::CrossFade);
    sequence->Start();
    // No update has run: with nothing to play, Start alone finishes the sequence, and as a
    // success.
    EXPECT_TRUE(sequence->IsDone());
    EXPECT_FALSE(sequence->HasFailed());
    EXPECT_FLOAT_EQ(sequence->GetBlendInTime(), 0.0f);
    EXPECT_FLOAT_EQ(sequence->GetBlendOutTime(), 0.0f);
    EXPECT_EQ(sequence->GetType(), 5);
}

TEST(ScriptedSequenceTest, ActionsRunInTurnAndTheSequenceBlendsLikeItsEnds)
{
    auto* first = new ProbeAction(0.0f, 0.3f, 0.7f);
    auto* second = new ProbeAction(0.0f, 0.2f, 0.9f);
    OwnedAction<ScriptedSequence> sequence(new ScriptedSequence);
    sequence->AddAction(first);
    sequence->AddAction(second);
    // The sequence comes in like its first action and goes out like its last: 0.3 and 0.9. The
    // inner times, 0.7 and 0.2, serve the change between the two.
    EXPECT_FLOAT_EQ(sequence->GetBlendInTime(), 0.3f);
    EXPECT_FLOAT_EQ(sequence->GetBlendOutTime(), 0.9f);

    sequence->Start();
    auto* blender = static_cast<Anim::AnimBlender*>(sequence->GetAnimationNode());
    EXPECT_EQ(sequence->GetCurrent(), first);
    ASSERT_EQ(blender->GetNumChildren(), 1u);
    // In over its 0.3 s.
    blender->Update(300.0f);
    EXPECT_FLOAT_EQ(first->GetAnimationNode()->GetFade(), 1.0f);
    sequence->Update(20.0f);
    first->Finish();
    // The first action still gets this step before the sequence sees that it is done and moves on,
    // so the second must wait for the next update to get its own.
    sequence->Update(30.0f);
    // The first got both updates; the second starts in the update that saw the first done.
    EXPECT_EQ(first->Steps, (std::vector<float>{20, 30}));
    EXPECT_TRUE(second->Steps.empty());
    EXPECT_EQ(sequence->GetCurrent(), second);
    EXPECT_EQ(sequence->GetCurrentIndex(), 1);
    // The first's node fades out over its 0.7 s under the sequence's blender while the second's comes in;
    // it stays there, faded, for the blender to dispose of.
    EXPECT_EQ(blender->GetNumChildren(), 2u);
    EXPECT_FALSE(first->GetAnimationNode()->IsEnabled());
    blender->Update(350.0f);
    // Half of the 700 ms has passed, so half of the fade is left.
    EXPECT_NEAR(first->GetAnimationNode()->GetFade(), 0.5f, 1e-4f);
    blender->Update(350.0f);
    EXPECT_FLOAT_EQ(first->GetAnimationNode()->GetFade(), 0.0f);
    EXPECT_EQ(blender->GetNumChildren(), 2u);

    second->Finish();
    // Past the last action there is no current one, and that is what ends the sequence.
    sequence->Update(20.0f);
    EXPECT_TRUE(sequence->IsDone());
    EXPECT_EQ(sequence->GetCurrent(), nullptr);
    // The last action's pose stays while the sequence itself blends out, over the last action's time
    // even once stopped.
    EXPECT_TRUE(second->GetAnimationNode()->IsUsed());
    EXPECT_FALSE(second->GetAnimationNode()->IsEnabled());
    EXPECT_FLOAT_EQ(second->GetAnimationNode()->GetFade(), 1.0f);
    // Stop empties the list, so neither first nor second is touched after this. The deleter calls
    // Stop once more, which therefore has to bear being repeated.
    sequence->Stop();
    EXPECT_TRUE(sequence->GetActions().empty());
    EXPECT_FLOAT_EQ(sequence->GetBlendOutTime(), 0.9f);
}

TEST(ScriptedSequenceTest, AFailedActionFailsTheSequence)
{
    auto* first = new ProbeAction(0.0f);
    auto* second = new ProbeAction(0.0f);
    OwnedAction<ScriptedSequence> sequence(new ScriptedSequence);
    sequence->AddAction(first);
    sequence->AddAction(second);
    sequence->Start();
    first->Fail();
    // The failure ends the run at once: the sequence has failed without being done, and it has no
    // current action.
    sequence->Update(20.0f);
    EXPECT_TRUE(sequence->HasFailed());
    EXPECT_FALSE(sequence->IsDone());
    EXPECT_EQ(sequence->GetCurrent(), nullptr);
    // A further update must not start the second action.
    sequence->Update(20.0f);
    EXPECT_TRUE(second->Steps.empty());
}

TEST(ScriptedSequenceTest, RestoringAllClearsEverySuppression)
{
    auto* first = new ProbeAction;
    auto* second = new ProbeAction;
    OwnedAction<ScriptedSequence> sequence(new ScriptedSequence);
    sequence->AddAction(first);
    sequence->AddAction(second);
    ASSERT_TRUE(sequence->SuppressesMoveAnimation());
    // Called before Start, so it has to reach the waiting actions and not just a current one.
    sequence->RestoreMoveAnimationAll();
    EXPECT_FALSE(first->SuppressesMoveAnimation());
    EXPECT_FALSE(second->SuppressesMoveAnimation());
    EXPECT_FALSE(sequence->SuppressesMoveAnimation());
    sequence->Start();
    // The current action's answer is the sequence's.
    EXPECT_FALSE(sequence->SuppressesMoveAnimation());
}

// ---- actions on a piece

class ScriptedActionPieceTest : public testing::Test
{
protected:
    // The piece knows two states, listed as pairs of state name and class name. Both must be set
    // before the piece is loaded; idle is the state it then stands in.
    ScriptedActionPieceTest()
    {
        m_Piece = static_cast<Vorn::Animated*>(Vorn::Animated::Inst());
        m_Piece->SetAnimGroup("creature");
        CF::ArrayOfStrings states;
        for (const char* entry : {"idle", "MoveIdle", "falling", "MoveFalling"})
            states.Append(entry);
        m_Piece->SetStates(states);
        m_Piece->SetShapeType(Vorn::ST_Circle);
        m_Piece->SetSize(Math::Vec2(2.0f, 2.0f));
        m_Rig.Register(m_Piece, PieceId);
        m_Game.AddPiece(m_Piece);
        m_Piece->OnLevelLoaded();
    }
    ~ScriptedActionPieceTest() override
    {
        m_Game.RemovePiece(m_Piece);
        // A test may already have had the entity released, so the release is asked for only while
        // the id still resolves.
        if (m_Rig.Manager().QueryEntity(PieceId))
            m_Rig.Manager().Release(PieceId, true);
        m_Rig.Manager().Flush();
    }

    // The end event of the play action as the animation library delivers it.
    static Msg::Message EndEvent(const char* label, std::int32_t number)
    {
        // The label says which kind of event it is and the number which play it belongs to. The
        // action needs both to match.
        Msg::Message end;
        end.SetType(Vorn::ScriptedActionPlayAnim::AnimEndMessage);
        end.SetScriptLabel(label);
        end.SetIntData(number);
        return end;
    }

    static constexpr System::EntityId PieceId = 4100;
    CharacterTest::CreatureRig m_Rig;
    GameTest::TestGame m_Game;
    Vorn::Animated* m_Piece = nullptr;
};

TEST_F(ScriptedActionPieceTest, APlayActionIsDoneByItsOwnEndEventOnceTheLeafStops)
{
    struct Row
    {
        const char* Name;
        const char* Animation;
        const char* Label;
        int NumberShift;
        float PlayedMs;
        bool Done;
    };
    // The first row meets all three conditions: the right label, the right number and a leaf that
    // has stopped. Each other row breaks one of them. Playing 200 ms gets past the end of
    // jump_land and 20 ms does not, while walk loops and is still playing after 2000.
    const Row rows[] = {
        {"its own event after the end", "jump_land", "AnimEnd", 0, 200.0f, true},
        {"while the leaf still plays", "jump_land", "AnimEnd", 0, 20.0f, false},
        {"an earlier play's number", "jump_land", "AnimEnd", -1, 200.0f, false},
        {"another label", "jump_land", "AnimStart", 0, 200.0f, false},
        {"a looping leaf keeps playing", "walk", "AnimEnd", 0, 2000.0f, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        // Made anew for each row, so an action that is done cannot answer for the next one.
        OwnedAction<Vorn::ScriptedActionPlayAnim> action(
            new Vorn::ScriptedActionPlayAnim(row.Animation, false, 2.0f));
        action->SetOwner(m_Piece);
        action->Start();
        ASSERT_NE(action->GetLeaf(), nullptr);
        EXPECT_FLOAT_EQ(action->GetBlendInTime(), 0.1f);
        EXPECT_FLOAT_EQ(action->GetLeaf()->GetSpeed(), 2.0f);
        EXPECT_GT(action->GetEventNumber(), 0);
        // The leaf plays at twice its speed under the action's blender.
        action->GetAnimationNode()->Update(row.PlayedMs / 2.0f);
        // A shift of -1 gives the number before this play's own.
        action->OnAnimEvent(PieceId, EndEvent(row.Label, action->GetEventNumber() + row.NumberShift));
        EXPECT_EQ(action->IsDone(), row.Done);
    }
}

TEST_F(ScriptedActionPieceTest, ASequenceChangesStateInTheUpdateAfterTheAnimationEnds)
{
    m_Piece->PlayAnimThenState("jump_land", false, false, "falling", false);
    ASSERT_NE(m_Piece->GetScriptedAction(), nullptr);
    EXPECT_EQ(m_Piece->GetScriptedAction()->GetType(), 5);
    m_Piece->UpdateMoves(20.0f);
    EXPECT_EQ(m_Piece->GetMoveStateName(), "idle");
    // The end event reaches the action through the piece's messages.
    m_Piece->GetMainBlender()->Update(150.0f);
    EXPECT_EQ(m_Piece->GetMoveStateName(), "idle");
    // This one update sees the play action done and starts the change of state, which switches as
    // it starts.
    m_Piece->UpdateMoves(20.0f);
    EXPECT_EQ(m_Piece->GetMoveStateName(), "falling");
}

TEST_F(ScriptedActionPieceTest, AFinishedSequenceLeavesOnlyTheMoveAnimation)
{
    m_Piece->PlayAnimThenState("jump_land", false, false, "falling", false);
    // Update and animation pass, as each step runs them, until the sequence has played, switched and faded
    // out with every node it made.
    for (int i = 0; i < 100; ++i)
    {
        // The moves go first and the blender second. A hundred rounds of 20 ms make two seconds,
        // enough for the animation, the switch and the fades.
        m_Piece->UpdateMoves(20.0f);
        m_Piece->GetMainBlender()->Update(20.0f);
    }
    EXPECT_EQ(m_Piece->GetScriptedAction(), nullptr);
    EXPECT_EQ(m_Piece->GetMoveStateName(), "falling");
    // One child left means that the sequence's nodes are gone from the blender, not merely faded
    // to nothing.
    ASSERT_EQ(m_Piece->GetSequentialBlender()->GetNumChildren(), 1u);
    EXPECT_EQ(m_Piece->GetSequentialBlender()->GetChild(0), m_Piece->GetCurrentMoveState()->GetBlender());
}

TEST_F(ScriptedActionPieceTest, ChangeStateSwitchesAtStartAndIsDone)
{
    OwnedAction<Vorn::ScriptedActionChangeState> action(new Vorn::ScriptedActionChangeState("falling"));
    action->SetOwner(m_Piece);
    // Start does the whole work here; no update follows.
    action->Start();
    EXPECT_TRUE(action->IsDone());
    EXPECT_EQ(m_Piece->GetMoveStateName(), "falling");
    EXPECT_EQ(action->GetType(), 1);
}

TEST_F(ScriptedActionPieceTest, ReleaseAsksForTheOwnersReleaseAtItsFirstUpdate)
{
    OwnedAction<Vorn::ScriptedActionReleaseEntity> action(new Vorn::ScriptedActionReleaseEntity);
    action->SetOwner(m_Piece);
    action->Start();
    EXPECT_FALSE(action->IsDone());
    // The action is done once it has asked. The entity itself stays until the manager flushes, as
    // the next lines show.
    action->Update(20.0f);
    EXPECT_TRUE(action->IsDone());
    ASSERT_NE(m_Rig.Manager().QueryEntity(PieceId), nullptr);
    // The piece leaves the game before the flush takes its entity away.
    m_Game.RemovePiece(m_Piece);
    m_Rig.Manager().Flush();
    EXPECT_EQ(m_Rig.Manager().QueryEntity(PieceId), nullptr);
}

TEST_F(ScriptedActionPieceTest, DuplicateSpawnHidesFirstAndSpawnsOnceTheDelayRanOut)
{
    struct Row
    {
        const char* Name;
        float Delay;
        int UpdatesToSpawn;
    };
    // Time adds up over the updates: with a delay of 30 the first reaches 20 and waits, and the
    // second reaches 40 and spawns. With 0 the first update is already enough.
    const Row rows[] = {
        {"delay 0 hides and spawns in one step", 0.0f, 1},
        {"30 ms at 20 ms steps", 30.0f, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        // The row before left the piece hidden and its body off, so both are turned on again for
        // this row.
        m_Piece->SetVisible(true);
        m_Piece->GetMainObject()->SetActive(true);
        OwnedAction<Vorn::ScriptedActionDuplicateSpawn> action(
            new Vorn::ScriptedActionDuplicateSpawn(row.Delay));
        action->SetOwner(m_Piece);
        action->Start();
        TestSupport::LogCapture log;
        for (int i = 1; i <= row.UpdatesToSpawn; ++i)
        {
            // Checked before each update, so a spawn that came too early would show.
            EXPECT_FALSE(action->IsDone());
            action->Update(20.0f);
            // Hidden from the first update on, also while the delay is still running.
            EXPECT_FALSE(m_Piece->GetVisible());
            EXPECT_FALSE(m_Piece->GetMainObject()->IsEnabled());
        }
        EXPECT_TRUE(action->IsDone());
        // Once each, even when the action takes two updates: the hiding is not repeated while it
        // waits.
        EXPECT_EQ(log.Count("Hiding entity before respawn\n"), 1);
        EXPECT_EQ(log.Count("DuplicateSpawn\n"), 1);
    }
}

} // namespace
