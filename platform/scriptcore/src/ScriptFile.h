// Lua chunks read from the mounted game data.
#pragma once

struct lua_State;

namespace Scripting
{

// Like luaL_loadfile, but through System::FileAccessor: pushes the compiled chunk and returns 0, or pushes
// an error message and returns LUA_ERRFILE when the file cannot be read, LUA_ERRSYNTAX or LUA_ERRMEM when
// it does not compile. The chunk is named "@path", so Lua's messages name the file. Only source text is
// loaded: a precompiled chunk is refused as LUA_ERRSYNTAX.
int LoadScriptFile(lua_State* state, const char* path);

// Adds the `require` loader that finds module "a.b" as "SCRIPTS/a/b.lua" in the game data. It runs right
// after package.preload, before Lua's own searchers.
void InstallModuleLoader(lua_State* state);

} // namespace Scripting
