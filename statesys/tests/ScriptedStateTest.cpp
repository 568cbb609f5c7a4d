/*
 * Runs scripted states through a real machine and a real Lua host, with the scripts read from
 * mounted packages. A test mounts its scripts, adds states that name them, and enters the states;
 * the scripts leave what they received in Lua globals, which Eval reads back as text. Errors are
 * checked through the captured log, since a failing script must not stop the machine. Enter also
 * checks that each change leaves the Lua stack empty. Two tests about the lifetime of "cself"
 * begin, end and destruct their states themselves, without the machine.
 */
#include "PageState.h"

#include "GameState/SM.h"
#include "GameState/ScriptedState.h"
#include "KWZDelegate/Delegate.h"
#include "support/ScriptHostTest.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace
{

using ScriptingTest::PackageFiles;

// The game's lgame module as far as game states use it; the tests set the parameters of the next change.
const char kLgame[] = R"(
lgame = {}
local parameters = { n = 0 }
function lgame.SetChangeStateParameters(...) parameters = { n = select('#', ...), ... } end
function lgame.GetChangeStateParameters() return unpack(parameters, 1, parameters.n) end
return lgame
)";

// Notes every call it receives in globals.
const char kRecorder[] = R"(
local state = {}
function state:BeginState(...) Began = { self = self, n = select('#', ...), ... } end
function state:EndState(nextName) Ended = nextName end
function state:Update(step, ...) Steps = (Steps or 0) + 1 LastStep = step UpdateExtra = select('#', ...) end
return state
)";

// Scripts, and the lgame module, come from a mounted package, as the game reads them from "game.pak".
class ScriptedStateTest : public ScriptingTest::ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because opening the bindings needs its Lua state. Without
        // the bindings "cself" would be nil.
        ScriptHostTest::SetUp();
        tolua_ScriptedState_open(L());
        m_Machine = new GameState::SM();
    }
    void TearDown() override
    {
        // The machine goes before the scripting host, so its states are destructed while Lua is
        // still there.
        m_Machine->Destruct(true);
        ScriptHostTest::TearDown();
    }

    // Mounts a package holding each (state script name, source) under "SCRIPTS/GameStates/", with the
    // lgame module unless told otherwise.
    void MountScripts(const PackageFiles& scripts, bool withLgame = true)
    {
        PackageFiles files;
        if (withLgame)
            files.push_back({"SCRIPTS/lgame.lua", kLgame});
        for (const auto& [name, source] : scripts)
            files.push_back({"SCRIPTS/GameStates/" + name, source});
        // The macro leaves this function alone on a fatal failure; callers wrap MountScripts in it
        // again to stop the test itself.
        ASSERT_NO_FATAL_FAILURE(MountPackage(files));
    }
    GameState::ScriptedState* AddState(const char* name, const char* scriptFile,
                                       GameState::ScriptedState* state = nullptr)
    {
        // Without a given object a plain ScriptedState is made. Either way the machine owns it
        // after AddState.
        if (!state)
            state = static_cast<GameState::ScriptedState*>(GameState::ScriptedState::Inst());
        // The machine files states by name, so the name has to be set before AddState.
        state->Name = name;
        state->SetScriptFileName(System::TString(scriptFile));
        EXPECT_TRUE(m_Machine->AddState(state, false));
        return state;
    }
    // With force, entering the current state ends it and begins it again, which runs its script
    // anew.
    void Enter(const char* name, bool force = false)
    {
        m_Machine->ChangeCurrentState(System::TString(name), true, force);
        // A value left behind by any step of the change would show up here, close to its cause.
        EXPECT_EQ(lua_gettop(L()), 0) << "after entering " << name;
    }
    // The text of a Lua expression, tostring'ed.
    std::string Eval(const std::string& expression)
    {
        // The chunk leaves one result on the stack. It is copied into a std::string before the
        // pop, because Lua may free the text afterwards. An unset global reads as "nil".
        EXPECT_TRUE(Host().RunString(("return tostring(" + expression + ")").c_str(), 0, 1)) << expression;
        const std::string value = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "<none>";
        lua_pop(L(), 1);
        return value;
    }
    void Run(const char* text) { EXPECT_TRUE(Host().RunString(text, 0, 0)) << text; }
    // The arguments that the recorder's BeginState received after the object, as text.
    std::string BeginArguments()
    {
        // The loop runs to Began.n, not to the table's length, which is unreliable with nil
        // arguments. Each value goes through tostring first, as table.concat refuses nil and
        // booleans: "A", nil and 5 become "A nil 5".
        return Eval("(function() local t = {} for i = 1, Began.n do t[i] = tostring(Began[i]) end "
                    "return table.concat(t, ' ') end)()");
    }
    // The three numbers of the memory line for the state's last visit; false when there is none.
    bool MemoryLine(const char* stateName, int& before, int& after, int& diff)
    {
        const std::string head = std::string("Lua memory usage for state \"") + stateName + "\" : ";
        const std::string& log = m_Log.Text();
        // Searching from the end finds the latest visit when a state was entered more than once.
        const size_t at = log.rfind(head);
        // All three numbers must be read; on failure the output arguments may be left unset, so
        // callers check the result first.
        return at != std::string::npos &&
               std::sscanf(log.c_str() + at + head.size(), "%d before, %d after (diff = %d)\n", &before,
                           &after, &diff) == 3;
    }

    GameState::SM* m_Machine = nullptr;
};

