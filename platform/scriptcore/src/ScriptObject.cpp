/*
 * Keeps Lua values alive for native code by giving each handle its own registry reference.
 * Construction and copying push the value and let anchor_ pop it into the registry; moving and
 * swapping hand the reference over without touching Lua. The destructor ends in release_, which
 * consults the current host before it gives the reference back.
 */
#include "Scripting/ScriptObject.h"

#include "Scripting/ScriptingManager.h"

#include <lua.hpp>

#include <utility>

namespace Scripting
{

ScriptObject::ScriptObject(lua_State* state, int index)
{
    lua_pushvalue(state, index);
    anchor_(state);
}

ScriptObject::ScriptObject(const ScriptObject& other)
{
    if (!other.m_State)
        return;
    other.Push(other.m_State);
    anchor_(other.m_State);
}

ScriptObject::ScriptObject(ScriptObject&& other) noexcept
    : m_State(std::exchange(other.m_State, nullptr)), m_Ref(std::exchange(other.m_Ref, -1)),
      m_HostGeneration(std::exchange(other.m_HostGeneration, 0))
{
}

// The parameter is already a copy or a moved value; after the swap it carries the old reference
// and releases it when it dies, so self-assignment works too.
ScriptObject& ScriptObject::operator=(ScriptObject other) noexcept
{
    std::swap(m_State, other.m_State);
    std::swap(m_Ref, other.m_Ref);
    std::swap(m_HostGeneration, other.m_HostGeneration);
    return *this;
}

ScriptObject::~ScriptObject()
{
    release_();
}

bool ScriptObject::IsNil() const
{
    return !m_State || m_Ref == LUA_REFNIL;
}

void ScriptObject::Push(lua_State* state) const
{
    if (IsNil())
        lua_pushnil(state);
    else
        lua_rawgeti(state, LUA_REGISTRYINDEX, m_Ref);
}

// Pops the value on top of state into the registry.
void ScriptObject::anchor_(lua_State* state)
{
    m_State = state;
    // For nil, luaL_ref pops the value and returns LUA_REFNIL without taking a slot, which is why
    // IsNil checks both members.
    m_Ref = luaL_ref(state, LUA_REGISTRYINDEX);
    const ScriptingManager* host = ScriptingManager::Inst();
    m_HostGeneration = host && host->GetLuaState() == state ? host->GetGeneration() : 0;
}

void ScriptObject::release_()
{
    // A closed state took its registry with it; a new host may sit at the same address.
    const ScriptingManager* host = ScriptingManager::Inst();
    if (m_State && host && host->GetGeneration() == m_HostGeneration)
        luaL_unref(m_State, LUA_REGISTRYINDEX, m_Ref);
    m_State = nullptr;
    m_Ref = -1;
    m_HostGeneration = 0;
}

} // namespace Scripting
