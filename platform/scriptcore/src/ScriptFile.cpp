#include "ScriptFile.h"

#include "System/FileAccessor.h"
#include "System/IDataStream.h"

#include <lua.hpp>

#include <memory>
#include <string>

namespace Scripting
{

namespace
{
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
} // namespace

int LoadScriptFile(lua_State* state, const char* path)
{
    std::string contents;
    if (!ReadGameFile(path, contents))
    {
        lua_pushfstring(state, "cannot read script '%s'", path);
        return LUA_ERRFILE;
    }
    // Lua 5.1 runs precompiled chunks without verifying them: game data must be source text.
    if (!contents.empty() && contents[0] == LUA_SIGNATURE[0])
    {
        lua_pushfstring(state, "script '%s' is precompiled; only source text is run", path);
        return LUA_ERRSYNTAX;
    }
    const std::string chunkName = std::string("@") + path;
    return luaL_loadbuffer(state, contents.data(), contents.size(), chunkName.c_str());
}

} // namespace Scripting
