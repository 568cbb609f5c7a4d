/*
 * Runs script text on the host's state, leaving its stack as it was, and builds the error texts
 * that tests expect from it.
 */
#include "support/LuaCalls.h"

#include "Scripting/ScriptingManager.h"

#include <lua.hpp>

namespace ScriptingTest
{

std::string RunLuaChunk(const std::string& chunk)
{
    lua_State* state = Scripting::ScriptingManager::Inst()->GetLuaState();
    const int top = lua_gettop(state);
    std::string result;
    if (luaL_loadstring(state, chunk.c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0)
    {
        result = lua_tostring(state, -1);
        // A message such as [string "f()"]:1: boom is cut after the line number, leaving "boom";
        // one without that prefix stays whole.
        const std::string::size_type position = result.find("\"]:");
        if (result.rfind("[string \"", 0) == 0 && position != std::string::npos)
            result.erase(0, result.find(": ", position) + 2);
    }
    else if (!lua_isnil(state, -1))
    {
        lua_getglobal(state, "tostring");
        // lua_call wants the function below its argument.
        lua_insert(state, -2);
        lua_call(state, 1, 1);
        result = lua_tostring(state, -1);
    }
    // The text is already copied into the result, so dropping the Lua string cannot leave it
    // dangling.
    lua_settop(state, top);
    return result;
}

std::string LuaArgumentError(const std::string& function, int argument, const std::string& given,
                             const std::string& expected)
{
    return "error in function '" + function + "'.\n     argument #" + std::to_string(argument) + " is '" +
           given + "'; '" + expected + "' expected.\n";
}

std::string LuaSelfError(const std::string& operation)
{
    return "invalid 'self' in function '" + operation + "'";
}

} // namespace ScriptingTest
