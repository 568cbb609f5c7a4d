/*
 * Tests how an AI controller builds its state machine, paces thinking and passes messages on.
 * Journal states record their calls as lines of text in one global list, so a test clears the
 * list, acts and compares the lines. Thinking needs a piece with a physics body, so those tests
 * play a piece first, while others can attach to a bare entity. Attach sets the properties, then
 * adds the controller to the entity, which builds the machine and enters the first state; clear
 * the journal after it unless that entry line is wanted.
 */
#include "CF/ArrayProperty.h"
#include "CF/ClassFactory.h"
#include "CF/PropContainer.h"
#include "Entities/FSM.h"
#include "Entities/SceneEntity.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/AIController.h"
#include "Vorn/AIState.h"
#include "Vorn/AIWait.h"
#include "Vorn/DynamicBody.h"
#include "support/CreatureScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace AIStates
{

// Every call the journal states receive, in order, as text.
std::vector<std::string> Journal;

// A state that thinks and writes down what reaches it.
class JournalState : public Vorn::AIState
{
    CF_DECLARE_CLASS(JournalState, Vorn::AIState, 0x7E57D1A1)
public:
    static constexpr unsigned MsgProbe = 0x7E57D1F1;

    void OnInitialized() override
    {
        Base::OnInitialized();
        // Without this request the state gets no Update.
        SetNeedsUpdate(true);
    }
    void OnEnter(const System::TString& previous) override
    {
        Write("enter " + GetName() + " from " + previous);
    }
    void OnLeave(const System::TString& next) override { Write("leave " + GetName() + " to " + next); }
    // The cast drops fractions, so test times should be whole milliseconds: 70.0 is written as 70.
    void Update(float dtMs) override { Write("update " + GetName() + " " + std::to_string(int(dtMs))); }
    void OnProbe(System::EntityId /*sender*/, const Msg::Message& message)
    {
        Write("probe " + GetName() + " " + std::to_string(message.GetType()));
    }

private:
    static void Write(const std::string& line) { Journal.push_back(line); }
};

// The same, but it never asks for updates.
class QuietState : public JournalState
{
    CF_DECLARE_CLASS(QuietState, JournalState, 0x7E57D1A2)
public:
    void OnInitialized() override
    {
        Base::OnInitialized();
        // Must follow the base call, which switches updates on.
        SetNeedsUpdate(false);
    }
};

// A controller whose own handler vetoes one message type.
class VetoController : public Vorn::AIController
{
    CF_DECLARE_CLASS(VetoController, Vorn::AIController, 0x7E57D1A3)
public:
    static constexpr unsigned MsgVetoed = 0x7E57D1F2;
    // The controller hears a message before its current state, so a veto here stops it from going
    // further.
    void OnVetoed(System::EntityId /*sender*/, const Msg::Message& message) { message.SetVeto(true); }
};

CF_IMPLEMENT_CLASS(JournalState, "JournalState", 1)
void JournalState::Describe(CF::ClassBuilder<JournalState>& c)
{
    c.Response(MsgProbe, &JournalState::OnProbe, "OnProbe");
    // The vetoed type is handled too, so silence in the veto test comes from the veto and not from
    // a lacking handler.
    c.Response(VetoController::MsgVetoed, &JournalState::OnProbe, "OnVetoed");
}

CF_IMPLEMENT_CLASS(QuietState, "QuietState", 1)
void QuietState::Describe(CF::ClassBuilder<QuietState>& /*c*/) {}

CF_IMPLEMENT_CLASS(VetoController, "VetoController", 1)
void VetoController::Describe(CF::ClassBuilder<VetoController>& c)
{
    c.Response(MsgVetoed, &VetoController::OnVetoed, "OnVetoed");
}

} // namespace AIStates

