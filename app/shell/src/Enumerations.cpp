/*
 * Gives the enumeration registry the names and values of the game's enumerations. The functions
 * here hand their members to the Register template, which counts them and calls
 * EnumsManager::RegisterEnum. Two paths lead there: the static objects at the end run their
 * registrations before main, and RegisterEnumerations runs a list of its own when it is called.
 * Eight enumerations stand in both lists and so are handed over twice; of those here, the vector
 * axes come only with the call, and PlayerControlAction only before main.
 */
#include "Vorn/Enumerations.h"

#include "CF/PropType.h"
#include "Math/HermiteCurve3.h"
#include "Math/Vec3.h"
#include "New3D/ParticleEmitterProperties.h"
#include "System/EnumsManager.h"
#include "Vorn/CutsceneItem.h"
#include "Vorn/SoundPlayer.h"

namespace Vorn
{

namespace
{

// One call per enumeration; the count follows from the (name, value) pairs.
template <typename... Entries> void Register(const char* name, std::uint32_t id, Entries... entries)
{
    // Each VORN_ENTRY expands to two arguments, a name and an int, so three members make six
    // arguments and a count of 3. An odd number would leave a name without its value, so it does
    // not compile.
    static_assert(sizeof...(entries) % 2 == 0, "entries come in (name, value) pairs");
    System::EnumsManager::Inst().RegisterEnum(name, id, static_cast<int>(sizeof...(entries) / 2), entries...);
}

// A member's name is its C++ name.
#define VORN_ENTRY(member) #member, static_cast < int>(member)

void RegisterPlayerControlActionEnum()
{
    // The values come from the enumeration itself, so the order of the entries in such a list does
    // not change them.
    Register("PlayerControlAction", PlayerControlActionEnumId, VORN_ENTRY(PCA_Remove),
             VORN_ENTRY(PCA_Restore), VORN_ENTRY(PCA_Last));
}

void RegisterSATalkGlobalSpeakerEnum()
{
    Register("SATalkGlobalSpeaker", SATalkGlobalSpeakerEnumId, VORN_ENTRY(TGS_Vorn), VORN_ENTRY(TGS_Last));
}

void RegisterCutsceneItemEnum()
{
    Register("CutsceneItem", CutsceneItemEnumId, VORN_ENTRY(CI_None), VORN_ENTRY(CI_Bird),
             VORN_ENTRY(CI_BadGuy), VORN_ENTRY(CI_Last));
}

void RegisterCharacterScoreTypeEnum()
{
    // Listed without a closing _Last entry, unlike the other enumerations spelled out here, so the
    // count of 4 is that of the real choices.
    Register("CharacterScoreType", CharacterScoreTypeEnumId, VORN_ENTRY(CST_All), VORN_ENTRY(CST_Male),
             VORN_ENTRY(CST_Female), VORN_ENTRY(CST_Other));
}

void RegisterPieceWorldEnum()
{
    Register("PieceWorld", PieceWorldEnumId, VORN_ENTRY(PW_Normal), VORN_ENTRY(PW_Mountain),
             VORN_ENTRY(PW_Ice), VORN_ENTRY(PW_Volcano), VORN_ENTRY(PW_Space), VORN_ENTRY(PW_Last));
}

void RegisterShapeTypeEnum()
{
    Register("ShapeType", ShapeTypeEnumId, VORN_ENTRY(ST_Circle), VORN_ENTRY(ST_Rect), VORN_ENTRY(ST_Last));
}

void RegisterPhysReasonEnum()
{
    Register("PhysReason", PhysReasonEnumId, VORN_ENTRY(PR_None), VORN_ENTRY(PR_Flying), VORN_ENTRY(PR_Wind),
             VORN_ENTRY(PR_Fire), VORN_ENTRY(PR_Explosion), VORN_ENTRY(PR_Last));
}

void RegisterCharacterGroupEnum()
{
    Register("CharacterGroup", CharacterGroupEnumId, VORN_ENTRY(CG_Male), VORN_ENTRY(CG_Female),
             VORN_ENTRY(CG_Baby), VORN_ENTRY(CG_BadGuy), VORN_ENTRY(CG_SpaceCharacter), VORN_ENTRY(CG_Last));
}

void RegisterCharacterLayerEnum()
{
    Register("CharacterLayer", CharacterLayerEnumId, VORN_ENTRY(CL_Good), VORN_ENTRY(CL_Bad),
             VORN_ENTRY(CL_All), VORN_ENTRY(CL_Last));
}

void RegisterMagnetTargetClassEnum()
{
    Register("MagnetTargetClass", MagnetTargetClassEnumId, VORN_ENTRY(MTC_Pinball), VORN_ENTRY(MTC_Last));
}

void RegisterSplineInitEnum()
{
    using namespace Math;
    // The using directive lets the members be written without Math::. VORN_ENTRY makes the name
    // from the very text it is given, so a qualified member would be registered as
    // "Math::SI_NoInit".
    Register("SplineInit", SplineInitEnumId, VORN_ENTRY(SI_FullInit), VORN_ENTRY(SI_LengthInit),
             VORN_ENTRY(SI_SegmentLengthInit), VORN_ENTRY(SI_NoInit), VORN_ENTRY(SI_Last));
}

void RegisterVecAxisEnums()
{
    using namespace Math;
    Register("Vec2Axis", Vec2AxisEnumId, VORN_ENTRY(V2_X), VORN_ENTRY(V2_Y), VORN_ENTRY(V2_Last));
    // The three-component axes list a V3_W as well, which gives them five entries, as many as
    // Vec4Axis.
    Register("Vec3Axis", Vec3AxisEnumId, VORN_ENTRY(V3_X), VORN_ENTRY(V3_Y), VORN_ENTRY(V3_Z),
             VORN_ENTRY(V3_W), VORN_ENTRY(V3_Last));
    Register("Vec4Axis", Vec4AxisEnumId, VORN_ENTRY(V4_X), VORN_ENTRY(V4_Y), VORN_ENTRY(V4_Z),
             VORN_ENTRY(V4_W), VORN_ENTRY(V4_Last));
}

void RegisterKeyTypeEnum()
{
    // KT_Padded follows KT_Last and is registered too, so KT_Last is not the closing entry here.
    Register("KeyType", KeyTypeEnumId, VORN_ENTRY(KT_Translation), VORN_ENTRY(KT_Rotation),
             VORN_ENTRY(KT_Scale), VORN_ENTRY(KT_Last), VORN_ENTRY(KT_Padded));
}

// Constructing one runs a registration: the static registrations below, in their order.
struct StaticRegistration
{
    // The function runs while statics are initialised, so whatever it uses, the registry above
    // all, has to work before main.
    explicit StaticRegistration(void (*registration)()) { registration(); }
};

} // namespace

// The constructor does the whole job: making an object, static or local, is the call.
PropTypeEnumRegistrar::PropTypeEnumRegistrar()
{
    CF::RegisterPropTypeEnum();
}

SoundGroupEnumRegistrar::SoundGroupEnumRegistrar()
{
    Register("SoundGroup", SoundGroupEnumId, VORN_ENTRY(SG_Game), VORN_ENTRY(SG_Shouts),
             VORN_ENTRY(SG_Bounces), VORN_ENTRY(SG_Explosions), VORN_ENTRY(SG_Deaths), VORN_ENTRY(SG_Scores),
             VORN_ENTRY(SG_Bumps), VORN_ENTRY(SG_ObjectBreaks), VORN_ENTRY(SG_Triggers),
             VORN_ENTRY(SG_Triggerables), VORN_ENTRY(SG_Decoration), VORN_ENTRY(SG_Contact),
             VORN_ENTRY(SG_UI), VORN_ENTRY(SG_Continous), VORN_ENTRY(SG_EventMusic), VORN_ENTRY(SG_Last));
}

#undef VORN_ENTRY

void RegisterEnumerations()
{
    RegisterSplineInitEnum();
    RegisterVecAxisEnums();
    // This local and soundGroups below exist for what their constructors do at this point of the
    // sequence; nothing reads them afterwards.
    const PropTypeEnumRegistrar propTypes;
    New3D::RegisterParticleEnums();
    RegisterCharacterScoreTypeEnum();
    RegisterPieceWorldEnum();
    const SoundGroupEnumRegistrar soundGroups;
    RegisterShapeTypeEnum();
    RegisterPhysReasonEnum();
    RegisterCharacterGroupEnum();
    RegisterCharacterLayerEnum();
    RegisterKeyTypeEnum();
    RegisterCutsceneItemEnum();
}

namespace
{

// Before main, in this order. "PieceSkin" and the class "PieceChildren" register from the pieces' own
// units; where they fall among these follows the link order.
const StaticRegistration s_PlayerControlAction(&RegisterPlayerControlActionEnum);
const StaticRegistration s_SATalkGlobalSpeaker(&RegisterSATalkGlobalSpeakerEnum);
const StaticRegistration s_CutsceneItem(&RegisterCutsceneItemEnum);
const StaticRegistration s_CharacterScoreType(&RegisterCharacterScoreTypeEnum);
const StaticRegistration s_PieceWorld(&RegisterPieceWorldEnum);
// Statics of one unit are initialised in the order of their definitions, so moving one of these
// lines moves its registration.
const SoundGroupEnumRegistrar s_SoundGroup;
const StaticRegistration s_ShapeType(&RegisterShapeTypeEnum);
const StaticRegistration s_PhysReason(&RegisterPhysReasonEnum);
const StaticRegistration s_CharacterGroup(&RegisterCharacterGroupEnum);
const StaticRegistration s_CharacterLayer(&RegisterCharacterLayerEnum);
const StaticRegistration s_MagnetTargetClass(&RegisterMagnetTargetClassEnum);

} // namespace

} // namespace Vorn
