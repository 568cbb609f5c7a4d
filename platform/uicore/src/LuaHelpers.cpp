/*
 * Forwards to a binding function declared here by hand, returning its result.
 */
#include "UI/LuaHelpers.h"

int tolua_WidgetLua_open(lua_State* state);

namespace UI
{
namespace LuaHelpers
{

int tolua_Widget_open(lua_State* state)
{
    return tolua_WidgetLua_open(state);
}

} // namespace LuaHelpers
} // namespace UI
