/*
 * Keeps a Lua function in a ScriptObject together with the state it is called on, so a delegate
 * can call it long after binding.
 */
#include "KWZDelegate/LuaDelegateBase.h"

#include "Scripting/ScriptingManager.h"

#include <lua.hpp>

namespace KWZDelegate
{
namespace detail
{

void LuaDelegateBase::bindLua_(lua_State* state, int index, lua_State* callState)
{
    unbindLua_();
    if (index == 0 || lua_isnoneornil(state, index))
        return;
    m_CallState = callState ? callState : state;
    lua_pushvalue(state, index);
    // Anchored on the call state, which outlives the state the function was found on.
    if (m_CallState != state)
        lua_xmove(state, m_CallState, 1);
    m_Function = Scripting::ScriptObject(m_CallState, -1);
    lua_pop(m_CallState, 1);
}

void LuaDelegateBase::callLuaFunc_(int argCount) const
{
    m_Function.Push(m_CallState);
    // Moves the function below its arguments, as Lua's call order needs: with two arguments, a b f
    // becomes f a b.
    lua_insert(m_CallState, -(argCount + 1));
    // Adds the nil that stands in for the result, so callers can pop one value either way.
    if (!Scripting::ScriptingManager::ProtectedCall(m_CallState, argCount, 1))
        lua_pushnil(m_CallState);
}

void LuaDelegateBase::unbindLua_()
{
    m_Function = Scripting::ScriptObject();
    m_CallState = nullptr;
}

} // namespace detail
} // namespace KWZDelegate