// One round of change parameters: the Lua text that sets them, then the arguments BeginState
// should report and their count, which includes the previous state's name.
struct ParametersCase
{
    const char* title;
    const char* setParameters;
    const char* arguments;
    const char* count;
};

void PrintTo(const ParametersCase& c, std::ostream* out)
{
    *out << c.title;
}

class ScriptedStateParametersTest : public ScriptedStateTest,
                                    public ::testing::WithParamInterface<ParametersCase>
{
};

TEST_P(ScriptedStateParametersTest, BeginStateReceivesThePreviousNameThenTheChangeParameters)
{
    ASSERT_NO_FATAL_FAILURE(MountScripts({{"Recorder.lua", kRecorder}}));
    AddState("A", "Recorder.lua");
    AddState("B", "Recorder.lua");

    Enter("A");
    // The first state has no predecessor but still gets the name argument, as an empty string: the
    // count is 1 and the text is empty.
    EXPECT_EQ(Eval("Began.n"), "1");
    EXPECT_EQ(BeginArguments(), "");
    EXPECT_EQ(Eval("tolua.type(Began.self.cself)"), "GameState::ScriptedState");

    // The parameters are set while A is current and are picked up by the change to B.
    Run(GetParam().setParameters);
    Enter("B");
    EXPECT_EQ(Eval("Ended"), "B");
    EXPECT_EQ(Eval("Began.n"), GetParam().count);
    EXPECT_EQ(BeginArguments(), GetParam().arguments);
    EXPECT_EQ(m_Log.Text().find("ERROR>"), std::string::npos) << m_Log.Text();
}

// The "WithNil" row keeps its leading nil because the module stores the count: n is 2, unpack
// returns nil and 5, and the name "A" makes 3 arguments.
const ParametersCase kParameters[] = {
    {"None", "", "A", "1"},
    {"Three", "require('lgame') lgame.SetChangeStateParameters(1, 'two', true)", "A 1 two true", "4"},
    {"WithNil", "require('lgame') lgame.SetChangeStateParameters(nil, 5)", "A nil 5", "3"},
};

INSTANTIATE_TEST_SUITE_P(Parameters, ScriptedStateParametersTest, ::testing::ValuesIn(kParameters),
                         [](const auto& info) { return std::string(info.param.title); });

