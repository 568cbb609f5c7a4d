/*
 * Checks a state machine that holds named states, keeps one of them current and passes updates and
 * messages to it. The states used here note each callback in the shared journal, so the tests can
 * compare the exact order of leaving, entering and destruction. The machine destroys the states it
 * has accepted, while a rejected one remains with the caller. The fixture starts with Idle current
 * and Walk waiting.
 */
#include "CF/ClassFactory.h"
#include "Entities/FSM.h"
#include "Msg/Message.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

using Entities::FSM;
using EntityTest::Journal;
using EntityTest::Note;
using EntityTest::SceneRig;
using Strings = std::vector<std::string>;

namespace EntityTest
{

constexpr unsigned TickMessage = 0x7E57F001;

// A state that does nothing but note its callbacks under its own name, which it gets from
// AddState.
class NamedState : public Entities::IState
{
    CF_DECLARE_CLASS(NamedState, Entities::IState, 0x7E57F5A1)
public:
    void OnEnter(const System::TString& previous) override
    {
        Note("Enter:" + GetName() + " from " + previous);
    }
    void OnLeave(const System::TString& next) override { Note("Leave:" + GetName() + " to " + next); }
    void Update(float) override { Note("Update:" + GetName()); }
    void OnInitialized() override { Note("Initialized:" + GetName()); }
    void OnDestructed() override { Note("Destructed:" + GetName()); }
    void OnTick(System::EntityId, const Msg::Message&) { Note("Tick:" + GetName()); }
};

CF_IMPLEMENT_CLASS(NamedState, "NamedState", 1)

void NamedState::Describe(CF::ClassBuilder<NamedState>& c)
{
    // OnTick is not an override like the other callbacks; this entry is what leads a TickMessage
    // to it.
    c.Response(TickMessage, &NamedState::OnTick, "OnTick");
}

} // namespace EntityTest

namespace
{

using EntityTest::NamedState;
using EntityTest::TickMessage;

class FSMTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The class is registered before New asks the factory for an instance.
        NamedState::RegClass();
        m_Machine = static_cast<FSM*>(FSM::Inst());
        m_Machine->AddState("Idle", New());
        m_Machine->AddState("Walk", New());
        Journal().clear();
    }
    // Takes the fixture's states along with the machine, and runs while m_Rig is still alive.
    void TearDown() override { m_Machine->Destruct(true); }

    static NamedState* New() { return static_cast<NamedState*>(NamedState::Inst()); }

    SceneRig m_Rig;
    FSM* m_Machine = nullptr;
};

TEST_F(FSMTest, TheFirstStateAddedBecomesCurrent)
{
    // A machine of its own is needed, since the fixture's already has a current state.
    FSM* machine = static_cast<FSM*>(FSM::Inst());
    EXPECT_TRUE(machine->IsEmpty());
    Journal().clear();
    machine->AddState("Idle", New());
    machine->AddState("Walk", New());
    // A state is initialized before it is entered, and the first one is entered from an empty
    // name. Walk is only initialized.
    EXPECT_EQ(Journal(), (Strings{"Initialized:Idle", "Enter:Idle from ", "Initialized:Walk"}));
    EXPECT_EQ(machine->GetCurrentStateName(), "Idle");
    EXPECT_FALSE(machine->IsEmpty());
    machine->Destruct(true);
}

TEST_F(FSMTest, GotoAndGotoPreviousSwitchAndRemember)
{
    m_Machine->GetCurrentState()->Goto("Walk");
    EXPECT_EQ(Journal(), (Strings{"Leave:Idle to Walk", "Enter:Walk from Idle"}));
    EXPECT_EQ(m_Machine->GetPreviousStateName(), "Idle");
    Journal().clear();
    // Going back is remembered too, so the two names swap: Idle becomes current and Walk previous.
    m_Machine->GetCurrentState()->GotoPrevious();
    EXPECT_EQ(Journal(), (Strings{"Leave:Walk to Idle", "Enter:Idle from Walk"}));
    EXPECT_EQ(m_Machine->GetCurrentStateName(), "Idle");
    EXPECT_EQ(m_Machine->GetPreviousStateName(), "Walk");
}

TEST_F(FSMTest, ASwitchWithoutRememberKeepsThePreviousName)
{
    m_Machine->AddState("Run", New());
    // These two switches leave Idle current and Run previous. The third, made without remembering,
    // moves to Walk and still tells it that it comes from Idle, but the stored name stays Run.
    m_Machine->ChangeCurrentState("Run", true);
    m_Machine->ChangeCurrentState("Idle", true);
    ASSERT_EQ(m_Machine->GetPreviousStateName(), "Run");
    Journal().clear();
    m_Machine->ChangeCurrentState("Walk", false);
    EXPECT_EQ(Journal(), (Strings{"Leave:Idle to Walk", "Enter:Walk from Idle"}));
    EXPECT_EQ(m_Machine->GetCurrentStateName(), "Walk");
    EXPECT_EQ(m_Machine->GetPreviousStateName(), "Run");
}

TEST_F(FSMTest, SwitchingToTheCurrentStateOrAnUnknownNameDoesNothing)
{
    m_Machine->ChangeCurrentState("Idle", true);
    m_Machine->ChangeCurrentState("Swim", true);
    // A null name is accepted and ignored like an unknown one.
    m_Machine->ChangeCurrentState(nullptr, true);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(m_Machine->GetCurrentStateName(), "Idle");
}

TEST_F(FSMTest, UpdateReachesOnlyAStateThatAsksForIt)
{
    // States do not ask for updates by default, so this call passes Idle by.
    m_Machine->Update(20.0f);
    EXPECT_TRUE(Journal().empty());
    m_Machine->GetCurrentState()->SetNeedsUpdate(true);
    m_Machine->Update(20.0f);
    EXPECT_EQ(Journal(), Strings{"Update:Idle"});
}

TEST_F(FSMTest, MessagesGoToTheCurrentState)
{
    Msg::Message tick(TickMessage);
    m_Machine->ProcessMessage(0, tick);
    m_Machine->ChangeCurrentState("Walk", true);
    m_Machine->ProcessMessage(0, tick);
    // The notes of the switch lie between the two ticks, hence the look at both ends only.
    EXPECT_EQ(Journal().front(), "Tick:Idle");
    EXPECT_EQ(Journal().back(), "Tick:Walk");
}

TEST_F(FSMTest, AStateUnderATakenNameStaysTheCallers)
{
    NamedState* extra = New();
    EXPECT_FALSE(m_Machine->AddState("Walk", extra));
    EXPECT_NE(m_Machine->GetState("Walk"), extra);
    // The machine did not take this state and will not destroy it, so the test must.
    extra->Destruct(true);
}

TEST_F(FSMTest, TheMachineDestroysItsStatesInNameOrder)
{
    FSM* machine = static_cast<FSM*>(FSM::Inst());
    machine->AddState("b", New());
    machine->AddState("a", New());
    Journal().clear();
    machine->Destruct(true);
    // The order follows the names, not the order of adding. State b was current, yet it gets no
    // Leave note on destruction.
    EXPECT_EQ(Journal(), (Strings{"Destructed:a", "Destructed:b"}));
}

TEST_F(FSMTest, ACopyHasNoStates)
{
    auto* copy = static_cast<FSM*>(CF::CloneObject(*m_Machine));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEmpty());
    EXPECT_EQ(copy->GetCurrentState(), nullptr);
    // The copy shares no states with its source, so destroying it leaves the fixture's states to
    // TearDown.
    copy->Destruct(true);
}

} // namespace
