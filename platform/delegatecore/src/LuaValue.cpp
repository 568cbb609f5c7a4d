/*
 * Moves single values between C++ and a Lua stack: each push adds one value, each pop takes the
 * top one off.
 */
#include "KWZDelegate/LuaValue.h"

#include <lua.hpp>

namespace KWZDelegate
{
namespace detail
{

void PushLuaNumber(lua_State* state, double value)
{
    lua_pushnumber(state, value);
}

void PushLuaBoolean(lua_State* state, bool value)
{
    lua_pushboolean(state, value);
}

void PushLuaString(lua_State* state, const char* value)
{
    lua_pushstring(state, value);
}

double PopLuaNumber(lua_State* state)
{
    const double value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
}

bool PopLuaBoolean(lua_State* state)
{
    const bool value = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return value;
}

System::TString PopLuaString(lua_State* state)
{
    const char* text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
    // Lua owns the characters and may free them once the value leaves the stack, so they are
    // copied before the pop.
    System::TString value(text);
    lua_pop(state, 1);
    return value;
}

void PopLuaValue(lua_State* state)
{
    lua_pop(state, 1);
}

} // namespace detail
} // namespace KWZDelegate