// Two hundred values are far more than the 20 stack slots Lua guarantees a C function, so the
// state has to make room for them. The previous name comes first, which gives 201 arguments and
// puts the value 200 at index 201.
TEST_F(ScriptedStateTest, BeginStateTakesManyChangeParameters)
{
    ASSERT_NO_FATAL_FAILURE(MountScripts({{"Recorder.lua", kRecorder}}));
    AddState("A", "Recorder.lua");
    Run("require('lgame') local t = {} for i = 1, 200 do t[i] = i end "
        "lgame.SetChangeStateParameters(unpack(t))");
    Enter("A");
    EXPECT_EQ(Eval("Began.n"), "201");
    EXPECT_EQ(Eval("Began[201]"), "200");
}

TEST_F(ScriptedStateTest, WithoutTheLgameModuleBeginStateReceivesThePreviousNameAlone)
{
    ASSERT_NO_FATAL_FAILURE(MountScripts({{"Recorder.lua", kRecorder}}, false));
    AddState("A", "Recorder.lua");
    Enter("A");
    // The failed require is logged, and BeginState is still called.
    EXPECT_TRUE(m_Log.Contains("module 'lgame' not found"));
    EXPECT_EQ(Eval("Began.n"), "1");
}

TEST_F(ScriptedStateTest, UpdateReachesTheScriptOnlyWhenItHadOneAtBegin)
{
    ASSERT_NO_FATAL_FAILURE(MountScripts({
        {"Recorder.lua", kRecorder},
        {"NoUpdate.lua", "local s = {} function s:BeginState() Current = self end return s"},
    }));
    AddState("Recorder", "Recorder.lua");
    AddState("Quiet", "NoUpdate.lua");

    Enter("Recorder");
    m_Machine->Update(16.5f, true);
    EXPECT_EQ(Eval("Steps"), "1");
    EXPECT_EQ(Eval("LastStep"), "16.5");
    // The machine's second Update argument is not handed to the script: nothing follows the step.
    EXPECT_EQ(Eval("UpdateExtra"), "0");

    Enter("Quiet");
    // The function is added to the live object after BeginState. Whether a script has an Update is
    // settled at begin, so this one is not called.
    Run("Steps = nil Current.Update = function() Steps = 1 end");
    m_Machine->Update(16.5f, true);
    EXPECT_EQ(Eval("Steps"), "nil");
    // The script runs afresh at the next begin: its object has no Update again.
    Enter("Quiet", true);
    m_Machine->Update(16.5f, true);
    EXPECT_EQ(Eval("Steps"), "nil");
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptedStateTest, MissingBeginAndEndAreLoggedAndTheVisitCarriesOn)
{
    ASSERT_NO_FATAL_FAILURE(MountScripts({{"Empty.lua", "return {}"}, {"Recorder.lua", kRecorder}}));
    AddState("Empty", "Empty.lua");
    AddState("Next", "Recorder.lua");

    Enter("Empty");
    EXPECT_TRUE(
        m_Log.Contains("ERROR> GameState: the script of state \"Empty\" has no function \"BeginState\"\n"));
    Enter("Next");
    EXPECT_TRUE(
        m_Log.Contains("ERROR> GameState: the script of state \"Empty\" has no function \"EndState\"\n"));
    int before, after, diff;
    // The memory line is written even though the script has no EndState.
    EXPECT_TRUE(MemoryLine("Empty", before, after, diff));
    EXPECT_EQ(Eval("Began.n"), "1");
}

struct BrokenCase
{
    // The name serves as state name and as file name without ".lua". A null source means the file
    // is left out of the package, and "logged" is the end of the expected log line.
    const char* name;
    const char* source;
    const char* logged;
};

