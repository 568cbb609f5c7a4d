// The crusher: waits at home, shoots out along its line when a victim comes into it or the channel of its
// colour fires, kills victims inside its damage zone, and comes back. A moving one drives its body out and
// home; a fixed one keeps its body still and lets its animations' ends move it from state to state.
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/DX8Material.h"
#include "System/ClassId.h"
#include "System/ManagedPointer.h"
#include "System/TString.h"
#include "Vorn/Triggerable.h"

#include <cstdint>

namespace Anim
{
class AnimLeafKeyFramedAnimation;
}
namespace Msg
{
class Message;
}

namespace Vorn
{

// The states form a ring: Idle, Falling, Crushing, GoingBack and Idle again. The two kinds of
// killer walk it differently. With a moving one, where the body has got to matters, so home, line
// and arrival tolerances count. With a fixed one the body gives no such sign, and the ends of its
// animations send "Crush", "Backup" and "Idle" to OnSpecial instead. AddEndEvent does nothing for
// a null leaf, so a fixed killer that lacks an animation gets no message from it to leave that
// state.
class Killer : public Triggerable
{
    CF_DECLARE_CLASS(Killer, Triggerable, 0x02612345)
public:
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;

    // Unscoped with a fixed 32-bit type, so the values convert freely to the plain integer kept in
    // m_State. LineKiller has its own State with other meanings (1 is Falling here, Attacking
    // there), so compare a number from GetState only with the enum of the same class.
    enum State : std::int32_t
    {
        Idle = 0,
        // On the way out along the world direction, which is down only by default; a turned piece
        // or another Direction can make this state move sideways or up.
        Falling = 1,
        Crushing = 2,
        GoingBack = 3
    };

    // "OnSpecial": "Backup", "Crush" and, for a fixed killer, "Idle".
    void OnSpecial(System::EntityId sender, const Msg::Message& message);
    // "OnTouch": crush on ground, kill in the zone, stop on what is ahead, or react to a hit while waiting.
    void OnTouch(System::EntityId sender, const Msg::Message& message);
    // "OnTrigger": a trigger of the killer's colour fired in its mini-level.
    void OnTrigger(System::EntityId sender, const Msg::Message& message);

    void OnInitialized() override;
    // The class declares no destructor, and destroying the raw leaf and material members runs no
    // code for the leaves, so any explicit letting go belongs here.
    void OnDestructed() override;
    void OnGameStart(IPhysicsWorld* world) override;
    // dt in milliseconds.
    void Update(float dt) override;
    // The world direction is derived from the transform, so a turn of the piece makes the stored
    // one out of date.
    void TransformUpdated() override;
    void DrawHelpers(Entities::Camera& camera, unsigned cameraUpdateFlags, bool fromEditor) override;
    bool AcceptsContactWith(RigidBody* other) override;
    // The last "DAMA" box of the model becomes the damage zone.
    void OnCollisionModelLoaded(CollisionModel& model) override;
    // Answers from a stored flag, not from the colour's channel at the moment of the call as
    // LineKiller does; the result is only as fresh as the last write to m_Triggered.
    bool IsTriggered() override { return m_Triggered; }

    // Whether the piece is out of reach of the killer's blow now.
    bool IsSafeFromCrush(RigidBody& piece);

    std::int32_t GetState() const { return m_State; }
    bool IsReady() const { return m_Ready; }
    // A reference into the killer: it follows later changes of home and must not outlive the
    // piece.
    const Math::Vec2& GetHome() const { return m_Home; }
    const Math::Vec2& GetWorldDirection() const { return m_WorldDirection; }
    float GetArrowChronometer() const { return m_ArrowChronometer; }
    Anim::AnimLeafKeyFramedAnimation* GetIdleLeaf() const { return m_IdleLeaf; }
    Anim::AnimLeafKeyFramedAnimation* GetFallLeaf() const { return m_FallLeaf; }
    Anim::AnimLeafKeyFramedAnimation* GetCrushLeaf() const { return m_CrushLeaf; }
    Anim::AnimLeafKeyFramedAnimation* GetTakeoffLeaf() const { return m_TakeoffLeaf; }

    // ---- properties

