// The Lua face of the program: every binding package of the system, opened once into the scripting host's
// state, and the program's own package of the game manager (the class Vorn.GameManager with the constant
// modules "Input", "Vorn" and "Save"), the level editor page's and the level-select planet's. No bound class
// has a collector: Lua never deletes a program object.
#pragma once

struct lua_State;

// Opens, in this order, the input library's package, the interface's seven, the locale library's two, the
// game state machine's, the scenes library's seven, the save library's, the game manager's, the level
// editor's and the planet's, on the state of Scripting::ScriptingManager, which must exist. Once, at game
// initialisation, before the start-up script.
void OpenLuaBindings();

// The game manager's package; 1. luaopen_GameManager, beside it, calls it.
int tolua_GameManager_open(lua_State* state);
int luaopen_GameManager(lua_State* state);

// The level editor page's package: the class "LevelEditor" of the module "Vorn"; luaopen_LevelEditor calls
// it.
int tolua_LevelEditor_open(lua_State* state);
int luaopen_LevelEditor(lua_State* state);

// The planet's package: the class "Planet" of the module "Vorn"; luaopen_Planet calls it.
int tolua_Planet_open(lua_State* state);
int luaopen_Planet(lua_State* state);
