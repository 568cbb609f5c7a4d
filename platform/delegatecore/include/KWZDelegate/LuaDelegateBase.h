// The Lua half of every delegate: a Lua function held for later calls through the scripting host.
#pragma once

#include "KWZDelegate/LuaValue.h"
#include "Scripting/ScriptObject.h"

struct lua_State;

namespace KWZDelegate
{
namespace detail
{

class LuaDelegateBase
{
public:
    // Binds the value at stack index index of state (a Lua function, as a rule); nil or index 0 unbinds.
    // Calls later run on callState, which shares state's registry and must outlive this binding when state
    // may not (the host's main state for a function found on a coroutine); null means state itself.
    // The stack is left as it was.
    void bindLua_(lua_State* state, int index, lua_State* callState);
    bool isBoundToLua_() const { return !m_Function.IsNil(); }

protected:
    // Calls the bound function with the argCount values on top of the call state as its arguments, in
    // protected mode; leaves exactly one value there, its first result or nil when the call failed.
    void callLuaFunc_(int argCount) const;
    // Converts the value on top of the call state to R and pops it.
    template <class R> R convertAndPopResult_() const { return LuaValue<R>::Pop(m_CallState); }
    lua_State* getCallState_() const { return m_CallState; }
    void unbindLua_();

private:
    Scripting::ScriptObject m_Function;
    lua_State* m_CallState = nullptr;
};

} // namespace detail
} // namespace KWZDelegate
