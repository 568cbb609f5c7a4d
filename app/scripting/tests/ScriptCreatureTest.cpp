// The animation, stop and walk actions on creatures that play the creature animations: the animation
// action runs until every linked piece has played its clip, the stop action puts the creatures' AI into
// "wait", the walk action turns them from its own facing and puts their AI back into "default".
#include "Anim/AnimBlender.h"
#include "Anim/AnimGroup.h"
#include "Anim/AnimationManager.h"
#include "CF/ArrayProperty.h"
#include "Entities/EntitiesManager.h"
#include "Entities/FSM.h"
#include "Math/Mat4.h"
#include "Vorn/AIController.h"
#include "Vorn/SAPlayAnim.h"
#include "Vorn/SAStop.h"
#include "Vorn/SAWalk.h"
#include "Vorn/VornObject.h"
#include "support/CreatureAIRig.h"
#include "support/CreatureScene.h"
#include "support/ScriptKit.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ScriptCreatureTests
{

using ScriptTest::OriginatorEvent;
using ScriptTest::RecordingAction;

// Triggers script actions on creatures and on a slower animated piece in a test game, and checks
// what changes inside the trigger and what only in later steps. The fixture registers its pieces
// under the fixed ids below and keeps them in lists. Time passes only through Step, which moves
// the pieces before the scripts, so a test triggers an action, steps, and watches a recording
// target linked behind it. An id must be free before it is used again, hence the releases and
// flushes.
constexpr System::EntityId Action = 0x5C540001;
constexpr System::EntityId Second = 0x5C540002;
constexpr System::EntityId Event = 0x5C540003;
constexpr System::EntityId Target = 0x5C540010;
constexpr System::EntityId FirstCreature = 0x5C540020;
constexpr System::EntityId Slow = 0x5C540030;
constexpr System::EntityId Crate = 0x5C540040;
constexpr float StepMs = 20.0f;

class ScriptCreatureTest : public testing::Test
{
protected:
    ScriptCreatureTest() : m_Game(Math::Vec2(512.0f, 512.0f), Math::Vec2(0.0f, 0.0f))
    {
        CharacterTest::RegisterAIClasses();
        ScriptTest::RegisterScriptKit();
        // A group whose "win_jump" lasts four times the creatures' own.
        Anim::AnimGroup* slow = Anim::AnimationManager::Inst().QueryGroup("slow", true);
        // Only "idle" gets the loop flag. "win_jump" has to end by itself for an action to finish
        // on it: 12 frames at 30 a second are 400 ms, or 20 steps of StepMs.
        const std::uint32_t loop = Anim::FileFormat::AnimBlending | Anim::FileFormat::AnimLoop;
        slow->Refill({new Anim::KeyframedAnimation(900, "idle", 30, 30.0f, loop, {}, {}),
                      new Anim::KeyframedAnimation(901, "win_jump", 12, 30.0f, Anim::FileFormat::AnimBlending,
                                                   {}, {})});
    }
    ~ScriptCreatureTest() override
    {
        for (Vorn::Piece* piece : std::vector<Vorn::Piece*>(m_Game.GetPieces()))
            m_Game.RemovePiece(piece);
        for (System::EntityId id : m_Ids)
            if (m_Rig.Manager().QueryEntity(id))
                m_Rig.Manager().Release(id, true);
        // Carries the releases out here, while the rig and the game still stand; members are
        // destroyed only after this body.
        m_Rig.Manager().Flush();
    }

    // The new script piece is handed the game directly and is not added to its pieces. Step
    // updates the scripts in the order they were added here.
    template <class T> T& AddScript(System::EntityId id)
    {
        auto* piece = m_Rig.Register(static_cast<T*>(T::Inst()), id);
        piece->OnGameStart(&m_Game);
        m_Ids.push_back(id);
        m_Scripts.push_back(piece);
        return *piece;
    }
    RecordingAction& AddTarget(Vorn::ScriptAction& action)
    {
        auto& target = AddScript<RecordingAction>(Target);
        action.Link(&target);
        return target;
    }
    // A creature in play under an AI of the states "default" and "wait".
    CharacterTest::JournalCreature& AddCreature(int k, bool withAI = true)
    {
        // Creature 2 gets id 0x5C540022 and stands at x = 20; k has to stay below 16, where the id
        // of the slow piece begins.
        const System::EntityId id = FirstCreature + static_cast<System::EntityId>(k);
        auto* creature =
            m_Rig.Register(m_Rig.NewCreature(Math::Vec2(10.0f * static_cast<float>(k), 0.0f)), id);
        m_Game.AddPiece(creature);
        creature->OnLevelLoaded();
        m_Ids.push_back(id);
        m_Animated.push_back(creature);
        if (withAI)
        {
            auto* controller = static_cast<Vorn::AIController*>(Vorn::AIController::Inst());
            CF::ArrayOfStrings states;
            // Pairs of state name and state class. Both states run AIWait, so only the name tells
            // a stopped creature from a woken one.
            for (const char* entry : {"default", "AIWait", "wait", "AIWait"})
                states.Append(entry);
            controller->SetStates(states);
            creature->AddController(controller, true);
        }
        return *creature;
    }
    // An animated piece that is no creature, playing from the group refilled in the constructor.
    // It stands at x = -20, away from the creatures, whose places start at x = 0.
    Vorn::Animated& AddSlowPiece()
    {
        auto* piece = static_cast<Vorn::Animated*>(Vorn::Animated::Inst());
        piece->SetAnimGroup("slow");
        CF::ArrayOfStrings states;
        for (const char* entry : {"idle", "MoveIdle"})
            states.Append(entry);
        piece->SetStates(states);
        piece->SetShapeType(Vorn::ST_Circle);
        piece->SetSize(Math::Vec2(2.0f, 2.0f));
        piece->SetPosition(Math::Vec3(-20.0f, 0.0f, 0.0f));
        m_Rig.Register(piece, Slow);
        m_Game.AddPiece(piece);
        piece->OnLevelLoaded();
        m_Ids.push_back(Slow);
        m_Animated.push_back(piece);
        return *piece;
    }
    static const System::TString& StateOf(Vorn::Character& creature)
    {
        return Vorn::FindAIController(&creature)->GetMachine()->GetCurrentStateName();
    }
    // One step: the pieces' updates with their animation pass, then the script pieces'.
    void Step()
    {
        m_Game.StepPhysics(StepMs);
        for (Vorn::Animated* piece : m_Animated)
        {
            piece->Update(StepMs);
            // The blender advances before the scripts update, so a script meets the clips as this
            // same step left them. A piece without a main blender only gets its Update.
            if (piece->GetMainBlender())
                piece->GetMainBlender()->Update(StepMs);
        }
        for (Vorn::ScriptPiece* script : m_Scripts)
            script->Update(StepMs);
    }
    // The steps until the target ran (0: not within the limit).
    int StepsUntilFired(RecordingAction& target, int limit)
    {
        // Runs recorded earlier in the test do not count. A result of 1 means that the target ran
        // in the first step after the call.
        const std::size_t before = target.Runs.size();
        for (int step = 1; step <= limit; ++step)
        {
            Step();
            if (target.Runs.size() > before)
                return step;
        }
        return 0;
    }

    // Declared before the game and so destroyed after it: the entity manager outlives the game
    // that held its pieces.
    CharacterTest::CreatureRig m_Rig;
    GameTest::TestGame m_Game;
    std::vector<System::EntityId> m_Ids;
    std::vector<Vorn::ScriptPiece*> m_Scripts;
    std::vector<Vorn::Animated*> m_Animated;
};

// The creature's clip lasts about 5 steps and the slow one about 20, so a gap of more than 10
// steps shows that the action waited for the last piece, with some room either way. Finishing with
// the first clip would make both numbers nearly equal.
TEST_F(ScriptCreatureTest, TheAnimationActionFinishesAfterTheLongerOfTwoClips)
{
    auto& creature = AddCreature(0);
    auto& slow = AddSlowPiece();
    auto& play = AddScript<Vorn::SAPlayAnim>(Action);
    play.SetAnimName("win_jump");
    play.Link(&creature);
    play.Link(&slow);
    RecordingAction& target = AddTarget(play);
    play.Trigger(nullptr);
    ASSERT_NE(creature.GetScriptedAction(), nullptr);
    ASSERT_NE(slow.GetScriptedAction(), nullptr);
    EXPECT_TRUE(play.IsRunning());
    int creatureDone = 0;
    int fired = 0;
    for (int step = 1; step <= 60 && !fired; ++step)
    {
        Step();
        if (!creatureDone && !creature.GetScriptedAction())
            creatureDone = step;
        if (!target.Runs.empty())
            fired = step;
    }
    ASSERT_GT(creatureDone, 0);
    ASSERT_GT(fired, 0);
    EXPECT_GT(fired, creatureDone + 10) << "the 400 ms clip holds the action after the 100 ms one ended";
    EXPECT_EQ(slow.GetScriptedAction(), nullptr);
    EXPECT_FALSE(play.GetRunning());
}

TEST_F(ScriptCreatureTest, AFiringWhileRunningReplacesEachPiecesActionAndWaitsForTheNewOne)
{
    auto& creature = AddCreature(0);
    auto& play = AddScript<Vorn::SAPlayAnim>(Action);
    play.SetAnimName("win_jump");
    play.Link(&creature);
    RecordingAction& target = AddTarget(play);
    creature.PlayAnimThenState("eat", false, false, "", true);
    const Vorn::IScriptedAction* eating = creature.GetScriptedAction();
    play.Trigger(nullptr);
    EXPECT_NE(creature.GetScriptedAction(), eating) << "the creature's running action is replaced";
    // Two steps use up 40 ms of the 100 ms clip, so the second trigger comes while it still plays.
    Step();
    Step();
    const Vorn::IScriptedAction* first = creature.GetScriptedAction();
    play.Trigger(nullptr);
    EXPECT_NE(creature.GetScriptedAction(), first);
    // Of the old clip 60 ms, or 3 steps, would be left. More than 3 steps therefore mean a fresh
    // start, and the single run checked below shows that the replaced playing does not fire the
    // target as well.
    const int steps = StepsUntilFired(target, 60);
    EXPECT_GT(steps, 3) << "the clip plays again from its start";
    EXPECT_EQ(target.Runs.size(), 1u);
}

TEST_F(ScriptCreatureTest, OnOriginatorsWithoutRelationshipsItPlaysOnThemAndSkipsWhatIsNotAnimated)
{
    auto& creature = AddCreature(0);
    auto& crate = *m_Rig.Register(static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst()), Crate);
    m_Ids.push_back(Crate);
    auto& event = AddScript<OriginatorEvent>(Event);
    event.Originators = {FirstCreature, Crate};
    auto& play = AddScript<Vorn::SAPlayAnim>(Action);
    play.SetAnimName("win_jump");
    // The action has no pieces linked to itself, so with this flag it takes them from the
    // originators that the event names.
    play.SetRunOnOriginators(true);
    event.Link(&play);
    RecordingAction& target = AddTarget(play);
    event.Fire();
    EXPECT_NE(creature.GetScriptedAction(), nullptr) << "the originator plays";
    EXPECT_FALSE(play.IsRunning()) << "originators do not hold it";
    // Although nothing holds the action, the target does not run inside Fire; it runs in the first
    // update after it.
    EXPECT_EQ(StepsUntilFired(target, 5), 1);
    (void)crate;
}