namespace
{

using AIStates::Journal;
using AIStates::JournalState;
using Lines = std::vector<std::string>;

// Registers the classes and clears the journal before each test, and takes the played pieces down
// after it.
class AIControllerTest : public testing::Test
{
protected:
    AIControllerTest()
    {
        // The factory needs the classes registered: the tests create controllers by id, and the
        // States lists name their state classes as text.
        Vorn::AIController::RegClass();
        Vorn::AIWait::RegClass();
        AIStates::JournalState::RegClass();
        AIStates::QuietState::RegClass();
        AIStates::VetoController::RegClass();
        Journal.clear();
    }
    ~AIControllerTest() override
    {
        // Loops over a copy, because RemovePiece changes the game's own list.
        for (Vorn::Piece* piece : std::vector<Vorn::Piece*>(m_Game.GetPieces()))
        {
            m_Game.RemovePiece(piece);
            m_Rig.Manager().Release(piece->GetId(), true);
        }
        m_Rig.Manager().Flush();
        // Cleared last, since the teardown above may have written to it.
        Journal.clear();
    }

    // The order is id, game, level loaded; after it a piece has its physics body, which the
    // thinking tests assert.
    template <class T> T* Play(T* piece, System::EntityId id)
    {
        m_Rig.Register(piece, id);
        m_Game.AddPiece(piece);
        piece->OnLevelLoaded();
        return piece;
    }
    Vorn::Character* PlayCreature() { return Play(m_Rig.NewCreature(Math::Vec2(0.0f, 0.0f)), CreatureId); }

    // A controller of the class with the "States" pairs, attached (and so initialised) to the entity,
    // which owns it.
    static Vorn::AIController* Attach(Entities::SceneEntity& entity, const std::vector<const char*>& states,
                                      float thinkFrequency = 50.0f,
                                      System::ClassId classId = Vorn::AIController::StaticClassId)
    {
        // The cast is unchecked, so classId must name AIController or a class derived from it.
        auto* controller = static_cast<Vorn::AIController*>(CF::ClassFactory::Inst().Create(classId));
        CF::ArrayOfStrings list;
        for (const char* entry : states)
            list.Append(entry);
        // The list goes in before AddController, since attaching builds the machine from it.
        controller->SetStates(list);
        controller->SetThinkFrequency(thinkFrequency);
        entity.AddController(controller, true);
        return controller;
    }
    // Calls the controller directly, so the message is handled before this returns and no messages
    // manager delivers it.
    static void Deliver(Vorn::AIController& controller, unsigned type)
    {
        Msg::Message message;
        message.SetType(type);
        controller.ProcessMessage(CreatureId, message);
    }

