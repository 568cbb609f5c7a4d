// How widget event handlers that are Lua functions receive their arguments.
#include "UI/Widget.h"
#include "UI/WidgetEvents.h"

#include <lua.hpp>
#include <tolua++.h>

namespace KWZDelegate
{
namespace detail
{

void LuaValue<UI::Widget*>::Push(lua_State* state, UI::Widget* widget)
{
    tolua_pushusertype(state, widget, "UI::Widget");
}

void LuaValue<Msg::Message*>::Push(lua_State* state, Msg::Message* message)
{
    lua_pushlightuserdata(state, message);
}

void LuaValue<void*>::Push(lua_State* state, void* value)
{
    lua_pushlightuserdata(state, value);
}

} // namespace detail
} // namespace KWZDelegate
