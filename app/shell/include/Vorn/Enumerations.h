// The program's registered enumerations: the names of the values of enumerated properties, known to
// System::EnumsManager by a fixed id. The values are written into level files and never change. Each
// enumeration's members are written once, as the C++ enumeration below (or in the header named beside its
// id), and registered under their C++ names; the code that uses one includes it from there.
//
// Twelve are registered by static initialisers before main ("PieceSkin" by the pieces' code), in this
// order: "PlayerControlAction", "SATalkGlobalSpeaker", "CutsceneItem", "CharacterScoreType", "PieceWorld",
// "PieceSkin", "SoundGroup", "ShapeType", "PhysReason", "CharacterGroup", "CharacterLayer",
// "MagnetTargetClass". RegisterEnumerations registers eighteen, eight of them a second time with the same
// content; "GameColors" and "TeleportColors" come at engine initialisation.
#pragma once

#include <cstdint>

namespace Vorn
{

// Ids in System::EnumsManager. "CutsceneItem" holds Vorn::CutsceneItem (Vorn/CutsceneItem.h), "SoundGroup"
// Vorn::SoundGroup (Vorn/SoundPlayer.h); "SplineInit" and "Vec3Axis" name mathcore's Math::SplineInit and
// Math::Vec3Axis, "PropType" propsys's CF::PropType, the particle ones render3d's emitter enumerations.
constexpr std::uint32_t PlayerControlActionEnumId = 0x51C0A93D;
constexpr std::uint32_t SATalkGlobalSpeakerEnumId = 0x51E0B93F;
constexpr std::uint32_t CutsceneItemEnumId = 0x02A15B6C;
constexpr std::uint32_t CharacterScoreTypeEnumId = 0xDA4D2F50;
constexpr std::uint32_t PieceWorldEnumId = 0x3501B045;
constexpr std::uint32_t SoundGroupEnumId = 0xE0B0FD44;
constexpr std::uint32_t ShapeTypeEnumId = 0x2C89AFF2;
constexpr std::uint32_t PhysReasonEnumId = 0x0A56161F;
constexpr std::uint32_t CharacterGroupEnumId = 0x01A51A62;
constexpr std::uint32_t CharacterLayerEnumId = 0x01A51A63;
constexpr std::uint32_t MagnetTargetClassEnumId = 0x1E056D08;
constexpr std::uint32_t SplineInitEnumId = 0xA5DF1137;
constexpr std::uint32_t Vec2AxisEnumId = 0x4E216770;
constexpr std::uint32_t Vec3AxisEnumId = 0x39AAD068;
constexpr std::uint32_t Vec4AxisEnumId = 0xD16804FF;
constexpr std::uint32_t KeyTypeEnumId = 0xCEA9AD5F;

// "Action" of the scripted player-control action.
enum PlayerControlAction : std::int32_t
{
    PCA_Remove = 0,
    PCA_Restore = 1,
    PCA_Last = 2,
};

// "Speaker" of the global talk action.
enum SATalkGlobalSpeaker : std::int32_t
{
    TGS_Vorn = 0,
    TGS_Last = 1,
};

// Which creatures a score counts ("ScoreType" of characters, "SpawnScoreType" of spawners).
enum CharacterScoreType : std::int32_t
{
    CST_All = 0,
    CST_Male = 1,
    CST_Female = 2,
    CST_Other = 3,
};

// The world a piece belongs to ("WitchWorld").
enum PieceWorld : std::int32_t
{
    PW_Normal = 0,
    PW_Mountain = 1,
    PW_Ice = 2,
    PW_Volcano = 3,
    PW_Space = 4,
    PW_Last = 5,
};

// The shape of a dynamic body.
enum ShapeType : std::int32_t
{
    ST_Circle = 0,
    ST_Rect = 1,
    ST_Last = 2,
};

// Why a velocity was forced on a body.
enum PhysReason : std::int32_t
{
    PR_None = 0,
    PR_Flying = 1,
    PR_Wind = 2,
    PR_Fire = 3,
    PR_Explosion = 4,
    PR_Last = 5,
};

enum CharacterGroup : std::int32_t
{
    CG_Male = 0,
    CG_Female = 1,
    CG_Baby = 2,
    CG_BadGuy = 3,
    CG_SpaceCharacter = 4,
    CG_Last = 5,
};

// Which creatures a swallower takes.
enum CharacterLayer : std::int32_t
{
    CL_Good = 0,
    CL_Bad = 1,
    CL_All = 2,
    CL_Last = 3,
};

// What a magnet pulls.
enum MagnetTargetClass : std::int32_t
{
    MTC_Pinball = 0,
    MTC_Last = 1,
};

enum Vec2Axis : std::int32_t
{
    V2_X = 0,
    V2_Y = 1,
    V2_Last = 2,
};

enum Vec4Axis : std::int32_t
{
    V4_X = 0,
    V4_Y = 1,
    V4_Z = 2,
    V4_W = 3,
    V4_Last = 4,
};

// The kinds of transform keys; KT_Padded follows KT_Last.
enum KeyType : std::int32_t
{
    KT_Translation = 0,
    KT_Rotation = 1,
    KT_Scale = 2,
    KT_Last = 3,
    KT_Padded = 4,
};

// Registers, in this order: "SplineInit", "Vec2Axis", "Vec3Axis", "Vec4Axis", "PropType",
// "ParticleCoordinateSystem", "ParticleDirection", "ParticleOrientation", "ParticleTurnTo",
// "CharacterScoreType", "PieceWorld", "SoundGroup", "ShapeType", "PhysReason", "CharacterGroup",
// "CharacterLayer", "KeyType", "CutsceneItem". The first step of RegisterClasses.
void RegisterEnumerations();

// Constructing one registers "PropType" (or "SoundGroup"); they hold nothing.
struct PropTypeEnumRegistrar
{
    PropTypeEnumRegistrar();
};

struct SoundGroupEnumRegistrar
{
    SoundGroupEnumRegistrar();
};

} // namespace Vorn