TEST_F(ScriptCreatureTest, TheStopActionPutsEveryCreatureIntoWaitAndFinishesAtOnce)
{
    auto& stop = AddScript<Vorn::SAStop>(Action);
    std::vector<Vorn::Character*> creatures;
    for (int k = 0; k < 3; ++k)
    {
        creatures.push_back(&AddCreature(k));
        stop.Link(creatures.back());
        ASSERT_EQ(StateOf(*creatures.back()), "default");
    }
    RecordingAction& target = AddTarget(stop);
    stop.Trigger(nullptr);
    // Checked before any Step: the states change inside Trigger, while the linked target still
    // waits for the next update.
    for (Vorn::Character* creature : creatures)
        EXPECT_EQ(StateOf(*creature), "wait");
    EXPECT_EQ(StepsUntilFired(target, 5), 1);
}

TEST_F(ScriptCreatureTest, TheWalkActionTurnsTheCreaturesFromItsFacingAndWakesThemAfterAStop)
{
    for (bool turned : {false, true})
    {
        SCOPED_TRACE(turned ? "turned half round" : "unturned");
        auto& stop = AddScript<Vorn::SAStop>(Second);
        auto& walk = AddScript<Vorn::SAWalk>(Action);
        if (turned)
        {
            // Half a turn about the y axis: x and z are negated together, which keeps it a
            // rotation and not a mirroring. The x axis then points to -x, hence the walk direction
            // of -1.
            Math::Mat4 transform = Math::Mat4::Identity;
            transform.m[0][0] = -1.0f;
            transform.m[2][2] = -1.0f;
            walk.SetTransform(transform);
        }
        EXPECT_FLOAT_EQ(walk.GetWalkDirection(), turned ? -1.0f : 1.0f);
        auto& creature = AddCreature(0);
        // Without an AI there is no state to change, but the contact timers must still be set.
        auto& bare = AddCreature(1, false);
        for (Vorn::ScriptAction* action :
             {static_cast<Vorn::ScriptAction*>(&stop), static_cast<Vorn::ScriptAction*>(&walk)})
        {
            action->Link(&creature);
            action->Link(&bare);
        }
        stop.Trigger(nullptr);
        ASSERT_EQ(StateOf(creature), "wait");
        // Gives the walk action something to undo: a scripted action and a sideways speed. The
        // downward -3 has to survive, so that a falling creature keeps falling.
        creature.PlayAnimThenState("eat", false, false, "", true);
        creature.GetMainObject()->SetLinearVelocity(Math::Vec2(5.0f, -3.0f));
        bare.SetLeftContactTimer(0.0f);
        bare.SetRightContactTimer(0.0f);
        walk.Trigger(nullptr);
        EXPECT_EQ(StateOf(creature), "default");
        EXPECT_EQ(creature.GetScriptedAction(), nullptr);
        EXPECT_FLOAT_EQ(creature.GetLinearVelocity().x, 0.0f);
        EXPECT_FLOAT_EQ(creature.GetLinearVelocity().y, -3.0f);
        for (Vorn::Character* walker :
             {static_cast<Vorn::Character*>(&creature), static_cast<Vorn::Character*>(&bare)})
        {
            // Walking to +x sets the left timer to 200 and leaves the right at 0; turned round,
            // the sides swap.
            EXPECT_FLOAT_EQ(walker->GetLeftContactTimer(), turned ? 0.0f : 200.0f);
            EXPECT_FLOAT_EQ(walker->GetRightContactTimer(), turned ? 200.0f : 0.0f);
        }
        // Done for the next row.
        for (Vorn::Piece* piece : std::vector<Vorn::Piece*>(m_Game.GetPieces()))
            m_Game.RemovePiece(piece);
        // The next row uses the same ids, so the releases have to be flushed before it starts. The
        // lists are emptied as well, or later steps and the destructor would meet pieces already
        // released.
        for (System::EntityId id : m_Ids)
            m_Rig.Manager().Release(id, true);
        m_Rig.Manager().Flush();
        m_Ids.clear();
        m_Scripts.clear();
        m_Animated.clear();
    }
}

