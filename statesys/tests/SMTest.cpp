/*
 * Drives a GameState::SM with states that write each call they get into one shared journal, then
 * compares that journal, joined into a single string, with the expected sequence. The fixture owns
 * the machine and the journal: Add hands states over, Calls reads and empties the journal, and the
 * between-states callback adds its own entries, so the order of end, callback and begin shows in
 * one line. The last two tests do without the fixture and look at the class factory and the
 * reflected properties.
 */
#include "CF/ClassFactory.h"
#include "Entities/Camera.h"
#include "GameState/ISMState.h"
#include "GameState/SM.h"
#include "GameState/ScriptedState.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using Journal = std::vector<std::string>;

// A state that writes every call it receives into a journal shared by the machine's states.
class RecordingState : public GameState::ISMState
{
public:
    // Name is inherited, so it is set in the body. The journal is kept by reference and has to
    // outlive the state.
    RecordingState(const char* name, Journal& journal) : m_Journal(journal) { Name = name; }
    System::IClonable* Clone() const override { return new RecordingState(*this); }

    void OnInitialized() override { Note("Init"); }
    void OnDestructed() override
    {
        // Of the overrides here, this is the one that also passes the call on to the base class.
        Note("Destructed");
        ISMState::OnDestructed();
    }
    void BeginState(const System::TString& previousName) override { Note("Begin(" + previousName + ")"); }
    void EndState(const System::TString& nextName) override { Note("End(" + nextName + ")"); }
    void Update(float step, bool flag) override
    {
        // The step is cut to an integer, because to_string of a float would give "20.000000"
        // instead of "20".
        Note("Update(" + std::to_string(static_cast<int>(step)) + (flag ? ",true)" : ",false)"));
    }
    void CameraUpdate(Entities::Camera& camera, unsigned value) override
    {
        LastCamera = &camera;
        Note("Camera(" + std::to_string(value) + ")");
    }
    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override
    {
        // The type is written in decimal: sender 7 with type 0x1234 gives "A.Message(7,4660)".
        Note("Message(" + std::to_string(sender) + "," + std::to_string(message.GetType()) + ")");
    }

    // The camera of the last CameraUpdate.
    const Entities::Camera* LastCamera = nullptr;

private:
    void Note(const std::string& call) { m_Journal.push_back(Name + "." + call); }

    Journal& m_Journal;
};

class SMTest : public ::testing::Test
{
protected:
    SMTest() : m_Machine(new GameState::SM())
    {
        // The fixture travels as the callback's untyped argument and Between casts it back, so the
        // two must agree on the type.
        m_Machine->RegisterBetweenStatesCallback(&SMTest::Between, this);
    }
    // The body runs before the members go, so the states' last "Destructed" notes still find the
    // journal alive.
    ~SMTest() override { Destroy(); }

    // The machine owns the state once it is added; the returned pointer is borrowed and ends with
    // the machine.
    RecordingState* Add(const char* name, bool makeCurrentIfOnly = false)
    {
        auto* state = new RecordingState(name, m_Journal);
        EXPECT_TRUE(m_Machine->AddState(state, makeCurrentIfOnly));
        return state;
    }
    // The journal since the last call.
    std::string Calls()
    {
        // Reading also empties the journal, so a bare Calls() after the set-up drops the "Init"
        // notes and later expectations start clean.
        std::string calls;
        for (const std::string& call : m_Journal)
            calls += (calls.empty() ? "" : " ") + call;
        m_Journal.clear();
        return calls;
    }
    void Destroy()
    {
        // The null check lets a test destroy the machine early, as the destructor calls this
        // again.
        if (m_Machine)
            m_Machine->Destruct(true);
        m_Machine = nullptr;
    }

