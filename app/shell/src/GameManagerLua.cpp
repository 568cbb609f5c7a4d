/*
 * Stands between the Lua wrapper and the game manager for calls whose arguments need checking or
 * converting first. Material ids become pointer-sized handles on the way out and ids again on the
 * way back, null texts become empty ones, and event calls reach the manager only after their stack
 * index has proved to hold a function.
 */
#include "GameManagerLua.h"

#include "Scripting/ToluaLastState.h"
#include "System/EntityId.h"
#include "System/Log.h"
#include "System/StandardLib.h"
#include "Vorn/GameManager.h"

#include <lua.hpp>

#include <limits>

namespace Vorn
{
namespace GameManagerLua
{

namespace
{

// The function argument gets no type test from the wrapper: an absent argument arrives as index 0.
bool IsLuaFunction(int functionIndex, const char* luaName)
{
    lua_State* state = tolua_getLastLuaState();
    // Only absolute stack positions from 1 to the top pass. The range test comes first, so index 0
    // never reaches lua_isfunction.
    if (state && functionIndex > 0 && functionIndex <= lua_gettop(state) &&
        lua_isfunction(state, functionIndex))
        return true;
    Tprintf("ERROR> %s needs a Lua function: no event added\n", luaName);
    return false;
}

} // namespace

const char* GetGameName(const GameManager* /*self*/)
{
    return System::GetGameName();
}

void* LoadMaterial(GameManager* self, const System::TString& name)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(self->LoadMaterial(name)));
}

void UnloadMaterial(GameManager* self, void* handle)
{
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
    // Checked before narrowing: the cast alone would drop the high bits of a wide pointer and
    // could name an unrelated material. Null converts to 0 and takes the same path as an id.
    const bool isId = value <= std::numeric_limits<System::EntityId>::max();
    self->UnloadMaterial(isId ? static_cast<System::EntityId>(value) : System::EntityId{0});
}

void RunURL(GameManager* self, const char* address, const char* argument)
{
    self->RunURL(address ? address : "", argument ? argument : "");
}

std::int32_t luahelper_AddButtonEvent(GameManager* self, int button, int functionIndex)
{
    return IsLuaFunction(functionIndex, "AddButtonEvent")
               ? self->luahelper_AddButtonEvent(button, functionIndex)
               : 0;
}

std::int32_t luahelper_AddKeyboardEvent(GameManager* self, int key, int functionIndex)
{
    return IsLuaFunction(functionIndex, "AddKeyboardEvent")
               ? self->luahelper_AddKeyboardEvent(key, functionIndex)
               : 0;
}

std::int32_t luahelper_AddPinchEvent(GameManager* self, int functionIndex)
{
    return IsLuaFunction(functionIndex, "AddPinchEvent") ? self->luahelper_AddPinchEvent(functionIndex) : 0;
}

} // namespace GameManagerLua
} // namespace Vorn
