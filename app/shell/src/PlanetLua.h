// What the planet's Lua face needs beyond the planet's own operations: the state a receiver function is
// taken from, and the forgetting of a destroyed planet's script object.
#pragma once

struct lua_State;

namespace Vorn
{
namespace PlanetLua
{

// The calling Lua state when the value at functionIndex there is a Lua function, else null (a missing
// argument arrives as index 0).
lua_State* FunctionState(int functionIndex);
// The scripting host's main state, on which receivers run; null without a host.
lua_State* HostState();
// The script object that tolua++ keeps for this address, if any, holds null from now on and is dropped
// from tolua++'s table of boxed objects, so a script that kept it gets the invalid-self error.
void ForgetScriptObject(void* object);

} // namespace PlanetLua
} // namespace Vorn
