// The checked tolua.cast of the game's Lua state: a script can only view an object as a class it is.
#pragma once

struct lua_State;

namespace Vorn
{

// Replaces tolua.cast, after the packages have opened tolua++. The cast gives the object as the asked type
// when that type is the object's own or one of its tolua++ bases, or when both are reflected classes and
// the class factory says the object's class inherits the target; otherwise (any other class, a light user
// datum, an unknown type name) it gives nil.
void InstallCheckedCast(lua_State* state);

} // namespace Vorn