    const float& GetSpeedScale() const { return m_SpeedScale; }
    void SetSpeedScale(const float& v) { m_SpeedScale = v; }
    const float& GetReach() const { return m_Reach; }
    void SetReach(const float& v) { m_Reach = v; }
    const float& GetPenaltyVelocity() const { return m_PenaltyVelocity; }
    void SetPenaltyVelocity(const float& v) { m_PenaltyVelocity = v; }
    const Math::Vec3& GetDamageZoneMin() const { return m_DamageZoneMin; }
    // Stored as given: the corners are not sorted, so the caller keeps each component of the
    // minimum at or below that of the maximum.
    void SetDamageZoneMin(const Math::Vec3& v) { m_DamageZoneMin = v; }
    const Math::Vec3& GetDamageZoneMax() const { return m_DamageZoneMax; }
    void SetDamageZoneMax(const Math::Vec3& v) { m_DamageZoneMax = v; }
    const float& GetReattackRatio() const { return m_ReattackRatio; }
    void SetReattackRatio(const float& v) { m_ReattackRatio = v; }
    const float& GetReachTolerance() const { return m_ReachTolerance; }
    void SetReachTolerance(const float& v) { m_ReachTolerance = v; }
    const float& GetCheckWait() const { return m_CheckWait; }
    void SetCheckWait(const float& v) { m_CheckWait = v; }
    const float& GetActionThickness() const { return m_ActionThickness; }
    void SetActionThickness(const float& v) { m_ActionThickness = v; }
    const float& GetStuckDuration() const { return m_StuckDuration; }
    void SetStuckDuration(const float& v) { m_StuckDuration = v; }
    const float& GetStuckRadius() const { return m_StuckRadius; }
    void SetStuckRadius(const float& v) { m_StuckRadius = v; }
    const Math::Vec2& GetDirection() const { return m_Direction; }
    // Stores the line in the piece's own frame and leaves m_WorldDirection as it was. The length
    // does not matter, since WorldDirectionOf normalises: (0, -5) and (0, -1) give the same line.
    // A zero vector stays zero and gives no line at all.
    void SetDirection(const Math::Vec2& v) { m_Direction = v; }
    const System::ClassId& GetAttacked() const { return m_Attacked; }
    void SetAttacked(const System::ClassId& v) { m_Attacked = v; }
    const float& GetFallVelocity() const { return m_FallVelocity; }
    void SetFallVelocity(const float& v) { m_FallVelocity = v; }
    const float& GetTakeoffVelocity() const { return m_TakeoffVelocity; }
    void SetTakeoffVelocity(const float& v) { m_TakeoffVelocity = v; }
    const float& GetMinDistForAction() const { return m_MinDistForAction; }
    void SetMinDistForAction(const float& v) { m_MinDistForAction = v; }
    const float& GetArrivedDist() const { return m_ArrivedDist; }
    void SetArrivedDist(const float& v) { m_ArrivedDist = v; }
    const float& GetArrivedAngle() const { return m_ArrivedAngle; }
    void SetArrivedAngle(const float& v) { m_ArrivedAngle = v; }
    const bool& GetHasDamage() const { return m_HasDamage; }
    void SetHasDamage(const bool& v) { m_HasDamage = v; }
    const float& GetAnimDamage() const { return m_AnimDamage; }
    void SetAnimDamage(const float& v) { m_AnimDamage = v; }
    const float& GetEndBlendDist() const { return m_EndBlendDist; }
    void SetEndBlendDist(const float& v) { m_EndBlendDist = v; }
    const float& GetStartBlendDist() const { return m_StartBlendDist; }
    void SetStartBlendDist(const float& v) { m_StartBlendDist = v; }
    const System::TString& GetIdleAnim() const { return m_IdleAnim; }
    void SetIdleAnim(const System::TString& v) { m_IdleAnim = v; }
    const System::TString& GetFallAnim() const { return m_FallAnim; }
    void SetFallAnim(const System::TString& v) { m_FallAnim = v; }
    const System::TString& GetCrushAnim() const { return m_CrushAnim; }
    void SetCrushAnim(const System::TString& v) { m_CrushAnim = v; }
    const System::TString& GetTakeoffAnim() const { return m_TakeoffAnim; }
    void SetTakeoffAnim(const System::TString& v) { m_TakeoffAnim = v; }
    const float& GetArrowEndSize() const { return m_ArrowEndSize; }
    void SetArrowEndSize(const float& v) { m_ArrowEndSize = v; }
    const float& GetArrowAlpha() const { return m_ArrowAlpha; }
    void SetArrowAlpha(const float& v) { m_ArrowAlpha = v; }
    const float& GetArrowGurth() const { return m_ArrowGurth; }
    void SetArrowGurth(const float& v) { m_ArrowGurth = v; }
    const float& GetArrowVInc() const { return m_ArrowVInc; }
    void SetArrowVInc(const float& v) { m_ArrowVInc = v; }
    const float& GetArrowChronometerScale() const { return m_ArrowChronometerScale; }
    void SetArrowChronometerScale(const float& v) { m_ArrowChronometerScale = v; }
    const MaterialHandle& GetArrowMaterial() const { return m_ArrowMaterial; }
    void SetArrowMaterial(const MaterialHandle& v) { m_ArrowMaterial = v; }

private:
    // Must run again after either the transform or Direction changes. With the default (0, -1), a
    // piece turned a quarter counterclockwise gets (1, 0).
    void UpdateWorldDirection();
    void KeepOnLine();
    void LookForVictim();
    void StartAttack();
    void Crush();
    void GoBack();
    void Arrive();
    // The kill message is delivered at once, so the victim may already have reacted when this
    // returns; code going through a list of pieces must allow for that.
    void Kill(RigidBody& victim);
    // Tells the kind of killer, not whether it is in motion: a moving killer waiting at home still
    // gives true. It is read from the Fixed property at each call, so nothing is cached.
    bool IsMoving() const { return !GetFixed(); }
    bool IsOfAttackedClass(RigidBody& piece) const;
    Math::Vec2 Position2D() const;

