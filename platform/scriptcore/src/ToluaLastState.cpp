#include "Scripting/ToluaLastState.h"

namespace
{
// Lua runs on the game loop's thread only.
lua_State* g_LastLuaState = nullptr;
} // namespace

lua_State* tolua_getLastLuaState()
{
    return g_LastLuaState;
}

void tolua_setLastLuaState(lua_State* state)
{
    g_LastLuaState = state;
}