    // Also the sender in Deliver; the second body of the waiting test takes the next id up.
    static constexpr System::EntityId CreatureId = 4300;
    CharacterTest::CreatureRig m_Rig;
    GameTest::TestGame m_Game;
};

TEST_F(AIControllerTest, TheMachineIsBuiltFromTheListedPairsAndStartsInTheFirst)
{
    struct Row
    {
        const char* Name;
        std::vector<const char*> States;
        Lines Kept;
        const char* Current;
        bool Logged;
    };
    // The lower-case journalstate shows that class lookup ignores case. Refused pairs are named x
    // and come first, so the start state must be the first one kept, not the first one listed.
    const Row rows[] = {
        {"two states", {"a", "JournalState", "b", "journalstate"}, {"a", "b"}, "a", false},
        {"an unknown class", {"x", "NoSuchClass", "a", "JournalState"}, {"a"}, "a", true},
        {"a class that is no AI state", {"x", "MoveIdle", "a", "JournalState"}, {"a"}, "a", true},
        {"the abstract base", {"x", "AIState", "a", "JournalState"}, {"a"}, "a", true},
        {"an unpaired last name", {"a", "JournalState", "b"}, {"a"}, "a", false},
        {"a name listed twice keeps the first", {"a", "AIWait", "a", "JournalState"}, {"a"}, "a", false},
        {"none", {}, {}, "", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        Entities::SceneEntity entity;
        TestSupport::LogCapture log;
        Vorn::AIController* controller = Attach(entity, row.States);
        Entities::FSM* machine = controller->GetMachine();
        ASSERT_NE(machine, nullptr);
        for (const std::string& name : row.Kept)
            EXPECT_NE(machine->GetState(name.c_str()), nullptr) << name;
        EXPECT_EQ(machine->GetState("x"), nullptr);
        // The name b survives only in the row that keeps two states; as an unpaired last name it
        // has no class and is dropped.
        EXPECT_EQ(machine->GetState("b") != nullptr, row.Kept.size() == 2);
        EXPECT_EQ(machine->GetCurrentStateName(), row.Current);
        // An unpaired or repeated name is passed over without this error.
        EXPECT_EQ(log.Text().find("ERROR> can't find class or template \"") != std::string::npos, row.Logged)
            << log.Text();
        // The row without states has no a to ask.
        if (machine->GetState("a"))
        {
            EXPECT_EQ(static_cast<Vorn::AIState*>(machine->GetState("a"))->GetController(), controller);
        }
    }
    // The rows look for the start of the error; this checks its full wording, with class and state
    // name.
    Entities::SceneEntity entity;
    TestSupport::LogCapture log;
    Attach(entity, {"x", "NoSuchClass"});
    EXPECT_NE(log.Text().find("ERROR> can't find class or template \"NoSuchClass\" to instantiate a AIState "
                              "\"x\"\n"),
              std::string::npos)
        << log.Text();
}

TEST_F(AIControllerTest, ThinkingGathersTheTimeOfEveryUpdateUntilThePeriodIsReached)
{
    struct Row
    {
        const char* Name;
        float Frequency;
        int Steps;
        Lines Expected;
    };
    // The frequency acts as a period in milliseconds, and the gathered time starts at one period.
    // With 50, the first step has 50 + 20 = 70, thinks and resets to 0; then 20, 40 and 60 make
    // step 4 think, and step 7 likewise.
    const Row rows[] = {
        {"a period of 50: at once, then every third step",
         50.0f,
         7,
         {"1 update a 70", "4 update a 60", "7 update a 60"}},
        {"a period of 0: every step", 0.0f, 3, {"1 update a 20", "2 update a 20", "3 update a 20"}},
        {"a gathered time equal to the period thinks",
         40.0f,
         5,
         {"1 update a 60", "3 update a 40", "5 update a 40"}},
    };
    Vorn::Character* creature = PlayCreature();
    ASSERT_NE(creature->GetMainObject(), nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        Vorn::AIController* controller = Attach(*creature, {"a", "JournalState"}, row.Frequency);
        // Removes the line for entering a, which attaching wrote.
        Journal.clear();
        Lines seen;
        for (int step = 1; step <= row.Steps; ++step)
        {
            controller->Control(20.0f);
            for (const std::string& line : Journal)
                seen.push_back(std::to_string(step) + " " + line);
            Journal.clear();
        }
        EXPECT_EQ(seen, row.Expected);
        EXPECT_FLOAT_EQ(controller->GetAccumulatedTime(), 0.0f) << "each row ends on a think";
        // RemoveController hands the controller back, so the test destroys it before the next row
        // attaches its own.
        creature->RemoveController()->Destruct(true);
    }
}

TEST_F(AIControllerTest, WithoutAPhysicsBodyNothingThinksAndTheTimeStandsStill)
{
    // One entity is no piece at all; the other is a creature not yet played, so it has no body.
    Entities::SceneEntity plainEntity;
    std::unique_ptr<Vorn::Character, PieceTest::PieceDeleter> unplayed(m_Rig.NewCreature(Math::Vec2(0, 0)));
    ASSERT_EQ(unplayed->GetMainObject(), nullptr);
    Entities::SceneEntity* entities[] = {&plainEntity, unplayed.get()};
    for (Entities::SceneEntity* entity : entities)
    {
        Vorn::AIController* controller = Attach(*entity, {"a", "JournalState"}, 50.0f);
        Journal.clear();
        for (int step = 0; step < 5; ++step)
            controller->Control(20.0f);
        EXPECT_EQ(Journal, Lines{});
        // Still the starting 50: the five steps of 20 were not added.
        EXPECT_FLOAT_EQ(controller->GetAccumulatedTime(), 50.0f);
    }

    Vorn::Character* creature = PlayCreature();
    // A period of 0 would think at each step, so silence must come from the removal.
    Vorn::AIController* detached = Attach(*creature, {"a", "JournalState"}, 0.0f);
    ASSERT_EQ(creature->RemoveController(), detached);
    Journal.clear();
    detached->Control(20.0f);
    EXPECT_EQ(Journal, Lines{}) << "a controller taken off its piece forgets it";
    // The entity gave up ownership with the removal, so the test destroys the controller itself.
    detached->Destruct(true);
}

TEST_F(AIControllerTest, AStateThatAsksForNoUpdateIsOnlyEnteredAndMessaged)
{
    // The period of 0 makes Control think, so it is the state's own refusal that keeps an update
    // line out of the journal.
    Vorn::AIController* controller = Attach(*PlayCreature(), {"q", "QuietState"}, 0.0f);
    controller->Control(20.0f);
    Deliver(*controller, JournalState::MsgProbe);
    // The first state has no previous one, which leaves the name after "from" empty.
    EXPECT_EQ(Journal, (Lines{"enter q from ", "probe q " + std::to_string(JournalState::MsgProbe)}));
}

TEST_F(AIControllerTest, ChangingStateLeavesTheOldOneAndEntersTheNewOne)
{
    Entities::SceneEntity entity;
    Vorn::AIController* controller = Attach(entity, {"a", "JournalState", "b", "JournalState"});
    Journal.clear();
    // Changing to the state already current is no change: neither leave nor enter is called.
    controller->ChangeState("a");
    EXPECT_EQ(Journal, Lines{}) << "the current state";
    controller->ChangeState("b");
    EXPECT_EQ(Journal, (Lines{"leave a to b", "enter b from a"}));
    EXPECT_EQ(controller->GetMachine()->GetPreviousStateName(), "a");
    Journal.clear();
    // An unknown name must be turned down before b is left, or the machine would end up without a
    // current state.
    controller->ChangeState("nowhere");
    EXPECT_EQ(Journal, Lines{});
    EXPECT_EQ(controller->GetMachine()->GetCurrentStateName(), "b");
}

TEST_F(AIControllerTest, MessagesReachTheCurrentStateUnlessTheControllerVetoesThem)
{
    Entities::SceneEntity entity;
    Vorn::AIController* controller = Attach(entity, {"a", "JournalState", "b", "JournalState"}, 50.0f,
                                            AIStates::VetoController::StaticClassId);
    // Moves off the first state, so the probe line below shows that messages go to the current
    // one.
    controller->ChangeState("b");
    Journal.clear();
    Deliver(*controller, AIStates::VetoController::MsgVetoed);
    EXPECT_EQ(Journal, Lines{});
    Deliver(*controller, JournalState::MsgProbe);
    EXPECT_EQ(Journal, Lines{"probe b " + std::to_string(JournalState::MsgProbe)});

    Journal.clear();
    Entities::SceneEntity empty;
    // Without states the machine has no current state to pass the message to.
    Deliver(*Attach(empty, {}), JournalState::MsgProbe);
    EXPECT_EQ(Journal, Lines{}) << "an empty machine takes the message quietly";
}

TEST_F(AIControllerTest, ANewAttachBuildsTheMachineAfresh)
{
    Vorn::Character* creature = PlayCreature();
    Vorn::AIController* controller = Attach(*creature, {"a", "JournalState", "b", "JournalState"});
    controller->ChangeState("b");
    // This think empties the gathered time, so the 50 expected below shows that attaching refills
    // it.
    controller->Control(20.0f);
    Journal.clear();
    controller->Attach(creature, true);
    EXPECT_EQ(controller->GetMachine()->GetCurrentStateName(), "a");
    EXPECT_FLOAT_EQ(controller->GetAccumulatedTime(), 50.0f);
    // There is no leave line for b: the old machine goes without leaving its state, and the new
    // one starts with no previous state.
    EXPECT_EQ(Journal, (Lines{"enter a from "}));
}

TEST_F(AIControllerTest, WaitingStopsThePieceAtEveryThink)
{
    Vorn::Character* creature = PlayCreature();
    // A body that is not a creature: waiting must stop it too, though it has no target yaw to
    // turn.
    auto* body =
        static_cast<Vorn::DynamicBody*>(CF::ClassFactory::Inst().Create(Vorn::DynamicBody::StaticClassId));
    body->SetShapeType(Vorn::ST_Circle);
    body->SetSize(Math::Vec2(2.0f, 2.0f));
    body->SetDensity(1.0f);
    body->SetPosition(Math::Vec3(20.0f, 0.0f, 0.0f));
    body->SetContext(&m_Rig.Context());
    Play(body, CreatureId + 1);
    Vorn::RigidBody* pieces[] = {creature, body};
    for (Vorn::RigidBody* piece : pieces)
    {
        SCOPED_TRACE(piece == creature ? "a creature" : "a plain body");
        ASSERT_NE(piece->GetMainObject(), nullptr);
        Vorn::AIController* controller = Attach(*piece, {"wait", "AIWait"}, 50.0f);
        // Set afresh for both pieces, so a yaw of 0 left by the creature's own turn cannot carry
        // over to the plain body's check.
        creature->SetTargetYaw(CharacterTest::SideOn);
        for (int think = 0; think < 2; ++think)
        {
            // The velocity is given back before each call, so the second think has to stop the
            // piece again.
            piece->SetLinearVelocity(Math::Vec2(3.0f, -4.0f), 0);
            // Both calls think: the first has 50 + 20 = 70 and the second 0 + 50, equal to the
            // period.
            controller->Control(think == 0 ? 20.0f : 50.0f);
            const Math::Vec2 velocity = piece->GetLinearVelocity();
            EXPECT_FLOAT_EQ(velocity.x, 0.0f);
            EXPECT_FLOAT_EQ(velocity.y, 0.0f);
        }
        EXPECT_FLOAT_EQ(creature->GetTargetYaw(), piece == creature ? 0.0f : CharacterTest::SideOn)
            << "only the creature's own facing turns";
    }
}

TEST_F(AIControllerTest, ItsPropertiesAreTheListAndThePeriodAndACopyTakesNoMachine)
{
    const CF::ClassDescriptor* descriptor = Vorn::AIController::GetClassDescriptorStatic();
    CF::PropertyList own =
        Vorn::AIController::GetPropertyDescriptor()->GetOrderedProperties(nullptr, descriptor);
    std::vector<std::string> names;
    for (CF::IPropertyDesc* property : own->Properties)
        names.push_back(property->GetName());
    // Compares names and order, so a new property of the controller has to be added here.
    EXPECT_EQ(names, (std::vector<std::string>{"States", "ThinkFrequency"}));

    Entities::SceneEntity entity;
    // The period of 30 differs from the default of 50, so a copy that kept its default would fail
    // below.
    Vorn::AIController* controller = Attach(entity, {"a", "JournalState"}, 30.0f);
    ASSERT_NE(controller->GetMachine(), nullptr);
    std::unique_ptr<Vorn::AIController, PieceTest::PieceDeleter> copy(
        static_cast<Vorn::AIController*>(controller->Clone()));
    EXPECT_EQ(copy->GetMachine(), nullptr) << "the copy builds its own when initialised";
    EXPECT_FLOAT_EQ(copy->GetThinkFrequency(), 30.0f);
    // Two entries make one state: its name, then its class.
    ASSERT_EQ(copy->GetStates().GetSize(), 2u);
    EXPECT_EQ(copy->GetStates().GetElements()[1], "JournalState");

    std::unique_ptr<Vorn::AIController, PieceTest::PieceDeleter> fresh(
        static_cast<Vorn::AIController*>(Vorn::AIController::Inst()));
    EXPECT_FLOAT_EQ(fresh->GetThinkFrequency(), 50.0f);
    EXPECT_EQ(fresh->GetStates().GetSize(), 0u);
}

} // namespace
