// The scripting host: the one Lua 5.1 state of the program and the calls native code makes into it.
//
// The manager owns the state (its first data member, which the binding set-up reads) and closes it when
// it is destroyed. Scripts and modules are read through System::FileAccessor, so they come from the
// mounted game data (folders or packages); `require` finds modules there as "SCRIPTS/<name>.lua". Only source
// text is compiled: the host's loadstring, load, loadfile and dofile refuse precompiled chunks (loadfile and
// dofile read the game data too), and Lua's own module searchers and package.loadlib are gone. Every call
// that runs Lua is protected: a Lua error is logged as "ERROR> Lua: ..." and reported as false, never raised
// into native code. Single-threaded: the game loop's thread only.
#pragma once

#include "System/Singleton.h"

#include <cstdint>

struct lua_State;

namespace Scripting
{

class ScriptingManager : public System::Singleton<ScriptingManager>
{
public:
    // Creates the singleton on the first call and returns it.
    static ScriptingManager* CreateInst() { return &CreateInstance(); }
    // The singleton, or null before CreateInst and after DestroyInst.
    static ScriptingManager* Inst() { return Instance(); }
    // Closes the Lua state; script objects and delegates must be released before.
    static void DestroyInst() { DestroyInstance(); }

    lua_State* GetLuaState() const { return m_LuaState; }
    // Differs for every host made, so a handle can tell its closed state from a new one at the same address.
    std::uint32_t GetGeneration() const { return m_Generation; }

    // Runs the script file at path (read through the file accessor). On success its first resultCount
    // results (all of them for -1) are left on the stack; on failure nothing is left and false is returned.
    bool RunScript(const char* path, int resultCount);
    // Runs Lua source text with the argCount values on top of the stack as its arguments (...), which it
    // consumes; results as RunScript.
    bool RunString(const char* text, int argCount, int resultCount);
    // Calls the function that lies below the argCount arguments on top of the stack; both are consumed.
    // Results and failure as RunScript.
    bool ProtectedCall(int argCount, int resultCount);
    // The same on another state of this host, such as a coroutine.
    static bool ProtectedCall(lua_State* state, int argCount, int resultCount);
    // Pushes field key of the value at index, as Lua reads it (metamethods included), in a protected call:
    // a table of a script may raise from its __index. On failure nothing is pushed and false is returned.
    bool GetField(int index, const char* key);
    // Sets field key of the value at index to the value on top of the stack, which is popped either way, as
    // Lua writes it (__newindex included), in a protected call; false on failure.
    bool SetField(int index, const char* key);

    // Pushes the table the host keeps for object, made empty on the first push after a release.
    void PushRegistryTable(const void* object);
    // Drops object's table; what only it referenced becomes garbage.
    void ReleaseRegistryTable(const void* object);

    // A full garbage-collection cycle; an error raised by a __gc metamethod is logged ("ERROR> Lua: ...").
    void CollectGarbage();
    // The memory the Lua state uses, in bytes.
    std::uint32_t GetMemoryUsed() const;

private:
    friend class System::Singleton<ScriptingManager>;
    ScriptingManager();
    ~ScriptingManager();

    lua_State* m_LuaState;
    std::uint32_t m_Generation;
};

} // namespace Scripting