// A script that does not give a table gets an empty object: the visit goes on without a Lua call failing
// outside a protected call.
TEST_F(ScriptedStateTest, BrokenScriptsGiveTheStateAnEmptyObject)
{
    const BrokenCase cases[] = {
        {"Syntax", "local = 1", "failed; the state has an empty Lua object"},
        {"Raises", "error('broken on purpose')", "failed; the state has an empty Lua object"},
        {"Nothing", "local x = 1", "returned a nil, not a table; the state has an empty Lua object"},
        {"Number", "return 42", "returned a number, not a table; the state has an empty Lua object"},
        {"Missing", nullptr, "failed; the state has an empty Lua object"},
    };
    PackageFiles scripts = {{"Recorder.lua", kRecorder}};
    // "Missing" has no source and is skipped, so its state names a file that no package holds.
    for (const BrokenCase& c : cases)
        if (c.source)
            scripts.push_back({std::string(c.name) + ".lua", c.source});
    ASSERT_NO_FATAL_FAILURE(MountScripts(scripts));
    AddState("Recorder", "Recorder.lua");
    for (const BrokenCase& c : cases)
    {
        GameState::ScriptedState* state = AddState(c.name, (std::string(c.name) + ".lua").c_str());
        Enter(c.name);
        const std::string line = std::string("ERROR> GameState: the script \"SCRIPTS/GameStates/") + c.name +
                                 ".lua\" of state \"" + c.name + "\" " + c.logged + "\n";
        EXPECT_TRUE(m_Log.Contains(line.c_str())) << c.name << ":\n" << m_Log.Text();

        // The empty object has no functions, so the update does nothing and the event below gives
        // an empty string.
        m_Machine->Update(10.0f, false);
        EXPECT_EQ(state->ScriptedEventString(System::TString("Anything")), "");
        // Going back to the recorder ends the broken state, which writes its memory line, and
        // gives the next case the same starting point.
        Enter("Recorder");
        int before, after, diff;
        EXPECT_TRUE(MemoryLine(c.name, before, after, diff)) << c.name;
    }
    // The updates came while a broken state was current, so the recorder's own Update never ran.
    EXPECT_EQ(Eval("Steps"), "nil");
}

TEST_F(ScriptedStateTest, EndStateLogsTheMemoryThatTheVisitLeft)
{
    ASSERT_NO_FATAL_FAILURE(MountScripts({
        {"Keeps.lua",
         "local s = {} function s:BeginState() Kept = {} for i = 1, 20000 do Kept[i] = i end end "
         "function s:EndState() end return s"},
        {"Frees.lua",
         "local s = {} function s:BeginState() Kept = nil end function s:EndState() end return s"},
        {"Recorder.lua", kRecorder},
    }));
    AddState("Keeps", "Keeps.lua");
    AddState("Frees", "Frees.lua");
    AddState("Other", "Recorder.lua");

    int before = 0, after = 0, diff = 0;
    Enter("Keeps");
    Enter("Other");
    ASSERT_TRUE(MemoryLine("Keeps", before, after, diff)) << m_Log.Text();
    EXPECT_EQ(diff, after - before);
    // Kept holds 20000 numbers at no less than 8 bytes each, so the visit must leave over 160000
    // bytes more. This also shows that "before" is measured ahead of BeginState.
    EXPECT_GT(diff, 20000 * 8);

    Enter("Frees");
    Enter("Other");
    ASSERT_TRUE(MemoryLine("Frees", before, after, diff)) << m_Log.Text();
    EXPECT_EQ(diff, after - before);
    // Dropping Kept lowers the figure only if the garbage is collected before "after" is measured.
    EXPECT_LT(diff, -20000 * 8);
}

