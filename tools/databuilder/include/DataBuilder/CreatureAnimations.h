// The creature's animations, packed in "animations/anims.all" under one group: the cycles the move
// states play ("idle", "walk", "walk_left", "walk_right", "fall", "flying", "rope", "attachedadditive",
// "trolley", "trolley_add") and the one-shot animations of landing, hits, deaths and victories. Each
// turns the creature's joints about z, swinging or sweeping from a rest angle. A second group holds the
// mini-level gates' "open", "raise" (the goal's flag) and "idle" animations, which move nothing (the gates
// are rigid meshes) but time the gates as their pieces play them; a third the buttons' "on" and "off",
// which time them alike. A fourth holds the doors' "open", which
// lifts the joint a door's leaf rides by its height; a fifth and a sixth the bomb's and the fan's.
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