// The slow piece is animated but no creature, and the crate is neither. That separates the two
// link rules: the stop action refuses both, the animation action takes the slow piece.
TEST_F(ScriptCreatureTest, LinksAcceptOnlyTheirClassAndOriginatorsOfAnotherAreSkipped)
{
    auto& crate = *m_Rig.Register(static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst()), Crate);
    m_Ids.push_back(Crate);
    auto& slow = AddSlowPiece();
    auto& stop = AddScript<Vorn::SAStop>(Action);
    auto& play = AddScript<Vorn::SAPlayAnim>(Second);
    stop.Link(&crate);
    stop.Link(&slow);
    play.Link(&crate);
    play.Link(&slow);
    EXPECT_TRUE(stop.GetRelationshipIds().empty()) << "only creatures";
    EXPECT_EQ(play.GetRelationshipIds(), Vorn::ScriptPiece::IdList({Slow})) << "any animated piece";

    auto& event = AddScript<OriginatorEvent>(Event);
    event.Originators = {Crate, Slow};
    auto& walk = AddScript<Vorn::SAWalk>(Target);
    walk.SetRunOnOriginators(true);
    event.Link(&walk);
    event.Link(&stop);
    stop.SetRunOnOriginators(true);
    // Both actions are handed a plain body and an animated piece, neither of them a creature, and
    // have to pass over them while running.
    event.Fire();
    EXPECT_TRUE(walk.GetRunning()) << "nothing to act on, done at its next update";
}

} // namespace ScriptCreatureTests
