// A native handle on one Lua value (a table, a function, ...), kept alive while the handle lives.
// The value is anchored in the Lua registry; copies anchor it again. A handle made on the scripting
// host's state gives its anchor back when it dies, unless the host has closed that state by then, so a
// handle may outlive the host.
#pragma once

#include <cstdint>

struct lua_State;

namespace Scripting
{

class ScriptObject
{
public:
    // An empty handle (nil).
    ScriptObject() = default;
    // Holds the value at stack index index of state; the stack is left as it was.
    ScriptObject(lua_State* state, int index);
    ScriptObject(const ScriptObject& other);
    ScriptObject(ScriptObject&& other) noexcept;
    ScriptObject& operator=(ScriptObject other) noexcept;
    ~ScriptObject();

    // True when the handle holds no value or nil.
    bool IsNil() const;
    // Pushes the value (nil for an empty handle) onto state, which must share the handle's registry
    // (the state itself or one of its coroutines).
    void Push(lua_State* state) const;
    // The state the value was anchored on; null for an empty handle.
    lua_State* GetLuaState() const { return m_State; }

private:
    void anchor_(lua_State* state);
    void release_();

    lua_State* m_State = nullptr;
    int m_Ref = -1;
    // The host generation that owns the anchor, 0 when no host does.
    std::uint32_t m_HostGeneration = 0;
};

} // namespace Scripting
