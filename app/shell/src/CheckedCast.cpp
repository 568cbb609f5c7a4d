#include "CheckedCast.h"

#include "CF/ClassFactory.h"
#include "Cam/AttachedCameraMode.h"
#include "Cam/ICameraMode.h"
#include "Entities/AnimatedActor.h"
#include "Entities/EffectActor.h"
#include "Entities/SceneEntity.h"
#include "GameState/ScriptedState.h"
#include "UI/Button.h"
#include "UI/Slider.h"
#include "UI/Widget.h"
#include "UI/Window.h"
#include "UI/Window3D.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Planet.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstring>

namespace Vorn
{

namespace
{

// A bound type whose objects are reflected: the pointer conversions between its tolua++ user datum and the
// reflected base, done by the compiler for that class.
struct ReflectedBinding
{
    const char* ToluaType;
    System::ClassId Class;
    CF::IPropContainer* (*ToContainer)(void* object);
    void* (*FromContainer)(CF::IPropContainer* container);
};

template <class T> constexpr ReflectedBinding Bind(const char* toluaType)
{
    return {toluaType, T::StaticClassId,
            [](void* object) -> CF::IPropContainer* { return static_cast<T*>(object); },
            [](CF::IPropContainer* container) -> void* { return static_cast<T*>(container); }};
}

// Every reflected class the game's packages declare.
const ReflectedBinding s_Reflected[] = {
    Bind<UI::Widget>("UI::Widget"),
    Bind<UI::Button>("UI::Button"),
    Bind<UI::Slider>("UI::Slider"),
    Bind<UI::Window>("UI::Window"),
    Bind<UI::Window3D>("UI::Window3D"),
    Bind<GameState::ScriptedState>("GameState::ScriptedState"),
    Bind<Entities::SceneEntity>("Entities::SceneEntity"),
    Bind<Entities::AnimatedActor>("Entities::AnimatedActor"),
    Bind<Entities::EffectActor>("Entities::EffectActor"),
    Bind<Cam::ICameraMode>("Cam::ICameraMode"),
    Bind<Cam::AttachedCameraMode>("Cam::AttachedCameraMode"),
    Bind<LevelEditor>("Vorn::LevelEditor"),
    Bind<Planet>("Vorn::Planet"),
};

const ReflectedBinding* FindReflected(const char* toluaType)
{
    // tolua++ names a const object's type "const T".
    if (std::strncmp(toluaType, "const ", 6) == 0)
        toluaType += 6;
    for (const ReflectedBinding& binding : s_Reflected)
    {
        if (std::strcmp(binding.ToluaType, toluaType) == 0)
            return &binding;
    }
    return nullptr;
}

// The object at index 1 as the reflected class of the target, or null when it is not one.
void* AsReflected(lua_State* state, void* object, const char* target)
{
    const ReflectedBinding* to = FindReflected(target);
    if (!to)
        return nullptr;
    tolua_typename(state, 1);
    const ReflectedBinding* from = FindReflected(lua_tostring(state, -1));
    lua_pop(state, 1);
    if (!from)
        return nullptr;
    CF::IPropContainer* container = from->ToContainer(object);
    if (!CF::ClassFactory::Inst().InheritsFrom(container->GetClassId(), to->Class))
        return nullptr;
    return to->FromContainer(container);
}

int CheckedCast(lua_State* state)
{
    const char* target = lua_tostring(state, 2);
    void* object = lua_isuserdata(state, 1) && !lua_islightuserdata(state, 1)
                       ? tolua_tousertype(state, 1, nullptr)
                       : nullptr;
    luaL_getmetatable(state, target ? target : "");
    const bool knownTarget = lua_istable(state, -1);
    lua_pop(state, 1);
    if (!object || !knownTarget)
    {
        lua_pushnil(state);
        return 1;
    }
    tolua_Error error;
    // The object's own type or a tolua++ base of it: the pointer is the one tolua++ already passes as such.
    if (!tolua_isusertype(state, 1, target, 0, &error))
        object = AsReflected(state, object, target);
    if (object)
        tolua_pushusertype(state, object, target);
    else
        lua_pushnil(state);
    return 1;
}

} // namespace

void InstallCheckedCast(lua_State* state)
{
    lua_getglobal(state, "tolua");
    if (lua_istable(state, -1))
    {
        lua_pushcfunction(state, CheckedCast);
        lua_setfield(state, -2, "cast");
    }
    lua_pop(state, 1);
}

} // namespace Vorn