TEST_F(ScriptedStateTest, ScriptsSetNeedsPauseForCheatCodeWithABoolean)
{
    ASSERT_NO_FATAL_FAILURE(MountScripts({
        {"Pauses.lua",
         "local s = {} function s:BeginState() self.cself:SetNeedsPauseForCheatCode(false) end return s"},
        {"Wrong.lua",
         "local s = {} function s:BeginState() self.cself:SetNeedsPauseForCheatCode(1) end return s"},
    }));
    GameState::ScriptedState* pauses = AddState("Pauses", "Pauses.lua");
    GameState::ScriptedState* wrong = AddState("Wrong", "Wrong.lua");

    Enter("Pauses");
    EXPECT_FALSE(pauses->GetNeedsPauseForCheatCode());
    Enter("Wrong");
    // The number 1 counts as true in Lua, but the binding wants a real boolean. The call is
    // refused and the flag keeps its default, true. It is argument #2 in the log because the
    // object itself is the first.
    EXPECT_TRUE(wrong->GetNeedsPauseForCheatCode());
    EXPECT_TRUE(m_Log.Contains(
        "error in function 'SetNeedsPauseForCheatCode'.\n     argument #2 is 'number'; 'boolean' expected."))
        << m_Log.Text();
}

TEST_F(ScriptedStateTest, ADerivedStateHandsItsScriptItsOwnType)
{
    // tolua++ must know the derived type before a state of that type begins.
    tolua_PageState_open(L());
    // Both states share this script, so it tests for Mark before calling it: the plain state type
    // has no such method.
    ASSERT_NO_FATAL_FAILURE(
        MountScripts({{"Page.lua", "local s = {} function s:BeginState() "
                                   "Type = tolua.type(self.cself) "
                                   "if self.cself.Mark then self.cself:Mark() end "
                                   "self.cself:SetNeedsPauseForCheatCode(false) end return s"}}));
    auto* page = new StateTest::PageState();
    AddState("Page", "Page.lua", page);
    auto* unknown = new StateTest::PageState();
    // The object is still a PageState; just the type name it reports is one that tolua++ has not
    // been told about.
    unknown->ToluaType = "StateTest::Unknown";
    AddState("Unknown", "Page.lua", unknown);

    Enter("Page");
    EXPECT_EQ(Eval("Type"), "StateTest::PageState");
    EXPECT_EQ(page->Marks, 1);
    // A method bound for the base state also works through the derived type.
    EXPECT_FALSE(page->GetNeedsPauseForCheatCode());

    // A type tolua++ does not know keeps the plain state type.
    Enter("Unknown");
    EXPECT_TRUE(
        m_Log.Contains("ERROR> GameState: tolua++ does not know the type \"StateTest::Unknown\" of state "
                       "\"Unknown\"; \"cself\" keeps the type \"GameState::ScriptedState\"\n"));
    EXPECT_EQ(Eval("Type"), "GameState::ScriptedState");
    EXPECT_EQ(unknown->Marks, 0);
}

// The entries cover the kinds of value an event can meet: results that are text, a number or a
// table, a raised error, a callable table, and a plain number in place of a function. Callable
// returns the type of self.Poke, which proves that the state's object is passed to it. OnClick is
// declared with a dot, so its count would include a self argument if there were one.
const char kEvents[] = R"(
local s = {}
function s:BeginState() end
function s:EndState() end
function s:Poke() Poked = (Poked or 0) + 1 PokedSelf = self end
function s:Text() return 'text' end
function s:Number() return 12 end
function s:Table() return {} end
function s:Raise() error('raised on purpose') end
s.Callable = setmetatable({}, { __call = function(callable, self) return type(self.Poke) end })
s.NotCallable = 5
function s.OnClick(...) Clicks = (Clicks or 0) + 1 ClickArguments = select('#', ...) end
return s
)";

