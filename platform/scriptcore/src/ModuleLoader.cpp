#include "ScriptFile.h"

#include <string>

namespace Scripting
{

namespace
{
std::string ModulePath(const char* name)
{
    std::string path = "SCRIPTS/";
    for (const char* c = name; *c; ++c)
        path += *c == '.' ? '/' : *c;
    return path + ".lua";
}

// A package.loaders searcher: returns the module's chunk, or a line for require's "not found" message.
int LoadModuleFromGameData(lua_State* state)
{
    const char* name = luaL_checkstring(state, 1);
    {
        // Raising a Lua error jumps over destructors: the path is gone before it is raised.
        const std::string path = ModulePath(name);
        const int status = LoadScriptFile(state, path.c_str());
        if (status == 0)
            return 1;
        if (status == LUA_ERRFILE)
        {
            lua_pop(state, 1);
            lua_pushfstring(state, "\n\tno file '%s' in the game data", path.c_str());
            return 1;
        }
        lua_pushfstring(state, "error loading module '%s' from file '%s':\n\t%s", name, path.c_str(),
                        lua_tostring(state, -1));
    }
    return lua_error(state);
}
} // namespace

void InstallModuleLoader(lua_State* state)
{
    lua_getglobal(state, "package");
    lua_pushnil(state);
    lua_setfield(state, -2, "loadlib");
    lua_getfield(state, -1, "loaders");
    // package.preload's searcher stays first; Lua's own searchers read files and native libraries past the
    // file accessor (and take precompiled chunks), so ours replaces them.
    for (int i = static_cast<int>(lua_objlen(state, -1)); i >= 2; --i)
    {
        lua_pushnil(state);
        lua_rawseti(state, -2, i);
    }
    lua_pushcfunction(state, LoadModuleFromGameData);
    lua_rawseti(state, -2, 2);
    lua_pop(state, 2);
}

} // namespace Scripting
