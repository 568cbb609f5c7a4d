// A game state whose behaviour lives in a Lua script.
//
// Each BeginState runs "SCRIPTS/GameStates/" + the script file name afresh in the scripting host's Lua
// state; the table the script returns is the state's Lua object for that visit. Its field "cself" is the
// state as a tolua++ user datum (of GetToluaType's type when a derived state names one), and the state's
// calls reach the object's functions "BeginState" (self, previous name, then whatever
// lgame.GetChangeStateParameters() returns), "EndState" (self, next name) and "Update" (self, step) as
// methods. A script that fails or returns no table gives an empty object; a missing function or a Lua
// error is logged and the state carries on. Lua functions of a state may be called only while it is
// current. EndState logs the Lua memory that the visit left behind.
//
// The application opens the Lua module "GameState" (tolua_ScriptedState_open) on the host's state
// before the first state begins.
#pragma once

#include "GameState/ISMState.h"
#include "Scripting/ScriptObject.h"
#include "System/TString.h"

#include <cstdint>

struct lua_State;

namespace KWZDelegate
{
namespace detail
{
class LuaDelegateBase;
}
} // namespace KWZDelegate

namespace Scripting
{
class ScriptingManager;
}

namespace GameState
{

class ScriptedState : public ISMState
{
    CF_DECLARE_CLASS(ScriptedState, ISMState, 0x09A3871B)

public:
    ~ScriptedState() override;

    // The script's path below "SCRIPTS/GameStates/".
    void SetScriptFileName(const System::TString& fileName);

    void BeginState(const System::TString& previousName) override;
    void EndState(const System::TString& nextName) override;
    // Calls the Lua object's "Update" with the step when it had one at BeginState; the flag is not passed.
    void Update(float step, bool flag) override;
    // The tolua++ type name "cself" carries; null keeps "GameState::ScriptedState". Derived states
    // return their own bound type.
    virtual const char* GetToluaType() const;

    // Calls the Lua object's function of that name as a method, without arguments or results.
    void ScriptedEvent(const System::TString& functionName);
    // The same with one result, as text; the empty text when the call fails or the result is neither a
    // string nor a number.
    System::TString ScriptedEventString(const System::TString& functionName);
    // The state's Lua object; nil when the state is not current.
    Scripting::ScriptObject getSelf_();
    // Binds the delegate to the Lua object's function of that name (unbound when there is none).
    void bindLuaDelegateToStateFunction_(const System::TString& functionName,
                                         KWZDelegate::detail::LuaDelegateBase& delegate);

protected:
    // Calls the Lua object's function with the argCount values the caller pushed (after the object itself
    // when passObject), leaving resultCount results on success; consumes the arguments either way.
    bool callStateFunction_(const char* functionName, int argCount, int resultCount, bool passObject);

private:
    bool pushLuaObject_(Scripting::ScriptingManager& host);
    void pushScriptResult_(Scripting::ScriptingManager& host);
    void pushSelfUserData_(Scripting::ScriptingManager& host);

    System::TString m_ScriptFileName;
    // The Lua memory in use at the start of BeginState, in bytes.
    std::uint32_t m_MemoryBefore = 0;
    // Whether the Lua object had a function "Update" at BeginState.
    bool m_HasUpdate = false;
};

} // namespace GameState

// The Lua module "GameState" with the class "ScriptedState" (generated from ScriptedState.pkg); both
// return 1.
int tolua_ScriptedState_open(lua_State* state);
int luaopen_ScriptedState(lua_State* state);
