// How delegate arguments reach Lua and results come back: one LuaValue<T> per type, with
// Push (state, value) and Pop (state) that converts the top value and removes it.
// Numbers, bool, text and void are here; a library that passes other types to Lua delegates
// specialises LuaValue for them.
#pragma once

#include "System/TString.h"

#include <type_traits>

struct lua_State;

namespace KWZDelegate
{
namespace detail
{

void PushLuaNumber(lua_State* state, double value);
void PushLuaBoolean(lua_State* state, bool value);
void PushLuaString(lua_State* state, const char* value);
// Each pops the top value; what does not convert gives 0, false or the empty text.
double PopLuaNumber(lua_State* state);
bool PopLuaBoolean(lua_State* state);
System::TString PopLuaString(lua_State* state);
void PopLuaValue(lua_State* state);

template <class T, class Enable = void> struct LuaValue
{
    static_assert(sizeof(T) == 0, "no Lua conversion for this delegate argument or result type");
};

template <> struct LuaValue<void>
{
    static void Pop(lua_State* state) { PopLuaValue(state); }
};

template <> struct LuaValue<bool>
{
    static void Push(lua_State* state, bool value) { PushLuaBoolean(state, value); }
    static bool Pop(lua_State* state) { return PopLuaBoolean(state); }
};

template <class T> struct LuaValue<T, std::enable_if_t<std::is_arithmetic_v<T>>>
{
    static void Push(lua_State* state, T value) { PushLuaNumber(state, static_cast<double>(value)); }
    // Integer results are truncated toward zero, as the bindings do.
    static T Pop(lua_State* state) { return static_cast<T>(PopLuaNumber(state)); }
};

template <> struct LuaValue<const char*>
{
    static void Push(lua_State* state, const char* value) { PushLuaString(state, value); }
};

template <> struct LuaValue<System::TString>
{
    static void Push(lua_State* state, const System::TString& value) { PushLuaString(state, value.c_str()); }
    static System::TString Pop(lua_State* state) { return PopLuaString(state); }
};

} // namespace detail
} // namespace KWZDelegate
