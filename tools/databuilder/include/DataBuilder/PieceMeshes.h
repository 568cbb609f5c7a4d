// The meshes of the level pieces, each with the collision model the piece reads beside it: dynamic
// crates, planks, wheels and the four pinballs, static stone blocks, the checkpoint, goal and exit gate of a
// mini-level, the hazards, the spline ground's border tiles, the script pieces' icons and the editor's three
// selection boxes. Sizes are in level units (a level is a few hundred units wide).
#pragma once

#include "Anim/SkeletonWriter.h"
#include "DataBuilder/CollisionModelFile.h"
#include "DataBuilder/MeshShapes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace DataBuilder
{

// Mesh names (without extension) that the templates and levels use.
namespace MeshName
{
constexpr const char* Crate = "DATA/objects/pieces/crate";
constexpr const char* Plank = "DATA/objects/pieces/plank";
constexpr const char* Wheel = "DATA/objects/pieces/wheel";
constexpr const char* Block = "DATA/objects/pieces/block";
// The mini-level pieces, drawn from their corner: the checkpoint's fence, the goal's arch, the exit gate.
constexpr const char* CheckPoint = "DATA/objects/pieces/checkpoint";
constexpr const char* Goal = "DATA/objects/pieces/goal";
constexpr const char* ExitGate = "DATA/objects/pieces/exitgate";
constexpr const char* Trolley = "DATA/objects/pieces/trolley";
constexpr const char* Car = "DATA/objects/pieces/car";
constexpr const char* CarWheel = "DATA/objects/pieces/carwheel";
constexpr const char* CarDoor = "DATA/objects/pieces/cardoor";
// The pinballs: the pattern is formatted with the colour's name (PinballColours).
constexpr const char* Pinballs = "DATA/objects/pieces/pinball_%s";
// Border tiles: the pattern is formatted with the tile's number, 0 to 2.
constexpr const char* JungleTiles = "DATA/objects/ground/jungle_%d";
constexpr const char* IceTiles = "DATA/objects/ground/ice_%d";
// The hazards: coins and the prize (their face tagged "LAMB", which shows the picked-up look), the
// magnet's horseshoe and the spring bridge's deck.
constexpr const char* Coin = "DATA/objects/pieces/coin";
constexpr const char* Prize = "DATA/objects/pieces/prize";
constexpr const char* Magnet = "DATA/objects/pieces/magnet";
constexpr const char* SpringBridge = "DATA/objects/pieces/springbridge";
// The trigger channels' pieces: a button's cap and a door's leaf tagged "COLO", which shows their colour;
// their effects' spots "WAVO" (the trigger's) and "WAVI" (a triggerable piece's).
constexpr const char* RedButton = "DATA/objects/pieces/redbutton";
constexpr const char* RedTimedButton = "DATA/objects/pieces/redtimedbutton";
constexpr const char* RedDoor = "DATA/objects/pieces/reddoor";
// A spawner's hopper, tagged "COLO", with the spot "SPAW" on its moving joint where it makes its pieces.
constexpr const char* RedSpawner = "DATA/objects/pieces/redspawner";
// The rope bridge is drawn as a tube; its mesh only gives the editor its inventory pictures.
constexpr const char* RopeBridge = "DATA/objects/pieces/ropebridge";
// The rocker's deck, turning about its middle: its "BODY" box is the platform.
constexpr const char* SeeSaw = "DATA/objects/pieces/seesaw";
// The crusher's block, its damage box ("DAMA") reaching past both of its long faces.
constexpr const char* Crusher = "DATA/objects/pieces/crusher";
// The flame thrower's body, its nozzle on the left: the flame starts at "ATTK" and grows from "ATTE".
constexpr const char* FlameThrower = "DATA/objects/pieces/flamethrower";
// A metal plank that rays do not pass: laid over a hazard's line, it hides what walks on it.
constexpr const char* ShieldPlank = "DATA/objects/pieces/shieldplank";
// The bouncers, their faces the "FLIP" sub-mesh on the joint their bounce animations nudge; the canon and
// its controllable look, the barrel on joint 1 with the tags the canon shoots, holds and trails from.
constexpr const char* RoundBouncer = "DATA/objects/pieces/roundbouncer";
constexpr const char* Bumper = "DATA/objects/pieces/bumper";
constexpr const char* FixedCanon = "DATA/objects/pieces/canon";
constexpr const char* AimedCanon = "DATA/objects/pieces/aimedcanon";
// The teleport pair, coloured on their sub-meshes "COLO" and "COL2": the swallower, its mouth at
// "ATTA", and the exit, whose creatures come out at "TELE".
constexpr const char* Swallower = "DATA/objects/pieces/swallower";
constexpr const char* TeleportExit = "DATA/objects/pieces/teleportexit";
// The bomb's ball, its colour on "COLO": the blast starts at its centre "EXPC", the explosion's effect at its
// fuse "EXPL".
constexpr const char* Bomb = "DATA/objects/pieces/bomb";
// The fan's rotor of two crossed blades on its one joint, blowing up its own y axis: "FIEL" is the field's
// origin with its third axis along the wind, "KIL0" and "KIL1" the blades' opposite corners, "WAVO" the wind
// effects' spot.
constexpr const char* WindFan = "DATA/objects/pieces/windfan";
// The editor's icons of the script pieces, which are picked by their model's box.
constexpr const char* ScriptDelay = "DATA/objects/scripts/delay";
constexpr const char* ScriptToggle = "DATA/objects/scripts/toggle";
constexpr const char* ScriptInverter = "DATA/objects/scripts/inverter";
constexpr const char* ScriptGroup = "DATA/objects/scripts/group";
constexpr const char* SelectionBox = "DATA/objects/UI/selectionbox";
constexpr const char* DragBox = "DATA/objects/UI/dragbox";
constexpr const char* InvalidBox = "DATA/objects/UI/invalidbox";
} // namespace MeshName

struct PieceMesh
{
    System::TString name;
    std::vector<MeshPart> parts;
    std::optional<CollisionModelDesc> collision; // none: the piece has no collision file
    std::vector<New3D::MeshTagRecord> tags{};    // the spots the piece attaches its effects to
    // Every part on joint 1 of a skeleton at the origin (joint 0 its fixed root), which the piece's
    // animations move; the first part's material and tag name the one skinned sub-mesh.
    bool onOneJoint = false;
    // Else, with a skeleton: each part weighted wholly to its joint in partJoints, as one skinned sub-mesh.
    std::optional<Anim::SkeletonDesc> skeleton{};
    std::vector<std::uint8_t> partJoints{};
};

// The bouncers and canons.
void AddLaunchers(std::vector<PieceMesh>& meshes);

std::vector<PieceMesh> PieceMeshes();
// Writes every piece mesh and its collision model below "~"; false when a file could not be written.
bool WritePieceMeshes();

} // namespace DataBuilder
