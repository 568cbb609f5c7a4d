/*
 * Compiles Lua source read from the mounted game data or handed over as text, and gives scripts
 * replacements for the base library's loading functions. LoadSourceBuffer is the one gate to the
 * compiler: LoadScriptFile and the string and reader loaders all end in it, so a precompiled chunk
 * is refused whichever way it arrives. A load leaves one value on the stack, the chunk or a
 * message, and AnswerLoad and DoFileSourceOnly build their answers on that.
 */
#include "ScriptFile.h"

#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <memory>
#include <string>

namespace Scripting
{

namespace
{
// A short read counts as a failure, so a truncated script is not compiled.
bool ReadGameFile(const char* path, std::string& contents)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    if (!files)
        return false;
    std::unique_ptr<System::IDataStream> stream(files->Open(path, System::FileAccessor::Read));
    if (!stream)
        return false;
    contents.resize(static_cast<std::size_t>(stream->GetSize()));
    return stream->Read(contents.data(), contents.size()) == contents.size();
}

// Lua's own answer to a failed load: nil and the message. A refused precompiled chunk is logged too, since
// the script that asked may ignore the nil.
int AnswerLoad(lua_State* state, int status)
{
    if (status == 0)
        return 1;
    if (status == PrecompiledStatus)
        Tprintf("ERROR> Lua: %s\n", lua_tostring(state, -1));
    // The message is on top; nil goes beneath it, so the script receives nil first and the message
    // second.
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int LoadStringSourceOnly(lua_State* state)
{
    std::size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const char* chunkName = luaL_optstring(state, 2, text);
    return AnswerLoad(state, LoadSourceBuffer(state, text, size, chunkName));
}

// load(reader [, chunkname]): the pieces are joined first, so the whole chunk is checked before compiling.
int LoadReaderSourceOnly(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    // Two fixed slots put the joined text at index 3, and a chunk name given by the script stays
    // in slot 2, which keeps chunkName valid.
    lua_settop(state, 2);
    lua_pushliteral(state, "");
    for (;;)
    {
        lua_pushvalue(state, 1);
        lua_call(state, 0, 1);
        if (lua_isnil(state, -1) || (lua_isstring(state, -1) && lua_objlen(state, -1) == 0))
        {
            lua_pop(state, 1);
            break;
        }
        if (!lua_isstring(state, -1))
            return luaL_error(state, "reader function must return a string");
        lua_concat(state, 2);
    }
    std::size_t size = 0;
    const char* text = lua_tolstring(state, 3, &size);
    return AnswerLoad(state, LoadSourceBuffer(state, text, size, chunkName));
}

int LoadFileSourceOnly(lua_State* state)
{
    const char* path = luaL_checkstring(state, 1);
    return AnswerLoad(state, LoadScriptFile(state, path));
}

int DoFileSourceOnly(lua_State* state)
{
    const char* path = luaL_checkstring(state, 1);
    // With just the path left in slot 1, what lies above it after the call are the results: three
    // results make the top 4, and 4 - 1 = 3 is returned.
    lua_settop(state, 1);
    if (LoadScriptFile(state, path) != 0)
        return lua_error(state);
    lua_call(state, 0, LUA_MULTRET);
    return lua_gettop(state) - 1;
}
} // namespace

int LoadSourceBuffer(lua_State* state, const char* text, std::size_t size, const char* chunkName)
{
    // Lua 5.1 runs precompiled chunks without verifying them: text from data must be source text.
    if (size > 0 && text[0] == LUA_SIGNATURE[0])
    {
        // Lua marks file names with '@' and chosen names with '='; the mark is dropped, so
        // "@SCRIPTS/a.lua" shows as SCRIPTS/a.lua. Without a mark the name may be the chunk's own
        // binary text, so a fixed word stands in.
        const char* shownName = chunkName[0] == '@' || chunkName[0] == '=' ? chunkName + 1 : "(string)";
        lua_pushfstring(state, "script '%s' is precompiled; only source text is run", shownName);
        return PrecompiledStatus;
    }
    return luaL_loadbuffer(state, text, size, chunkName);
}

int LoadScriptFile(lua_State* state, const char* path)
{
    std::string contents;
    if (!ReadGameFile(path, contents))
    {
        lua_pushfstring(state, "cannot read script '%s'", path);
        return LUA_ERRFILE;
    }
    const std::string chunkName = std::string("@") + path;
    return LoadSourceBuffer(state, contents.data(), contents.size(), chunkName.c_str());
}

void InstallSourceOnlyLoaders(lua_State* state)
{
    const luaL_Reg loaders[] = {
        {"loadstring", LoadStringSourceOnly},
        {"load", LoadReaderSourceOnly},
        {"loadfile", LoadFileSourceOnly},
        {"dofile", DoFileSourceOnly},
    };
    for (const luaL_Reg& loader : loaders)
    {
        lua_pushcfunction(state, loader.func);
        lua_setglobal(state, loader.name);
    }
}

} // namespace Scripting
