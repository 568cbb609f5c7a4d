/*
 * Registers the native classes with the scripting manager's Lua state, so that scripts can use
 * them, and then installs the checked cast.
 */
#include "Vorn/LuaBindings.h"

#include "CheckedCast.h"

#include "GameState/ScriptedState.h"
#include "Input/InputManager.h"
#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"
#include "Save/PlayerManager.h"
#include "Scenes/LuaPackages.h"
#include "Scripting/ScriptingManager.h"
#include "UI/LuaHelpers.h"

void OpenLuaBindings()
{
    // The scripting manager is used without a test, so it must exist before this is called.
    lua_State* state = Scripting::ScriptingManager::Inst()->GetLuaState();
    tolua_IJoystick_open(state);
    tolua_WidgetManager_open(state);
    tolua_Widget_open(state);
    tolua_Button_open(state);
    tolua_Slider_open(state);
    tolua_Window_open(state);
    tolua_Window3D_open(state);
    // A different function from the global one of the same name called above; it adds to the state
    // after that one has run.
    UI::LuaHelpers::tolua_Widget_open(state);
    tolua_Locale_open(state);
    tolua_LocaleManager_open(state);
    tolua_ScriptedState_open(state);
    tolua_SceneEntity_open(state);
    tolua_AnimatedActor_open(state);
    tolua_EffectActor_open(state);
    tolua_ICameraMode_open(state);
    tolua_AttachedCameraMode_open(state);
    tolua_Scene_open(state);
    tolua_ScenesManager_open(state);
    tolua_PlayerManager_open(state);
    tolua_GameManager_open(state);
    tolua_LevelEditor_open(state);
    tolua_Planet_open(state);
    Vorn::InstallCheckedCast(state);
}
