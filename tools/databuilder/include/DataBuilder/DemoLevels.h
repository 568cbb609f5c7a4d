// The demo levels' descriptions, each under its name, written as the level editor saves them, in both
// forms ("DATA/levels/<world>/<name>.xlv" and ".blv"), where the list of levels by name (DemoLevelList.h)
// lands them. Each level described here is one mini-level: its level properties, a camera start, spline
// ground over a pit of killing ground, creatures waiting in a checkpoint on the left, the goal with its
// exit gate on the right, and a mini-level zone round the whole play area. In the gap levels a plank
// beyond the gap is dragged over it (crates, a wheel and a static block stand about); in "vehicle_ride" a
// car by the checkpoint's exit carries the creatures through a pit too wide to walk. A level may add a
// level script: script pieces from their templates, linked by name.
//
// Pieces are made from their templates (the hand-written "templates/" of the game data, which must be
// loaded), so a level file holds each piece as its template plus what differs; a piece whose template is
// missing is made from its class, with a WARNING, and written whole.
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/PieceSkin.h"

#include <string>
#include <utility>
#include <vector>

namespace Vorn
{
class Piece;
}

namespace DataBuilder
{

// The templates the levels use.
namespace PieceTemplateName
{
constexpr const char* LevelProps = "LevelProps";
constexpr const char* Crate = "Crate";
constexpr const char* Plank = "Plank";
constexpr const char* Wheel = "Wheel";
constexpr const char* Block = "Block";
constexpr const char* Creature = "VornCharacter";
constexpr const char* FemaleCreature = "VornFemale";
constexpr const char* CheckPoint = "CheckPoint";
constexpr const char* Goal = "Goal";
constexpr const char* Car = "Car";
constexpr const char* Ground = "SplinePieceTpl";
// Script pieces.
constexpr const char* LevelEvent = "LevelEvent";
constexpr const char* DeathEvent = "DeathEvent";
constexpr const char* Group = "ScriptGroup";
constexpr const char* PlayerControl = "PlayerControl";
constexpr const char* StopCreatures = "StopCreatures";
constexpr const char* Timer = "Timer";
constexpr const char* PlayAnimation = "PlayAnimation";
constexpr const char* WalkCreatures = "WalkCreatures";
constexpr const char* ShowTutorials = "ShowTutorials";
constexpr const char* Counter = "Counter";
constexpr const char* TalkBubble = "TalkBubble";
constexpr const char* GlobalTalk = "GlobalTalk";
constexpr const char* Coin = "Coin";
constexpr const char* Prize = "Prize";
constexpr const char* Magnet = "PinballMagnet";
constexpr const char* RedPinball = "Pinball_red";
constexpr const char* SpringBridge = "SpringBridge";
constexpr const char* RopeBridge = "RopeBridge";
constexpr const char* SeeSaw = "SeeSaw";
constexpr const char* LineTrigger = "ScriptLineTrigger";
constexpr const char* TimeScale = "ScriptTimeScale";
constexpr const char* LookAtCamera = "ScriptLookAtCamera";
constexpr const char* CameraOff = "ScriptCameraOff";
constexpr const char* Throw = "ScriptThrow";
constexpr const char* RedButton = "RedButton";
constexpr const char* RedTimedButton = "RedTimedButton";
constexpr const char* RedDoor = "RedDoor";
constexpr const char* RedSpawner = "RedSpawner";
constexpr const char* Crusher = "Crusher";
constexpr const char* FlameThrower = "FlameThrower";
constexpr const char* ShieldPlank = "ShieldPlank";
constexpr const char* RoundBouncer = "RoundBouncer";
constexpr const char* AimedCanon = "AimedCanon";
constexpr const char* RedTeleporter = "RedTeleporter";
constexpr const char* RedTeleportExit = "RedTeleportExit";
constexpr const char* Bomb = "Bomb";
constexpr const char* WindFan = "WindFan";
} // namespace PieceTemplateName

struct GroundDesc
{
    std::vector<Math::Vec3> points; // open spline through them, tangents automatic
    Vorn::PieceSkin skin = Vorn::PS_Default;
};

struct PlacedPiece
{
    const char* templateName;
    Math::Vec2 position;
    // Property texts (name, text) set on the piece after it is made from its template.
    std::vector<std::pair<const char*, const char*>> properties{};
    // Euler angles (static x, y, z) the piece is turned by where it stands.
    Math::Vec3 rotation{0.0f, 0.0f, 0.0f};
};

// Names a script piece's links take besides the other script pieces' names and the template names of the
// level's placed pieces (the first piece of that template).
namespace ScriptLinkName
{
constexpr const char* Zone = "zone";           // the mini-level zone
constexpr const char* Creatures = "creatures"; // every creature, in order
constexpr const char* FirstCreature = "first creature";
} // namespace ScriptLinkName

struct ScriptPieceDesc
{
    const char* name; // what the other script pieces' links call it
    const char* templateName;
    Math::Vec2 position;
    std::vector<std::pair<const char*, std::string>> properties; // name, value as the property reads text
    std::vector<const char*> links;                              // in link order
};

struct DemoLevel
{
    const char* name; // as the list of levels names it: "first_gap"
    Math::Vec2 start; // where the camera starts
    std::vector<GroundDesc> grounds;
    std::vector<PlacedPiece> pieces;
    std::vector<PlacedPiece> creatures;
    Math::Vec2
        checkPoint; // the lower left corners of the checkpoint, where the creatures start, and the goal
    Math::Vec2 goal;
    Math::Vec2 zoneMin; // the mini-level zone's corner, and its size
    Math::Vec2 zoneSize;
    std::vector<ScriptPieceDesc> script;
    int numToSave = 0; // the zone's count to save; 0: every placed creature
};

// While it lives: the engine's managers on the recording device with the game data's default material
// and mesh and its animation pack, the program's classes registered and the templates loaded with the
// spline templates filed, as the game has them when the editor saves. It needs the generated meshes and
// animations written before it. Its end destroys every manager.
class LevelClasses
{
public:
    LevelClasses();
    ~LevelClasses();
    LevelClasses(const LevelClasses&) = delete;
    LevelClasses& operator=(const LevelClasses&) = delete;
};

std::vector<DemoLevel> DemoLevels();
// The level's pieces in level order, the level properties first, each under an id of its own; not
// registered. The caller destroys them.
System::TVector<Vorn::Piece*> BuildLevelPieces(const DemoLevel& level);
// Ends every piece of the list and empties it.
void DestroyPieces(System::TVector<Vorn::Piece*>& pieces);
// Writes both files of every listed level below "~" and the list for the game, with LevelClasses alive;
// false when a file could not be written or a listed level is not described (logged).
bool WriteDemoLevels();

} // namespace DataBuilder
