// A native class bound for the tests only: it notes the state tolua_getLastLuaState reports when Lua
// calls it.
#pragma once

#include "Scripting/ToluaLastState.h"

struct lua_State;

int tolua_Probe_open(lua_State* state);

namespace ScriptingTest
{

class Probe
{
public:
    static void Touch() { s_SeenState = tolua_getLastLuaState(); }
    static inline lua_State* s_SeenState = nullptr;
};

} // namespace ScriptingTest
