#include "PlanetLua.h"

#include "Scripting/ScriptingManager.h"
#include "Scripting/ToluaLastState.h"

#include <lua.hpp>

namespace Vorn
{
namespace PlanetLua
{

namespace
{

// The types a planet is pushed under; each class of tolua++ may keep its own table of boxed objects,
// shared along its bases.
const char* const BoxedTypes[] = {"Vorn::Planet", "Entities::Actor", "Entities::SceneEntity"};

// With the table of boxed objects on top of the stack: the entry of the object, if any, is emptied and
// removed. Leaves the stack as it was.
void ForgetIn(lua_State* state, void* object)
{
    lua_pushlightuserdata(state, object);
    lua_rawget(state, -2);
    if (void** box = static_cast<void**>(lua_touserdata(state, -1)))
    {
        *box = nullptr;
        lua_pushlightuserdata(state, object);
        lua_pushnil(state);
        lua_rawset(state, -4);
    }
    lua_pop(state, 1);
}

} // namespace

lua_State* FunctionState(int functionIndex)
{
    lua_State* state = tolua_getLastLuaState();
    if (!state || functionIndex <= 0 || functionIndex > lua_gettop(state) ||
        !lua_isfunction(state, functionIndex))
        return nullptr;
    return state;
}

lua_State* HostState()
{
    const Scripting::ScriptingManager* host = Scripting::ScriptingManager::Inst();
    return host ? host->GetLuaState() : nullptr;
}

void ForgetScriptObject(void* object)
{
    lua_State* state = HostState();
    if (!state)
        return;
    for (const char* type : BoxedTypes)
    {
        luaL_getmetatable(state, type);
        if (lua_istable(state, -1))
        {
            lua_pushstring(state, "tolua_ubox");
            lua_rawget(state, -2);
            if (lua_istable(state, -1))
                ForgetIn(state, object);
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
    }
    lua_pushstring(state, "tolua_ubox");
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_istable(state, -1))
        ForgetIn(state, object);
    lua_pop(state, 1);
}

} // namespace PlanetLua
} // namespace Vorn