TEST_F(ScriptedStateTest, ScriptedEventsCallTheObjectsFunctions)
{
    ASSERT_NO_FATAL_FAILURE(MountScripts({{"Events.lua", kEvents}}));
    GameState::ScriptedState* state = AddState("Events", "Events.lua");
    Enter("Events");

    state->ScriptedEvent(System::TString("Poke"));
    EXPECT_EQ(Eval("Poked"), "1");
    EXPECT_EQ(Eval("type(PokedSelf.Poke)"), "function");

    // A number result is converted to text, while a table or a failed call gives an empty string.
    // "NotCallable" is found and fails when called; "Missing" is not found, so the two log
    // different errors.
    const struct
    {
        const char* function;
        const char* text;
    } cases[] = {{"Text", "text"},         {"Number", "12"},    {"Table", ""},  {"Raise", ""},
                 {"Callable", "function"}, {"NotCallable", ""}, {"Missing", ""}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(state->ScriptedEventString(System::TString(c.function)), c.text) << c.function;
        EXPECT_EQ(lua_gettop(L()), 0) << c.function;
    }
    EXPECT_TRUE(m_Log.Contains("raised on purpose\n"));
    EXPECT_TRUE(m_Log.Contains("ERROR> Lua: attempt to call a number value\n"));
    EXPECT_TRUE(
        m_Log.Contains("ERROR> GameState: the script of state \"Events\" has no function \"Missing\"\n"));
}

TEST_F(ScriptedStateTest, SelfAndDelegatesReachTheObjectWhileTheStateIsCurrent)
{
    ASSERT_NO_FATAL_FAILURE(MountScripts({{"Events.lua", kEvents}, {"Recorder.lua", kRecorder}}));
    GameState::ScriptedState* state = AddState("Events", "Events.lua");
    AddState("Other", "Recorder.lua");
    Enter("Events");

    const Scripting::ScriptObject self = state->getSelf_();
    self.Push(L());
    lua_getfield(L(), -1, "Poke");
    EXPECT_TRUE(lua_isfunction(L(), -1));
    // Two values go: the object that Push put there and its "Poke" field.
    lua_pop(L(), 2);

    KWZDelegate::KWZDelegate0<void> onClick;
    state->bindLuaDelegateToStateFunction_(System::TString("OnClick"), onClick);
    KWZDelegate::KWZDelegate0<void> missing;
    state->bindLuaDelegateToStateFunction_(System::TString("Missing"), missing);
    EXPECT_EQ(lua_gettop(L()), 0);
    onClick();
    EXPECT_EQ(Eval("Clicks"), "1");
    // A bound delegate calls the function with no arguments at all, not even the state's object.
    EXPECT_EQ(Eval("ClickArguments"), "0");
    // Binding to a function the script does not have leaves the delegate empty.
    EXPECT_TRUE(missing.IsEmpty());

    Enter("Other");
    // Leaving the state lets go of its Lua object, so the event below is logged and not called.
    EXPECT_TRUE(state->getSelf_().IsNil());
    state->ScriptedEvent(System::TString("Poke"));
    EXPECT_TRUE(
        m_Log.Contains("ERROR> GameState: state \"Events\" is not current; \"Poke\" is not called\n"));
    EXPECT_EQ(Eval("Poked"), "nil");
    EXPECT_EQ(lua_gettop(L()), 0);
}

// Every native access to a state's Lua object runs its metamethods in a protected call: a raising one is
// logged and the state carries on with its sequence.
TEST_F(ScriptedStateTest, RaisingMetamethodsAreLoggedAndTheStateCarriesOn)
{
    // The first script raises whenever a missing field is read, and with no error value, so the
    // log has to cope with nil. The second raises when a new field is written, as happens when the
    // state stores "cself" in its object.
    const struct
    {
        const char* name;
        const char* source;
        const char* logged;
    } cases[] = {
        {"RaisingIndex", "s={} return setmetatable(s,{__index=function() error() end})",
         "ERROR> Lua: error object is a nil value\n"},
        {"RaisingNewIndex", "return setmetatable({}, {__newindex = function() error('no fields') end})",
         ": no fields\n"},
    };
    PackageFiles scripts = {{"Recorder.lua", kRecorder}};
    for (const auto& c : cases)
        scripts.push_back({std::string(c.name) + ".lua", c.source});
    ASSERT_NO_FATAL_FAILURE(MountScripts(scripts));
    AddState("Recorder", "Recorder.lua");
    for (const auto& c : cases)
    {
        GameState::ScriptedState* state = AddState(c.name, (std::string(c.name) + ".lua").c_str());
        Enter(c.name);
        // Update, event, event with a result and delegate each meet the faulty object in turn;
        // none of them may leave a value on the stack.
        m_Machine->Update(10.0f, false);
        state->ScriptedEvent(System::TString("Poke"));
        EXPECT_EQ(state->ScriptedEventString(System::TString("Poke")), "") << c.name;
        KWZDelegate::KWZDelegate0<void> delegate;
        state->bindLuaDelegateToStateFunction_(System::TString("Poke"), delegate);
        EXPECT_TRUE(delegate.IsEmpty()) << c.name;
        EXPECT_EQ(lua_gettop(L()), 0) << c.name;
        Enter("Recorder");
        int before, after, diff;
        EXPECT_TRUE(MemoryLine(c.name, before, after, diff)) << c.name;
        EXPECT_TRUE(m_Log.Contains(c.logged)) << c.name << ":\n" << m_Log.Text();
    }
}

