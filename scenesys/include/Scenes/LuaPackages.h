// The Lua face of scenes, their entities, actors, effect actors and camera modes: seven packages, each a
// class of the module "Entities", "Cam" or "Scenes" (with "Anim" for the animation leaf). Each package
// registers every type it names, so it works opened alone; opened together, classes find their bases'
// functions. No class has a constructor or a collector: Lua never makes or deletes these objects, and a
// null result reaches Lua as nil. Each open function returns 1; its luaopen_ twin does the same.
#pragma once

struct lua_State;

// "Entities.SceneEntity": SetVisible, SetCullingEnabled, SnapToEntity.
int tolua_SceneEntity_open(lua_State* state);
int luaopen_SceneEntity(lua_State* state);
// "Anim.IAnimLeaf" and "Entities.AnimatedActor" (base SceneEntity): SetModel, PlayAnimation,
// AddEventCallback, AddAttachEntity, SetMaterialOverride, RemoveMaterialOverride, SetShadowCast,
// SetShadowReceive.
int tolua_AnimatedActor_open(lua_State* state);
int luaopen_AnimatedActor(lua_State* state);
// "Entities.EffectActor" (base SceneEntity): SetEffect, SetDestroyWhenFinished, Play, Stop.
int tolua_EffectActor_open(lua_State* state);
int luaopen_EffectActor(lua_State* state);
// "Cam.ICameraMode": SetFOV, GetFOV, SetZmin, SetZmax.
int tolua_ICameraMode_open(lua_State* state);
int luaopen_ICameraMode(lua_State* state);
// "Cam.AttachedCameraMode" (base ICameraMode): AttachTo.
int tolua_AttachedCameraMode_open(lua_State* state);
int luaopen_AttachedCameraMode(lua_State* state);
// "Scenes.Scene": GetSceneEntity, GetCamera, GetFirstCameraEntity, SetActiveCamera, CreateEntity,
// CreateCamera, SetExclusive, Dump.
int tolua_Scene_open(lua_State* state);
int luaopen_Scene(lua_State* state);
// "Scenes.ScenesManager": the static Inst, Load, CreateEmptyScene, GetScene, Unload, Clear.
int tolua_ScenesManager_open(lua_State* state);
int luaopen_ScenesManager(lua_State* state);
