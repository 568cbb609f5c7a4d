// The creature's animations, packed in "animations/anims.all" under one group: the cycles the move
// states play ("idle", "walk", "walk_left", "walk_right", "fall", "flying", "rope", "attachedadditive",
// "trolley", "trolley_add") and the one-shot animations of landing, hits, deaths and victories. Each
// turns the creature's joints about z, swinging or sweeping from a rest angle. A second group holds the
// mini-level gates' "open", "raise" (the goal's flag) and "idle" animations, which move nothing (the gates
// are rigid meshes) but time the gates as their pieces play them; a third the buttons' "on" and "off",
// which time them alike. A fourth holds the doors' "open", which
// lifts the joint a door's leaf rides by its height, a fifth the spawners' animations. A sixth times the
// crusher's "idle", "fall", "crush" and "takeoff" and the flame thrower's "idle", "attack", "attackloop" and
// "backtoidle", moving nothing. The swallowers' and teleporter exits' groups time their pieces alike, the
// swallow's markers included; the creature's group also holds what it plays in a swallower ("tobeeaten",
// "eaten") and out of an exit ("teleport"), and two more groups the bomb's and the fan's.
#pragma once

#include "Anim/AnimationFileWriter.h"

namespace DataBuilder
{

constexpr const char* AnimationPackName = "animations/anims.all";
// The group the creature's template names as its "AnimGroup".
constexpr const char* CreatureAnimGroup = "creature";

// The group the checkpoint, goal and exit gate templates name.
constexpr const char* GateAnimGroup = "gates";

Anim::GroupDesc CreatureAnimations();
Anim::GroupDesc GateAnimations();
// The group the button templates name.
constexpr const char* ButtonAnimGroup = "buttons";
Anim::GroupDesc ButtonAnimations();
// The group the door templates name, and how far "open" lifts the door.
constexpr const char* DoorAnimGroup = "doors";
constexpr float DoorLift = 13.0f;
Anim::GroupDesc DoorAnimations();
// The group the spawner templates name: "idle", "spawnstart", "spawnend", "victory", "defeat", which move
// nothing, and the looping "spawn_vorn" of one second, which drops the joint the spawner rides by
// SpawnerDrop and raises it again, with the markers "spawn" and "release".
constexpr const char* SpawnerAnimGroup = "spawners";
constexpr unsigned SpawnerSpawnFrames = 30;
constexpr float SpawnerDrop = 2.0f;
Anim::GroupDesc SpawnerAnimations();
// The group the crusher and flame thrower templates name.
constexpr const char* KillerAnimGroup = "killers";
Anim::GroupDesc KillerAnimations();
// The bouncers' "bumpleft" and "bumpright", whose "flipin" and "flipout" marks put the flip material on
// and off; the canons' "fire", marked "lookback", "stopspark", "fire" and "smoke" in that order. Neither
// moves a joint: the canon turns its barrel itself.
constexpr const char* BouncerAnimGroup = "bouncers";
Anim::GroupDesc BouncerAnimations();
constexpr const char* CanonAnimGroup = "canons";
constexpr unsigned CanonFireFrames = 20;
Anim::GroupDesc CanonAnimations();
// The swallower's group: its "idle" cycle and its "swallow", whose markers "swallow", "swallowed" and
// "available" time the creature's swallowing, hiding and passing on.
constexpr const char* SwallowerAnimGroup = "swallower";
constexpr unsigned SwallowFrames = 30;
constexpr float SwallowTakenAt = 6.0f;
constexpr float SwallowHiddenAt = 16.0f;
constexpr float SwallowDoneAt = 24.0f;
Anim::GroupDesc SwallowerAnimations();
// The teleporter exit's group: its "idle" cycle and its "out", played as it throws a creature out.
constexpr const char* TeleporterAnimGroup = "teleporter";
Anim::GroupDesc TeleporterAnimations();
// The bomb's group: "wait" while it counts down and "blow", whose markers "blow" and "applyforce" set off its
// explosion and its blast.
constexpr const char* BombAnimGroup = "bombs";
Anim::GroupDesc BombAnimations();
// The fan's group: "spin" turns its rotor once a loop about its y axis, "blur" only times its blur pose.
constexpr const char* FanAnimGroup = "fans";
constexpr unsigned FanSpinFrames = 12;
Anim::GroupDesc FanAnimations();
// Writes the pack below "~"; false on failure.
bool WriteAnimationPack();

} // namespace DataBuilder