    // What the callback sees: the machine still reports the outgoing state.
    static void Between(GameState::SM* machine, void* self)
    {
        auto* test = static_cast<SMTest*>(self);
        EXPECT_EQ(machine, test->m_Machine);
        const GameState::ISMState* current = machine->GetCurrentState();
        // The pointer and the name must agree; with no current state both sides are empty, which
        // gives "between[<]" on the first change.
        EXPECT_EQ(current ? current->Name : System::TString(), machine->GetCurrentStateName());
        test->m_Journal.push_back("between[" + machine->GetCurrentStateName() + "<" +
                                  machine->GetPreviousStateName() + "]");
    }

    Journal m_Journal;
    GameState::SM* m_Machine;
    TestSupport::LogCapture m_Log;
};

// One change: a state name, "<" for GotoPrevious of the current state, or ">X" for the current state's Goto.
struct Change
{
    const char* target;
    // Both flags count for plain names alone; "<" and ">X" go through the state and ignore them.
    bool recordPrevious = true;
    bool force = false;
};

struct TransitionCase
{
    const char* title;
    std::vector<Change> changes;
    const char* calls;
    const char* current;
    const char* previous;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type; failures then show the title, not raw bytes.
void PrintTo(const TransitionCase& c, std::ostream* out)
{
    *out << c.title;
}

class SMTransitionTest : public SMTest, public ::testing::WithParamInterface<TransitionCase>
{
};

TEST_P(SMTransitionTest, RunsEndCallbacksAndBeginInOrder)
{
    Add("A");
    Add("B");
    Add("D");
    Calls();
    for (const Change& change : GetParam().changes)
    {
        const std::string target = change.target;
        // The "<" and ">" forms call the current state without a null check, so a row has to start
        // with a plain, known name. A lone ">" passes an empty name to Goto.
        if (target == "<")
            m_Machine->GetCurrentState()->GotoPrevious();
        else if (target[0] == '>')
            m_Machine->GetCurrentState()->Goto(target.c_str() + 1);
        else
            m_Machine->ChangeCurrentState(System::TString(target), change.recordPrevious, change.force);
    }
    EXPECT_EQ(Calls(), GetParam().calls);
    EXPECT_EQ(m_Machine->GetCurrentStateName(), GetParam().current);
    ASSERT_NE(m_Machine->GetCurrentState(), nullptr);
    EXPECT_EQ(m_Machine->GetCurrentState()->Name, GetParam().current);
    EXPECT_EQ(m_Machine->GetPreviousStateName(), GetParam().previous);
}

// The journal shows the name passed to BeginState, which is the outgoing state, while "previous"
// is the recorded name. They part when a change is not recorded: after A, B and an unrecorded D, D
// begins with "B" but the recorded name stays "A". "<" then leads from D to A, and D becomes the
// recorded name. The entry "between[A<]" shows that recording happens after the callback.
const TransitionCase kTransitions[] = {
    {"FirstChange", {{"A"}}, "between[<] A.Begin()", "A", ""},
    {"ToAnother", {{"A"}, {"B"}}, "between[<] A.Begin() A.End(B) between[A<] B.Begin(A)", "B", "A"},
    {"ToTheCurrentDoesNothing",
     {{"A"}, {"B"}, {"B"}},
     "between[<] A.Begin() A.End(B) between[A<] B.Begin(A)",
     "B",
     "A"},
    {"ForcedToTheCurrent",
     {{"A"}, {"B"}, {"B", true, true}},
     "between[<] A.Begin() A.End(B) between[A<] B.Begin(A) B.End(B) between[B<A] B.Begin(B)",
     "B",
     "B"},
    {"WithoutRecordingKeepsThePreviousName",
     {{"A"}, {"B"}, {"D", false}},
     "between[<] A.Begin() A.End(B) between[A<] B.Begin(A) B.End(D) between[B<A] D.Begin(B)",
     "D",
     "A"},
    {"GotoPreviousAfterAnUnrecordedChange",
     {{"A"}, {"B"}, {"D", false}, {"<"}},
     "between[<] A.Begin() A.End(B) between[A<] B.Begin(A) B.End(D) between[B<A] D.Begin(B) "
     "D.End(A) between[D<A] A.Begin(D)",
     "A",
     "D"},
    {"GotoPrevious",
     {{"A"}, {"B"}, {"<"}},
     "between[<] A.Begin() A.End(B) between[A<] B.Begin(A) B.End(A) between[B<A] A.Begin(B)",
     "A",
     "B"},
    {"GotoByTheState", {{"A"}, {">D"}}, "between[<] A.Begin() A.End(D) between[A<] D.Begin(A)", "D", "A"},
    {"UnknownNameChangesNothing", {{"A"}, {"X"}, {">"}}, "between[<] A.Begin()", "A", ""},
    {"GotoPreviousBeforeAnyRecordedChange", {{"A"}, {"<"}}, "between[<] A.Begin()", "A", ""},
};

INSTANTIATE_TEST_SUITE_P(Transitions, SMTransitionTest, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(SMTest, UnknownNamesAreReportedAndChangeNothing)
{
    Add("A");
    m_Machine->ChangeCurrentState(System::TString("A"), true, false);
    // Forcing does not help an unknown name, nor the null state below: "A" stays current.
    EXPECT_FALSE(m_Machine->ChangeCurrentState(System::TString("Missing"), true, true));
    EXPECT_TRUE(m_Log.Contains("WARNING> GameState: no state named \"Missing\"; the current state stays\n"));
    EXPECT_EQ(m_Machine->GetCurrentStateName(), "A");
    m_Machine->ChangeCurrentState(nullptr, true, true);
    EXPECT_EQ(m_Machine->GetCurrentStateName(), "A");
}

TEST_F(SMTest, AddStateMakesCurrentOnlyTheFirstStateAndOnlyWhenAsked)
{
    Add("B", false);
    EXPECT_EQ(m_Machine->GetCurrentState(), nullptr);
    Destroy();

    // This machine has no between-states callback, so the expected journal holds no "between"
    // entry although First begins.
    m_Machine = new GameState::SM();
    RecordingState* first = Add("First", true);
    Add("Second", true);
    EXPECT_EQ(m_Machine->GetCurrentState(), first);
    EXPECT_EQ(first->GetSM(), m_Machine);
    EXPECT_EQ(Calls(), "B.Init B.Destructed First.Init First.Begin() Second.Init");
}

TEST_F(SMTest, ADuplicateNameKeepsTheFirstState)
{
    RecordingState* first = Add("A");
    // A refused state stays with the caller, hence the unique_ptr. It still gets its "Init" note,
    // so the journal below has two of them but one "Destructed".
    auto second = std::make_unique<RecordingState>("A", m_Journal);
    EXPECT_FALSE(m_Machine->AddState(second.get(), true));
    EXPECT_TRUE(m_Log.Contains(
        "WARNING> GameState: a state named \"A\" is already filed; the new one is not added\n"));

    m_Machine->ChangeCurrentState(System::TString("A"), true, false);
    EXPECT_EQ(m_Machine->GetCurrentState(), first);
    Destroy();
    // Only the filed state was the machine's.
    EXPECT_EQ(Calls(), "A.Init A.Init between[<] A.Begin() A.Destructed");
}

TEST_F(SMTest, UpdatesReachOnlyACurrentStateThatNeedsThem)
{
    Entities::Camera::RegClass();
    Entities::Camera& camera = *static_cast<Entities::Camera*>(Entities::Camera::Inst());
    // With no current state both calls must pass without effect.
    m_Machine->Update(20.0f, true);
    m_Machine->CameraUpdate(camera, 3);

    RecordingState* state = Add("A");
    m_Machine->ChangeCurrentState(state, true, false);
    Calls();
    const struct
    {
        bool needsUpdate;
        bool needsCameraUpdate;
        const char* calls;
    } cases[] = {
        {true, true, "A.Update(20,true) A.Camera(3)"},
        {false, true, "A.Camera(3)"},
        {true, false, "A.Update(20,true)"},
        {false, false, ""},
    };
    for (const auto& c : cases)
    {
        state->SetNeedsUpdate(c.needsUpdate);
        state->SetNeedsCameraUpdate(c.needsCameraUpdate);
        m_Machine->Update(20.0f, true);
        m_Machine->CameraUpdate(camera, 3);
        EXPECT_EQ(Calls(), c.calls);
    }
    // The rows without camera updates leave this pointer as the earlier rows set it.
    EXPECT_EQ(state->LastCamera, &camera) << "the state draws for the camera the machine was given";
    camera.Destruct(true);
}

TEST_F(SMTest, MessagesReachTheCurrentState)
{
    const Msg::Message message(0x1234);
    // There is no current state yet, so this message reaches nobody.
    m_Machine->ProcessMessage(7, message);
    Add("A");
    m_Machine->ChangeCurrentState(System::TString("A"), true, false);
    Calls();
    m_Machine->ProcessMessage(7, message);
    EXPECT_EQ(Calls(), "A.Message(7," + std::to_string(0x1234) + ")");
}

// The order is by character code, not by order of adding or alphabet: "B" (0x42) comes before "a"
// (0x61) and "b" (0x62). No state was made current, so no "End" entry appears.
TEST_F(SMTest, DestroyingTheMachineEndsItsStatesInNameOrder)
{
    Add("b");
    Add("a");
    Add("B");
    Calls();
    Destroy();
    EXPECT_EQ(Calls(), "B.Destructed a.Destructed b.Destructed");
}

TEST(GameStateClasses, AreRegisteredAsReflectedClasses)
{
    CF::ClassFactory& factory = CF::ClassFactory::Inst();
    // The test environment has registered these classes already; registering them again must leave
    // the ids as they are.
    GameState::ISMState::RegClass();
    GameState::ScriptedState::RegClass();
    // The lower-case spelling shows that the look-up ignores case.
    EXPECT_EQ(factory.GetClassId("ismstate"), 0xDE9A7F89u);
    EXPECT_EQ(factory.GetClassId("ScriptedState"), 0x09A3871Bu);
    EXPECT_EQ(factory.GetClassId("SM"), 0x1E7FA2CAu);
    EXPECT_TRUE(factory.InheritsFrom(0x09A3871B, 0xDE9A7F89));
    // The base state class has an id but cannot be created through the factory.
    EXPECT_EQ(factory.Create(0xDE9A7F89), nullptr);

    CF::IPropContainer* machine = factory.Create(0x1E7FA2CA);
    ASSERT_NE(machine, nullptr);
    EXPECT_NE(dynamic_cast<GameState::SM*>(machine), nullptr);
    machine->Destruct(true);
}

TEST(GameStateClasses, StatePropertiesDefaultToTrueAndCopyWithoutTheName)
{
    CF::IPropContainer* created = GameState::ScriptedState::Inst();
    auto* state = dynamic_cast<GameState::ScriptedState*>(created);
    ASSERT_NE(state, nullptr);
    for (const char* property : {"NeedsUpdate", "NeedsCameraUpdate", "NeedsPauseForCheatCode"})
        EXPECT_TRUE(state->GetProp_Bool(property)) << property;

    state->Name = "Menu";
    // One flag is set through its reflected property and the next through its setter; reading both
    // with getters shows that the two ways reach the same value.
    state->SetProp_Bool("NeedsCameraUpdate", false);
    state->SetNeedsPauseForCheatCode(false);
    const GameState::ScriptedState copy(*state);
    EXPECT_EQ(copy.Name, "");
    EXPECT_EQ(copy.GetSM(), nullptr);
    EXPECT_TRUE(copy.GetNeedsUpdate());
    EXPECT_FALSE(copy.GetNeedsCameraUpdate());
    EXPECT_FALSE(copy.GetNeedsPauseForCheatCode());
    state->Destruct(true);
}

} // namespace
