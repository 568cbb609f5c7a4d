// The Lua packages of the interface, each opening its classes on the module "UI", and what scripts need
// beyond them: Lua functions as widget event handlers.
#pragma once

struct lua_State;

int tolua_WidgetManager_open(lua_State* state);
int tolua_Widget_open(lua_State* state);
int tolua_Button_open(lua_State* state);
int tolua_Slider_open(lua_State* state);
int tolua_Window_open(lua_State* state);
int tolua_Window3D_open(lua_State* state);

namespace UI
{
namespace LuaHelpers
{

// Opens "RegisterEvent" (name, function) → handle and "UnregisterEvent" (handle) on the class UI.Widget.
int tolua_Widget_open(lua_State* state);

} // namespace LuaHelpers
} // namespace UI