    float m_SpeedScale = 1.0f;
    // Measured along the unit world direction: from a home at (10, 20) with the default line, a
    // reach of 15 ends at (10, 5).
    float m_Reach = 15.0f;
    float m_PenaltyVelocity = 100.0f;
    // Both corners start at zero, a box without size, until the properties or a "DAMA" box of the
    // model fill them; the model's box replaces values set before it loads.
    Math::Vec3 m_DamageZoneMin{0.0f, 0.0f, 0.0f};
    Math::Vec3 m_DamageZoneMax{0.0f, 0.0f, 0.0f};
    float m_ReattackRatio = 0.7f;
    float m_ReachTolerance = 2.0f;
    // In the milliseconds of Update's dt this is about 15 looks a second, which spares a search
    // for victims at every frame.
    float m_CheckWait = 66.6667f;
    float m_ActionThickness = 7.5f;
    float m_StuckDuration = 1500.0f;
    float m_StuckRadius = 2.0f;
    Math::Vec2 m_Direction{0.0f, -1.0f};
    // A class id, not a name. LineKiller starts with the same value, so both hunt the same class
    // unless a level sets another.
    System::ClassId m_Attacked = 0x0671B441;
    float m_FallVelocity = 50.0f;
    // Slower than the way out: in units a second, a full reach of 15 takes 0.3 s at 50 and 1.5 s
    // at 10.
    float m_TakeoffVelocity = 10.0f;
    float m_MinDistForAction = 1.0f;
    // A tolerance is needed because a simulated body seldom comes to rest on exactly the stored
    // floating-point home.
    float m_ArrivedDist = 0.1f;
    float m_ArrivedAngle = 0.02f;
    bool m_HasDamage = false;
    float m_AnimDamage = 1.0f;
    float m_EndBlendDist = 2.0f;
    float m_StartBlendDist = 5.0f;
    System::TString m_IdleAnim{"idle"};
    System::TString m_FallAnim{"fall"};
    System::TString m_CrushAnim{"crush"};
    System::TString m_TakeoffAnim{"takeoff"};
    float m_ArrowEndSize = 2.0f;
    float m_ArrowAlpha = 0.8f;
    float m_ArrowGurth = 1.25f;
    float m_ArrowVInc = 0.1f;
    // Turns the arrow's clock into the texture start: a clock of 2500 milliseconds gives 2.5.
    float m_ArrowChronometerScale = 0.001f;
    MaterialHandle m_ArrowMaterial;

    std::int32_t m_State = Idle;
    bool m_Triggered = false;
    bool m_Ready = true;
    // Starts at the world origin, which is not the placed position; it means nothing until home
    // has been recorded.
    Math::Vec2 m_Home{0.0f, 0.0f};
    Math::Vec2 m_StartHeading{0.0f, 0.0f};
    Math::Vec2 m_WorldDirection{0.0f, 0.0f};
    Math::Vec2 m_StuckPoint{0.0f, 0.0f};
    float m_StuckTimer = 0.0f;
    float m_CheckTimer = 0.0f;
    float m_ArrowChronometer = 0.0f;
    // The four leaves stay null until looked up by the names above, so check each before use.
    Anim::AnimLeafKeyFramedAnimation* m_IdleLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_FallLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_CrushLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_TakeoffLeaf = nullptr;
};

} // namespace Vorn
