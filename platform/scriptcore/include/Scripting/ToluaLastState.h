// The Lua state of the last call into a generated binding, kept beside the tolua++ run-time.
// Every wrapper that vorn_tolua_package generates records its state right before it calls native code,
// so native code reached from Lua can tell on which state (main state or coroutine) its caller runs.
#pragma once

struct lua_State;

// The state of the most recent binding call; null before the first one and after that state closed.
lua_State* tolua_getLastLuaState();

// Called by the generated wrappers; the scripting host clears it when it closes the state.
void tolua_setLastLuaState(lua_State* state);
