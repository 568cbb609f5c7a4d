/*
 * Owns the Lua state and funnels native calls into it through lua_pcall. RunScript and RunString
 * load a chunk, put it below its arguments and go through ProtectedCall; GetField and SetField do
 * the same with small C functions, so an error from a metamethod is caught as well. Failures end
 * in LogAndPopError, which takes the one error value off the stack. The tables kept for objects
 * hang in a registry table that the constructor creates and PushRegistryTable needs.
 */
#include "Scripting/ScriptingManager.h"

#include "ScriptFile.h"

#include "Scripting/ToluaLastState.h"
#include "System/Log.h"

#include <lua.hpp>

#include <cstring>

namespace Scripting
{

namespace
{
// Counted up before use, so the first host gets 1 and 0 stays free to mean no host.
std::uint32_t g_LastGeneration = 0;

// Registry key (its address) of the table from object address to that object's registry table.
const char s_ObjectTablesKey = 0;

void PushObjectTables(lua_State* state)
{
    lua_pushlightuserdata(state, const_cast<char*>(&s_ObjectTablesKey));
    lua_rawget(state, LUA_REGISTRYINDEX);
}

// The protected bodies of GetField (value, key) and SetField (value, key, new value).
int GetFieldOf(lua_State* state)
{
    lua_gettable(state, 1);
    return 1;
}

int SetFieldOf(lua_State* state)
{
    lua_settable(state, 1);
    return 0;
}

// An index that stays valid while values are pushed.
int AbsoluteIndex(lua_State* state, int index)
{
    // With three values on the stack, -1 becomes 3 + -1 + 1 = 3; positive and pseudo-indices do
    // not depend on the top and pass unchanged.
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(state) + index + 1;
}

// Pops the error value of a failed load or call and logs it.
void LogAndPopError(lua_State* state)
{
    const char* message = lua_tostring(state, -1);
    if (message)
        Tprintf("ERROR> Lua: %s\n", message);
    else
        Tprintf("ERROR> Lua: error object is a %s value\n", luaL_typename(state, -1));
    lua_pop(state, 1);
}
} // namespace

ScriptingManager::ScriptingManager() : m_LuaState(luaL_newstate()), m_Generation(++g_LastGeneration)
{
    // The libraries come first, since opening them sets the loaders and searchers that the next
    // two calls replace.
    luaL_openlibs(m_LuaState);
    InstallSourceOnlyLoaders(m_LuaState);
    InstallModuleLoader(m_LuaState);

    lua_pushlightuserdata(m_LuaState, const_cast<char*>(&s_ObjectTablesKey));
    lua_newtable(m_LuaState);
    lua_rawset(m_LuaState, LUA_REGISTRYINDEX);
}

ScriptingManager::~ScriptingManager()
{
    // Whatever state the last binding call ran on, it was this one or one of its coroutines.
    tolua_setLastLuaState(nullptr);
    lua_close(m_LuaState);
}

bool ScriptingManager::RunScript(const char* path, int resultCount)
{
    if (LoadScriptFile(m_LuaState, path) != 0)
    {
        LogAndPopError(m_LuaState);
        return false;
    }
    return ProtectedCall(0, resultCount);
}

bool ScriptingManager::RunString(const char* text, int argCount, int resultCount)
{
    if (LoadSourceBuffer(m_LuaState, text, std::strlen(text), text) != 0)
    {
        LogAndPopError(m_LuaState);
        // The chunk never took the arguments, so they are dropped here to keep the promise that
        // they are consumed.
        lua_pop(m_LuaState, argCount);
        return false;
    }
    // The chunk was loaded on top of its arguments but lua_pcall wants it below: with two
    // arguments it moves to -3.
    lua_insert(m_LuaState, -(argCount + 1));
    return ProtectedCall(argCount, resultCount);
}

bool ScriptingManager::ProtectedCall(int argCount, int resultCount)
{
    return ProtectedCall(m_LuaState, argCount, resultCount);
}

bool ScriptingManager::ProtectedCall(lua_State* state, int argCount, int resultCount)
{
    if (lua_pcall(state, argCount, resultCount, 0) != 0)
    {
        LogAndPopError(state);
        return false;
    }
    return true;
}

bool ScriptingManager::GetField(int index, const char* key)
{
    const int value = AbsoluteIndex(m_LuaState, index);
    lua_pushcfunction(m_LuaState, GetFieldOf);
    lua_pushvalue(m_LuaState, value);
    lua_pushstring(m_LuaState, key);
    return ProtectedCall(2, 1);
}

bool ScriptingManager::SetField(int index, const char* key)
{
    const int value = AbsoluteIndex(m_LuaState, index);
    const int newValue = lua_gettop(m_LuaState);
    lua_pushcfunction(m_LuaState, SetFieldOf);
    lua_pushvalue(m_LuaState, value);
    lua_pushstring(m_LuaState, key);
    lua_pushvalue(m_LuaState, newValue);
    // The new value was copied above the function, the table and the key; removing the original
    // shifts these four down by one, so the call consumes all that is left of it.
    lua_remove(m_LuaState, newValue);
    return ProtectedCall(3, 0);
}

void ScriptingManager::PushRegistryTable(const void* object)
{
    PushObjectTables(m_LuaState);
    lua_pushlightuserdata(m_LuaState, const_cast<void*>(object));
    lua_rawget(m_LuaState, -2);
    if (lua_isnil(m_LuaState, -1))
    {
        lua_pop(m_LuaState, 1);
        lua_newtable(m_LuaState);
        lua_pushlightuserdata(m_LuaState, const_cast<void*>(object));
        lua_pushvalue(m_LuaState, -2);
        // From the top lie the copy, the key, the new table and then the table of tables, at -4.
        lua_rawset(m_LuaState, -4);
    }
    lua_remove(m_LuaState, -2);
}

void ScriptingManager::ReleaseRegistryTable(const void* object)
{
    PushObjectTables(m_LuaState);
    lua_pushlightuserdata(m_LuaState, const_cast<void*>(object));
    lua_pushnil(m_LuaState);
    lua_rawset(m_LuaState, -3);
    lua_pop(m_LuaState, 1);
}

void ScriptingManager::CollectGarbage()
{
    // A script's __gc may raise; outside a protected call that would reach the panic handler.
    const lua_CFunction collect = [](lua_State* state) -> int
    {
        lua_gc(state, LUA_GCCOLLECT, 0);
        return 0;
    };
    if (lua_cpcall(m_LuaState, collect, nullptr) != 0)
        LogAndPopError(m_LuaState);
}

std::uint32_t ScriptingManager::GetMemoryUsed() const
{
    // Lua gives whole kilobytes and the remaining bytes apart: 3 and 100 make 3 * 1024 + 100 =
    // 3172.
    const auto kilobytes = static_cast<std::uint32_t>(lua_gc(m_LuaState, LUA_GCCOUNT, 0));
    return kilobytes * 1024u + static_cast<std::uint32_t>(lua_gc(m_LuaState, LUA_GCCOUNTB, 0));
}

} // namespace Scripting
