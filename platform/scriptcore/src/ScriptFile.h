// Lua chunks read from the mounted game data, and the loaders scripts call, which take source text only.
#pragma once

#include <lua.hpp>

#include <cstddef>

namespace Scripting
{

// What the loaders below return for a precompiled chunk, past Lua's own codes (it pushes the message, as
// any failed load does).
constexpr int PrecompiledStatus = LUA_ERRFILE + 1;

// luaL_loadbuffer for source text only: Lua 5.1 runs precompiled chunks without verifying them, so a chunk
// that starts with the signature "\27Lua" is refused with PrecompiledStatus and a message.
int LoadSourceBuffer(lua_State* state, const char* text, std::size_t size, const char* chunkName);

// Like luaL_loadfile, but through System::FileAccessor: pushes the compiled chunk and returns 0, or pushes
// an error message and returns LUA_ERRFILE when the file cannot be read, LUA_ERRSYNTAX or LUA_ERRMEM when
// it does not compile, PrecompiledStatus for a precompiled chunk. The chunk is named "@path", so Lua's
// messages name the file.
int LoadScriptFile(lua_State* state, const char* path);

// Replaces the base library's loadstring, load, loadfile and dofile with forms that take source text only
// (each refusal logged as an ERROR line); loadfile and dofile read the game data through the file accessor.
void InstallSourceOnlyLoaders(lua_State* state);

// Adds the `require` loader that finds module "a.b" as "SCRIPTS/a/b.lua" in the game data. It runs right
// after package.preload; Lua's own searchers, which read the disk and native libraries directly, are
// removed, as is package.loadlib.
void InstallModuleLoader(lua_State* state);

} // namespace Scripting
