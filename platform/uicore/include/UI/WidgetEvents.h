// The events widgets raise and the handlers they call.
//
// A handler is a delegate bound to a member function or to a Lua function; it gets the widget that
// raised the event, a message with the event's data and the user value given at registration, and
// answers whether it handled the event. What each event's message carries:
//   "OnPointerClick", "OnPointerUnClick"  integer: the pointer's index; vector: its pixel position
//   "OnKeyPress"                          integer: the DirectInput key code
//   "OnSliderValChange"                   float: the slider's position, 0 to 1
//   "OnEditBoxValChange"                  string: the edit box's text
//   "OnComboValChange"                    integer: the id of the choice selected
#pragma once

#include "KWZDelegate/Delegate.h"

struct lua_State;

namespace Msg
{
class Message;
}

namespace UI
{

class Widget;

using WidgetDelegate = KWZDelegate::KWZDelegate3<Widget*, Msg::Message*, void*, bool>;
// Names one registration for UnregisterEvent; null names none.
using EventHandle = void*;

constexpr const char* PointerClickEvent = "OnPointerClick";
constexpr const char* PointerUnClickEvent = "OnPointerUnClick";
constexpr const char* KeyPressEvent = "OnKeyPress";
constexpr const char* SliderChangeEvent = "OnSliderValChange";
constexpr const char* EditBoxChangeEvent = "OnEditBoxValChange";
constexpr const char* ComboChangeEvent = "OnComboValChange";

} // namespace UI

// Lua handlers get the widget as a "UI::Widget" object and the message and the user value as light
// user data.
namespace KWZDelegate
{
namespace detail
{

template <> struct LuaValue<UI::Widget*>
{
    static void Push(lua_State* state, UI::Widget* widget);
};
template <> struct LuaValue<Msg::Message*>
{
    static void Push(lua_State* state, Msg::Message* message);
};
template <> struct LuaValue<void*>
{
    static void Push(lua_State* state, void* value);
};

} // namespace detail
} // namespace KWZDelegate