TEST_F(ScriptedStateTest, AStateMayTakeItsFunctionsFromABaseTable)
{
    // The returned table is empty and gets its functions through __index, so the look-up has to
    // follow metatables and not read the raw table.
    ASSERT_NO_FATAL_FAILURE(MountScripts(
        {{"Derived.lua",
          "local base = {} function base:BeginState() Began = true end "
          "function base:Update() Updated = true end return setmetatable({}, {__index = base})"}}));
    AddState("Derived", "Derived.lua");
    Enter("Derived");
    m_Machine->Update(10.0f, false);
    EXPECT_EQ(Eval("Began"), "true");
    EXPECT_EQ(Eval("Updated"), "true");
}

// Scripts may change the globals too: the look-up of tolua.cast for a derived state's type is protected.
TEST_F(ScriptedStateTest, RaisingGlobalsKeepThePlainSelfType)
{
    tolua_PageState_open(L());
    // The order inside the script matters: it saves tolua.type under another name, removes tolua,
    // and only then makes unknown globals raise. BeginState can still report its type, while the
    // native look-up of tolua raises.
    ASSERT_NO_FATAL_FAILURE(MountScripts(
        {{"Strict.lua", "local s = {} function s:BeginState() Type = tolua_type(self.cself) end "
                        "tolua_type = tolua.type tolua = nil "
                        "setmetatable(_G, {__index = function(_, name) error('no global ' .. name) end}) "
                        "return s"}}));
    AddState("Strict", "Strict.lua", new StateTest::PageState());
    Enter("Strict");
    EXPECT_TRUE(m_Log.Contains(": no global tolua\n")) << m_Log.Text();
    EXPECT_EQ(Eval("Type"), "GameState::ScriptedState");
}

// Lua may keep "cself" past its state (a global, an upvalue, a delegate): once the state is gone, a call
// through it is refused as a Lua error, and a new object at the same address gets a box of its own.
TEST_F(ScriptedStateTest, ACselfKeptPastItsStateIsRefused)
{
    tolua_PageState_open(L());
    ASSERT_NO_FATAL_FAILURE(
        MountScripts({{"Keeps.lua", "local s = {} function s:BeginState() Kept = self.cself end return s"}}));
    // These states are not added to the machine, so the test calls begin, end and Destruct by
    // itself. The plain and the derived type take different ways to their "cself", so both are
    // tried.
    GameState::ScriptedState* const states[] = {
        static_cast<GameState::ScriptedState*>(GameState::ScriptedState::Inst()), new StateTest::PageState()};
    for (GameState::ScriptedState* state : states)
    {
        // The plain state may report no type name of its own; the base name stands in for it.
        const std::string type = state->GetToluaType() ? state->GetToluaType() : "GameState::ScriptedState";
        state->Name = "Keeps";
        state->SetScriptFileName(System::TString("Keeps.lua"));
        state->BeginState(System::TString());
        state->EndState(System::TString());
        EXPECT_EQ(Eval("tolua.type(Kept)"), type);
        // The address is kept as a plain value for comparison and is not read through after
        // Destruct.
        void* const address = state;
        state->Destruct(true);

        EXPECT_FALSE(Host().RunString("Kept:SetNeedsPauseForCheatCode(true)", 0, 0)) << type;
        EXPECT_TRUE(m_Log.Contains("invalid 'self' in function 'SetNeedsPauseForCheatCode'")) << m_Log.Text();
        // tolua++ looks up its boxes by address, so an entry left over from the dead state would
        // turn up again here.
        tolua_pushusertype(L(), address, "GameState::ScriptedState");
        EXPECT_EQ(tolua_tousertype(L(), -1, nullptr), address) << type;
        lua_settop(L(), 0);
    }
}

