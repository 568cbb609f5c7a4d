/*
 * Defines what creatures have in common: the table of properties, events and message handlers, the
 * setup at construction and game start, and the bookkeeping for protection, saving and scoring.
 * OnInitialized clears the state of one life, and OnGameStart then prepares the physics pieces,
 * the point of interest and the glow. Incoming messages are unpacked by small handlers that call
 * Kill or change the move state. Results leave through EmitScoreEvent, which the saving code here
 * and the death code share. Two mini level ids tie saving to collisions: once they differ, a good
 * creature stops touching most pieces.
 */
#include "Vorn/Character.h"

#include "CF/MetaData.h"
#include "Effects/EffectInstance.h"
#include "Entities/EntitiesManager.h"
#include "Msg/Message.h"
#include "New3D/DX8Material.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/PointOfInterest.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/VelForcer.h"
#include "Vorn/VornObject.h"

#include <cmath>
#include <cstring>

namespace Vorn
{

CF_IMPLEMENT_CLASS_CUSTOM(Character, "Character", 1)
CF_GENERATE_SERIALIZE(Character)
CF_GENERATE_COPY_FROM(Character)

namespace
{

// The body flag DynamicBody raises; creatures are placed by their own transform.
constexpr int DynamicBodyDrawFlag = 2;

// Rows: the first group; columns: the second.
constexpr std::int32_t GroupRelations[5][5] = {
    {0, 16, 8, -16, 0}, {8, 0, 16, -16, 0}, {8, 16, 8, 32, 0}, {-16, -24, -32, 0, 0}, {0, 0, 0, -32, 0},
};

} // namespace

// Each entry ties a name to a getter, a setter and usually a default, with metadata giving the
// allowed range. The quoted names are the keys by which data refers to the properties, so renaming
// one cuts it off from existing data. The setters do not get the range from here, so code that
// calls them directly can pass values outside it.
void Character::Describe(CF::ClassBuilder<Character>& c)
{
    using C = Character;
    // The value picks a row or column of GroupRelations, so it decides who may eat whom.
    c.Property<CF::PRT_Enum>("Group", &C::GetGroupProperty, &C::SetGroup, CG_Male)
        .AddMeta<CF::MetaEnumId>(CharacterGroupEnumId);
    c.Property<CF::PRT_Float>("AnimSpeedScale", &C::GetAnimSpeedScale, &C::SetAnimSpeedScale, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("IdleEnterSpeed", &C::GetIdleEnterSpeed, &C::SetIdleEnterSpeed, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("IdleExitSpeed", &C::GetIdleExitSpeed, &C::SetIdleExitSpeed, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("TurnKS", &C::GetTurnKS, &C::SetTurnKS, 250.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("TurnKD", &C::GetTurnKD, &C::SetTurnKD, 15.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("FixedConstraintKS", &C::GetFixedConstraintKS, &C::SetFixedConstraintKS, 250.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("FixedConstraintKD", &C::GetFixedConstraintKD, &C::SetFixedConstraintKD, 15.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("MinSpeedForYawChange", &C::GetMinSpeedForYawChange,
                              &C::SetMinSpeedForYawChange, 3.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("StopFlyingVelocity", &C::GetStopFlyingVelocity, &C::SetStopFlyingVelocity,
                              50.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("MinVelocityToFly", &C::GetMinVelocityToFly, &C::SetMinVelocityToFly, 40.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 200.0f);
    c.Property<CF::PRT_Float>("FallTime", &C::GetFallTime, &C::SetFallTime, 200.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 500.0f);
    c.Property<CF::PRT_Float>("LandMinSpeed", &C::GetLandMinSpeed, &C::SetLandMinSpeed, 0.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("MinSpeedScale", &C::GetMinSpeedScale, &C::SetMinSpeedScale, 0.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("MaxSpeedScale", &C::GetMaxSpeedScale, &C::SetMaxSpeedScale, 3.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("NotMovingWhenAttachedSpeed", &C::GetNotMovingWhenAttachedSpeed,
                              &C::SetNotMovingWhenAttachedSpeed, 0.9f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("MinYRatioForDetach", &C::GetMinYRatioForDetach, &C::SetMinYRatioForDetach,
                              0.6f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Float>("MinAccelDiffForDetach", &C::GetMinAccelDiffForDetach,
                              &C::SetMinAccelDiffForDetach, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("SmokeTime", &C::GetSmokeTime, &C::SetSmokeTime, 2500.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_ManagedPtr>("SmokeEffect", &C::GetSmokeEffect, &C::SetSmokeEffect)
        .AddMeta<CF::MetaSubType>(Effects::EffectInstance::ResourceClassId);
    c.Property<CF::PRT_Float>("DesintegrateSpeed", &C::GetDesintegrateSpeed, &C::SetDesintegrateSpeed, 100.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    // An impact above this limit kills. A negative value switches the impact test off in both
    // touch handlers, though the range given here starts at 0.
    c.Property<CF::PRT_Float>("MaxDamage", &C::GetMaxDamage, &C::SetMaxDamage, 150.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    // Replaces MaxDamage while the creature flies, so with the defaults an impact of 200 kills a
    // walking creature but not a flying one.
    c.Property<CF::PRT_Float>("MaxDamageWhenFlying", &C::GetMaxDamageWhenFlying, &C::SetMaxDamageWhenFlying,
                              300.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 2000.0f);
    // Impacts above this but not above the deadly limit only play a hit reaction; with the
    // defaults that is more than 50 and up to 150 for a creature that is not flying.
    c.Property<CF::PRT_Float>("AnimDamage", &C::GetAnimDamage, &C::SetAnimDamage, 50.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    // Together with MinEatDist this forms the ring in which BadGuyAI accepts prey, measured
    // between the two body origins. A minimum larger than the reach leaves no distance at which
    // eating works.
    c.Property<CF::PRT_Float>("EatReach", &C::GetEatReach, &C::SetEatReach, 4.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("MinEatDist", &C::GetMinEatDist, &C::SetMinEatDist, 0.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    // Only half of the answer: the CanGrab method also requires that nothing holds the creature.
    c.Property<CF::PRT_Bool>("CanGrab", &C::GetCanGrab, &C::SetCanGrab, true);
    c.Property<CF::PRT_Bool>("Detaches", &C::GetDetaches, &C::SetDetaches, true);
    c.Property<CF::PRT_Float>("GrabReach", &C::GetGrabReach, &C::SetGrabReach, 7.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("NotMovingFallTime", &C::GetNotMovingFallTime, &C::SetNotMovingFallTime,
                              2000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_Float>("RegrabTime", &C::GetRegrabTime, &C::SetRegrabTime, 4000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_Float>("VelFrameLerp", &C::GetVelFrameLerp, &C::SetVelFrameLerp, 0.05f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Float>("MaxAttachedSpeed", &C::GetMaxAttachedSpeed, &C::SetMaxAttachedSpeed, 10.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("DetachSpeed", &C::GetDetachSpeed, &C::SetDetachSpeed, 5.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("MinSpeedForDetach", &C::GetMinSpeedForDetach, &C::SetMinSpeedForDetach, 5.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    // The range pins y to 0, so the direction can only be chosen along x.
    c.Property<CF::PRT_Vec2>("DefaultDirection", &C::GetDefaultDirection, &C::SetDefaultDirection,
                             Math::Vec2(1.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2(-1.0f, 0.0f), Math::Vec2(1.0f, 0.0f));
    // This is the base speed. GetWalkSpeed multiplies it by the current speed factor.
    c.Property<CF::PRT_Float>("WalkSpeed", &C::GetWalkSpeed, &C::SetWalkSpeed, 7.0f);
    c.Property<CF::PRT_Float>("AlternateDirectionTime", &C::GetAlternateDirectionTime,
                              &C::SetAlternateDirectionTime, 250.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    // Scales the speed towards the ground before it is compared with the damage limits. With the
    // default 3 and a MaxDamage of 150, a creature that is not flying dies above a speed of 50.
    c.Property<CF::PRT_Float>("GroundDamageFactor", &C::GetGroundDamageFactor, &C::SetGroundDamageFactor,
                              3.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    // Without this flag CountsForScore refuses every kind, and the death code also uses it to
    // choose which achievement counter to raise.
    c.Property<CF::PRT_Bool>("Scores", &C::GetScoresProperty, &C::SetScores, false);
    c.Property<CF::PRT_Enum>("ScoreType", &C::GetScoreType, &C::SetScoreType, CST_Other)
        .AddMeta<CF::MetaEnumId>(CharacterScoreTypeEnumId);
    // Effects given by name may stay empty; CreateDirectedEffect then creates nothing.
    c.Property<CF::PRT_String>("BumpEffect", &C::GetBumpEffect, &C::SetBumpEffect);
    c.Property<CF::PRT_String>("DeathEffect", &C::GetDeathEffect, &C::SetDeathEffect);
    c.Property<CF::PRT_String>("DesintegratedEffect", &C::GetDesintegratedEffect, &C::SetDesintegratedEffect);
    c.Property<CF::PRT_String>("FartedEffect", &C::GetFartedEffect, &C::SetFartedEffect);
    c.Property<CF::PRT_String>("SlicedEffect", &C::GetSlicedEffect, &C::SetSlicedEffect);
    c.Property<CF::PRT_String>("SmokedEffect", &C::GetSmokedEffect, &C::SetSmokedEffect);
    // Has no effect at game start unless UseGlowEffect is set as well.
    c.Property<CF::PRT_ManagedPtr>("GlowEffect", &C::GetGlowEffect, &C::SetGlowEffect)
        .AddMeta<CF::MetaSubType>(Effects::EffectInstance::ResourceClassId);
    c.Property<CF::PRT_Bool>("UseGlowEffect", &C::GetUseGlowEffect, &C::SetUseGlowEffect, false);
    // Converted to an unsigned number when it is applied, so a negative priority would turn into a
    // huge one; the range keeps it at 1 or more.
    c.Property<CF::PRT_Int>("PoiAttachPriority", &C::GetPoiAttachPriority, &C::SetPoiAttachPriority, 5)
        .AddMeta<CF::MetaMinMaxInt>(1, 100);
    // The two attach offsets are handed to the point of interest together with the creature's id,
    // not as places in the world.
    c.Property<CF::PRT_Vec3>("PoiAttachPositionOffset", &C::GetPoiAttachPositionOffset,
                             &C::SetPoiAttachPositionOffset, Math::Vec3(20.0f, 10.0f, 20.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("PoiAttachLookatOffset", &C::GetPoiAttachLookatOffset,
                             &C::SetPoiAttachLookatOffset, Math::Vec3(0.0f, 0.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Float>("PoiAttachElapseTimeWhenDetached", &C::GetPoiAttachElapseTimeWhenDetached,
                              &C::SetPoiAttachElapseTimeWhenDetached, 2000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 20000.0f);
    c.Property<CF::PRT_Float>("PoiAttachZoomFactor", &C::GetPoiAttachZoomFactor, &C::SetPoiAttachZoomFactor,
                              1.3f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 10.0f);
    c.Property<CF::PRT_Int>("PoiDiePriority", &C::GetPoiDiePriority, &C::SetPoiDiePriority, 6)
        .AddMeta<CF::MetaMinMaxInt>(1, 100);
    // Unlike the attach offsets, these are added to the body's origin at the moment of death and
    // passed with id 0. For a death at (5, 2, 0) the default gives the fixed position (5, 12, 50).
    c.Property<CF::PRT_Vec3>("PoiDiePositionOffset", &C::GetPoiDiePositionOffset, &C::SetPoiDiePositionOffset,
                             Math::Vec3(0.0f, 10.0f, 50.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("PoiDieLookatOffset", &C::GetPoiDieLookatOffset, &C::SetPoiDieLookatOffset,
                             Math::Vec3(0.0f, 0.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    // Copied unscaled into the point's RemainingTime when the creature dies.
    c.Property<CF::PRT_Float>("PoiDieElapseTime", &C::GetPoiDieElapseTime, &C::SetPoiDieElapseTime, 1000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_Float>("PoiDieZoomFactor", &C::GetPoiDieZoomFactor, &C::SetPoiDieZoomFactor, 1.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 10.0f);
    c.Property<CF::PRT_ManagedPtr>("LostArrowMaterialLeft", &C::GetLostArrowMaterialLeft,
                                   &C::SetLostArrowMaterialLeft)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Property<CF::PRT_ManagedPtr>("LostArrowMaterialRight", &C::GetLostArrowMaterialRight,
                                   &C::SetLostArrowMaterialRight)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    // Kill multiplies this by 1000 before handing it to the respawn action, so the default 0.5
    // becomes 500. The other times in this table are not written in this smaller unit.
    c.Property<CF::PRT_Float>("RespawnTime", &C::GetRespawnTime, &C::SetRespawnTime, 0.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.5f, 10.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:RESPAWNTIME"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));

    c.Event(GroundStateChangedEvent, "GroundStateChanged");
    c.Event(DiedEvent, "Died");
    c.Event(SavedEvent, "Saved");
    c.Event(MiniLevelSavedEvent, "MiniLevelSaved");
    c.Event(KilledWhileSavedEvent, "KilledWhileSaved");
    c.Response(KillMessage, &C::OnKill, "OnKill");
    // Locking goes to the handler of this class, which calls Animated::OnLock itself; dropping
    // that call would lose the base behaviour.
    c.Response(LockMessage, &C::OnCharacterLock, "OnLock");
    c.Response(TouchEvent, &C::OnCharacterTouch, "OnTouch");
    c.Response(AttachMessage, &C::OnAttach, "OnAttach");
    c.Response(NextMiniLevelMessage, &C::OnNextMiniLevel, "OnNextMiniLevel");
}

Character::Character() : Animated()
{
    CF::ClassLevel<Character>::ConstructDefaults(*this);
    // Has to follow the base constructor, which leads to the flag being raised. Only that one bit
    // is removed: flags of 7 become 5.
    SetRenderFlags(GetRenderFlags() & ~DynamicBodyDrawFlag);
}

Character::Character(const Character& source) : Animated(source)
{
    CF::ClassLevel<Character>::ConstructCopy(*this, source);
    // The source's flags may arrive with the copy, so the bit is cleared here as well.
    SetRenderFlags(GetRenderFlags() & ~DynamicBodyDrawFlag);
}

// Points of interest stay with their manager.
Character::~Character() = default;

std::int32_t Character::GetGroupRelation(CharacterGroup first, CharacterGroup second)
{
    // "Group" comes from level files, so the groups are checked.
    if (first < CG_Male || first >= CG_Last || second < CG_Male || second >= CG_Last)
        return 0;
    // The order of the arguments matters because the table is not symmetric: groups 0 and 1 give
    // 16 one way and 8 the other. Negative values mark prey for BadGuyAI, so the 0 returned for a
    // group outside the table never makes anyone edible. A new group needs a new row and column,
    // or the check above would let the index run past the table.
    return GroupRelations[first][second];
}

// ---- small answers

bool Character::CanGrab()
{
    return m_CanGrab && GetHolder() == 0;
}

bool Character::CountsForScore(int kind)
{
    // CST_All matches whatever the score type is, but still only for a creature that scores.
    return m_Scores && (kind == CST_All || kind == m_ScoreType);
}

const float& Character::GetWalkSpeed() const
{
    // The result is kept in a member because the method returns a reference. It is worked out anew
    // on each call, so a reference kept from earlier changes with the next call. A speed of 7 with
    // a factor of 0.5 gives 3.5.
    m_EffectiveWalkSpeed = m_WalkSpeed * m_SpeedFactor;
    return m_EffectiveWalkSpeed;
}

float Character::GetMoveSpeed()
{
    return GetWalkSpeed();
}

// Makes both ids equal, which undoes the difference that SetSavedForMiniLevel creates and lets a
// good creature collide normally again.
void Character::SetMiniLevelId(std::int32_t id)
{
    m_MiniLevelId = id;
    m_CountingMiniLevelId = id;
}

bool Character::AcceptsContactWith(RigidBody* other)
{
    // A good creature whose two ids differ passes through other pieces, except those with physics
    // disabled or used for the mini level transition. These, and a null piece, are left to the
    // base class to decide.
    if (IsGoodCreature() && m_CountingMiniLevelId != m_MiniLevelId && other && !other->IsPhysicsDisabled() &&
        !other->GetIsUsedForMiniLevelTransition())
        return false;
    return Animated::AcceptsContactWith(other);
}

// ---- life

void Character::OnInitialized()
{
    Animated::OnInitialized();
    m_GroundState = Airborne;
    SetReportAvoidCollisionEnd(true);
    // The pointers start out null and stay so until a manager supplies the points, which is why
    // they are tested before each use.
    m_AttachPoi = nullptr;
    m_DiePoi = nullptr;
    m_PresencePoi = nullptr;
    m_LaunchPoi = nullptr;
    // The two ids start out different, so the rule in AcceptsContactWith already applies to a good
    // creature until SetMiniLevelId makes them equal.
    m_MiniLevelId = -1;
    m_CountingMiniLevelId = 0;
    m_SeenOnScreen = false;
}

void Character::OnDestructed()
{
    Animated::OnDestructed();
}

void Character::OnGameStart(IPhysicsWorld* world)
{
    Animated::OnGameStart(world);
    m_Lost = false;
    for (VornObject* object : GetObjects())
    {
        // Automatic disabling would let the physics engine put a body to sleep once it rests, and
        // a sleeping body is no longer simulated. Objects without a body have nothing to switch.
        if (object->HasBody())
            object->SetAutoDisable(false);
        // A callback that is already set is kept. The object itself is passed as the context of
        // the filter.
        if (!object->GetResponseCallback())
            object->SetResponseCallback(&PieceCollisionFilter, object);
    }
    if (PointOfInterestManager* pois = PointOfInterestManager::Inst())
    {
        // Add may leave the pointer null, so the point is filled in only after the test below.
        // Without a manager the creature simply has no point of interest.
        pois->Add(m_PresencePoi);
        if (m_PresencePoi)
        {
            m_PresencePoi->SetPosition(Math::Vec3(20.0f, 10.0f, 30.0f), GetId());
            m_PresencePoi->SetLookat(Math::Vec3(0.0f, 5.0f, 0.0f), GetId());
            // A good creature claims the exclusive priority; others keep the one the point came
            // with.
            if (IsGoodCreature())
                m_PresencePoi->SetPriority(PointOfInterest::ExclusivePriority);
        }
    }
    if (m_UseGlowEffect)
        if (Effects::EffectInstance* glow = m_GlowEffect.Get())
        {
            glow->Restart();
            // The second switch: the creature places the glow itself as it draws it.
            glow->SetFollowsOwner(false);
        }
}

// ---- message handlers

void Character::OnKill(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (!m_Alive)
        return;
    const Math::Vec3& direction = message.GetVectorData();
    // The layout senders must follow: the integer is the kind of death, the string the animation,
    // the boolean whether the creature is removed, x and y of the vector the effect's direction.
    // Any float above 0 forces the death through protection.
    Kill(message.GetIntData(), message.GetStringData(), message.GetBoolData(),
         Math::Vec2(direction.x, direction.y), message.GetFloatData() > 0.0f);
}

void Character::OnCharacterLock(System::EntityId sender, const Msg::Message& message)
{
    Animated::OnLock(sender, message);
    // Asked after the base handler has run, so the answer reflects the lock just applied. A
    // creature in a scripted animation is put into idle, so its former move state does not carry
    // on beneath it.
    if (IsAnimationScripted())
        ChangeMoveState("idle", true);
}

void Character::OnNextMiniLevel(System::EntityId /*sender*/, const Msg::Message& /*message*/)
{
    // From here on a death no longer counts as one of a saved creature. The mini level ids are
    // left alone; SetMiniLevelId brings those together.
    m_SavedForMiniLevel = false;
}

// ---- zones and saving

void Character::EnterZone()
{
    // A count rather than a flag, so overlapping zones add up. Kill refuses unforced deaths while
    // it is above zero.
    ++m_ProtectionCount;
    // The move state changes only if the release succeeded; otherwise the creature stays in the
    // state it had.
    if (GetHolder() != 0 && VelForcer::ReleaseFromHolder(*this))
        ChangeMoveState("normal", true);
}

void Character::SetSavedForMiniLevel()
{
    m_SavedForMiniLevel = true;
    // Moving one ahead, for example from 2 to 3, is what makes AcceptsContactWith start refusing
    // contacts.
    m_CountingMiniLevelId = m_MiniLevelId + 1;
    // Sent after the flag and the id are set, so whoever handles the event finds the creature
    // already saved.
    EmitScoreEvent(MiniLevelSavedEvent, false, 0);
    m_WinAnimationCountdown = 1.0f;
}

// Builds the events for saving and dying in one format: the boolean says whether the creature
// scores, the float carries its score type, and the integer holds the kind of death only if
// withKind is set.
void Character::EmitScoreEvent(unsigned eventId, bool withKind, int kind)
{
    Msg::Message event(eventId);
    event.SetEvent(true);
    const auto label = m_EventTable->find(eventId);
    // An event missing from the table is still sent, just without a label.
    if (label != m_EventTable->end())
        event.SetScriptLabel(label->second);
    event.SetBoolData(m_Scores);
    if (withKind)
        event.SetIntData(kind);
    // The score type travels as the bits of its 32-bit value.
    const std::int32_t type = m_ScoreType;
    float bits = 0.0f;
    // The receiver has to copy the bits back in the same way. Read as a number, a type of 3 would
    // be a tiny fraction close to zero, not 3.0.
    std::memcpy(&bits, &type, sizeof bits);
    event.SetFloatData(bits);
    EmitEvent(event, true);
}

} // namespace Vorn