TEST_F(ScriptedStateTest, AScriptTakingOwnershipOfCselfLeavesTheStateToTheMachine)
{
    // takeownership tells tolua++ to delete the object when its box is collected, which would
    // destroy a state that C++ still holds.
    ASSERT_NO_FATAL_FAILURE(
        MountScripts({{"Owns.lua", "return {BeginState = function(s) tolua.takeownership(s.cself) end}"}}));
    auto* state = static_cast<GameState::ScriptedState*>(GameState::ScriptedState::Inst());
    state->Name = "Owns";
    state->SetScriptFileName(System::TString("Owns.lua"));
    // The second round begins the same state again after its first box was given away and
    // collected.
    for (int round = 0; round < 2; ++round)
    {
        state->BeginState(System::TString());
        // Collecting the box must not delete the state: the machine still owns it.
        state->EndState(System::TString());
        Host().CollectGarbage();
        EXPECT_EQ(state->Name, "Owns") << round;
    }
    state->Destruct(true);
    // A last collection after Destruct shows that no box is left to delete the state a second
    // time.
    Host().CollectGarbage();
}

TEST_F(ScriptedStateTest, WithoutTheGameStateModuleCselfIsNil)
{
    // The new scripting manager starts with a fresh Lua state in which the bindings opened by
    // SetUp are missing.
    Scripting::ScriptingManager::DestroyInst();
    Scripting::ScriptingManager::CreateInst();
    ASSERT_NO_FATAL_FAILURE(MountScripts({{"Recorder.lua", kRecorder}}));
    AddState("A", "Recorder.lua");
    Enter("A");
    EXPECT_TRUE(
        m_Log.Contains("ERROR> GameState: the Lua module \"GameState\" is not open; \"cself\" of state "
                       "\"A\" is nil\n"));
    // The visit goes on without "cself": BeginState still gets its one argument.
    EXPECT_EQ(Eval("Began.n"), "1");
    EXPECT_EQ(Eval("Began.self.cself"), "nil");
}

TEST_F(ScriptedStateTest, StatesReadScriptsAndModulesFromThePackage)
{
    // The script lies in a subfolder, "SCRIPTS/GameStates/Menu/Main.lua", while require turns
    // "ui.helpers" into "SCRIPTS/ui/helpers.lua". That file comes from a second package, mounted
    // later, so both must stay readable side by side.
    ASSERT_NO_FATAL_FAILURE(MountScripts({
        {"Menu/Main.lua", "local helpers = require('ui.helpers') local s = {} "
                          "function s:BeginState() Greeting = helpers.Greet() end return s"},
    }));
    ASSERT_NO_FATAL_FAILURE(
        MountPackage({{"SCRIPTS/ui/helpers.lua", "return { Greet = function() return 'hi' end }"}}));
    AddState("Main", "Menu/Main.lua");
    Enter("Main");
    EXPECT_EQ(Eval("Greeting"), "hi");
    // The script has no EndState, which would be logged as an error on leaving, so this check
    // comes while the state is still current.
    EXPECT_EQ(m_Log.Text().find("ERROR>"), std::string::npos) << m_Log.Text();
}

} // namespace
