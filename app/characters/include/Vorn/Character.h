// The creature: an animated piece that walks, falls, flies and hangs under its move states, that the
// player brings to safety (or that hunts the others, for bad guys). It keeps its facing as a damped spring
// on a yaw angle, tracks its ground contact as a ground state its move states follow, dies by kind with
// animations, effects, sounds and events, is protected by creature zones and saved for mini-levels. The
// game reaches it only through Vorn::ICreature.
//
// Order of a level: properties set, OnInitialized (move machine, ground state 0), OnGameStart, then Update
// each fixed step; Kill makes it dead for good.
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/ManagedPointer.h"
#include "System/TString.h"
#include "Vorn/Animated.h"
#include "Vorn/Enumerations.h"
#include "Vorn/ICreature.h"

#include <cstdint>

namespace Effects
{
class EffectInstance;
}
namespace New3D
{
class DX8Material;
}

namespace Vorn
{

struct ProfileSaveData;

class Character : public Animated, public ICreature
{
    CF_DECLARE_CLASS(Character, Animated, ICreature::ClassId)
public:
    using EffectHandle = System::ManagedPointer<Effects::EffectInstance>;
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;

    // Ground states.
    static constexpr std::int32_t Airborne = 0;
    static constexpr std::int32_t ContactMade = 1;
    static constexpr std::int32_t Resting = 2;
    static constexpr std::int32_t Undetermined = 3;

    static constexpr unsigned GroundStateChangedEvent = 0x370C49A2;
    static constexpr unsigned DiedEvent = 0x3444793A;
    static constexpr unsigned SavedEvent = 0x3445793A;
    static constexpr unsigned MiniLevelSavedEvent = 0x3446793A;
    static constexpr unsigned KilledWhileSavedEvent = 0xF7C05DE1;
    static constexpr unsigned KillMessage = 0xC216848A;
    static constexpr unsigned AttachMessage = 0x3216848A;
    static constexpr unsigned NextMiniLevelMessage = 0xA2F6940A;

    ~Character() override;

    // The relation of a creature of the first group to one of the second; negative: the first eats the
    // second. 0 for a group outside CG_Male .. CG_SpaceCharacter.
    static std::int32_t GetGroupRelation(CharacterGroup first, CharacterGroup second);
    // One more on the profile's counter, and the achievement that counts `complete` of it as done gets its
    // share.
    static void CountTowardAchievement(std::uint32_t ProfileSaveData::*counter, const char* achievement,
                                       std::uint32_t complete = 50);
    // The piece of that id when it is a rigid body; null for 0, an unknown id or another class.
    static RigidBody* FindRigidBody(System::EntityId id);

    // ---- operations added here, in slot order

    // CanGrab, and no velocity forcer holds the creature.
    virtual bool CanGrab();
    virtual bool IsLeftFree() { return GetLeftContactTimer() <= 0.0f; }
    virtual bool IsRightFree() { return GetRightContactTimer() <= 0.0f; }

    // ---- Vorn::ICreature

    bool IsAlive() const override { return m_Alive; }
    std::int32_t GetDestinationMiniLevelId() const override { return m_CountingMiniLevelId; }
    CharacterGroup GetGroup() const override { return m_Group; }
    bool IsLost() const override { return m_Lost; }
    // Scores, and the kind (a CharacterScoreType) is CST_All or the creature's ScoreType.
    bool CountsForScore(int kind) override;
    // The death of that kind (the kind table of the creature), its animation (empty: "death"), removing
    // the creature afterwards when asked; a protected creature dies only when forced.
    void Kill(int kind, const System::TString& animation, bool remove, const Math::Vec2& direction,
              bool forced) override;
    // The game leaves the camera off its death.
    void SetLost() override { m_Lost = true; }

    // ---- overrides

    void OnInitialized() override;
    void OnDestructed() override;
    // Animated's drawing, then the smoke, the glow and, once the creature has been on screen and is no
    // longer, the arrow at the screen's edge that points at it.
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    // The creature's own step; Animated::Update does not run.
    void Update(float dt) override;
    void OnGameStart(IPhysicsWorld* world) override;
    int GetMiniLevelId() override { return m_MiniLevelId; }
    bool IsCharacter() override { return true; }
    // Both the mini-level id and the counting one.
    void SetMiniLevelId(std::int32_t id) override;
    bool IsAvailable() override { return !IsLocked() && m_Alive && GetHolder() == 0; }
    void OnVelocitySet(std::int32_t cause) override;
    bool CanBeCarried() override { return false; }
    bool AcceptsContactWith(RigidBody* other) override;
    // WalkSpeed times the speed factor, kept as the effective walk speed.
    float GetMoveSpeed() override;
    bool& GetScores() override { return m_Scores; }
    // Animated's damage, then the bump effect along the direction.
    void Damage(const Math::Vec2& direction, const Math::Vec2& position, const System::TString& fromAbove,
                const HitTable& upper, const HitTable& lower) override;
    void OnAvoidCollisionEnded(RigidBody* piece) override;
    void AttachToParent(System::EntityId parent, bool switchState) override;
    PointOfInterest** GetLaunchParams() override { return &m_LaunchPoi; }
    void OnDuplicateLoaded() override { SetVisible(true); }
    // The ground contact report of a contact pass.
    void TryGrab(bool groundContact, const Math::Vec2& normal) override;
    // Upright at the body's place, turned by the yaw.
    void AfterAnimation() override;
    // The rigid body's transform pass, then the placement above: the facing holds between drawn frames.
    void FeedTransform() override;

    // ---- operations other pieces call

    // Called by the falling and flying states: "normal" or "idle" by |velocity.x|, the landing animation
    // above LandMinSpeed, the "land" sound.
    void Land(const Math::Vec2& velocity);
    // One more zone protects the creature.
    void EnterZone();
    void LeaveZone() { --m_ProtectionCount; }
    bool IsProtected() const { return m_ProtectionCount > 0; }
    void SetSavedForMiniLevel();
    bool IsSavedForMiniLevel() const { return m_SavedForMiniLevel; }
    void SetGroundState(std::int32_t state);
    // Blocks the side walked away from, and stops the walk.
    void SetWalkDirection(float direction);
    // From the given velocity, or without one the body's move direction.
    void UpdateTargetYaw(const Math::Vec2* velocity);
    // A multiplier of the walking speed from the good creatures walking close by.
    float GetCrowdSpeedFactor();
    bool IsInMoveState(const System::TString& name) const { return GetMoveStateName() == name; }

    std::int32_t GetGroundState() const { return m_GroundState; }
    std::int32_t GetReportedGroundState() const { return m_ReportedGroundState; }
    const Math::Vec2& GetRecordedVelocity() const { return m_RecordedVelocity; }
    float GetGroundContactTimer() const { return m_GroundContactTimer; }
    float GetYaw() const { return m_Yaw; }
    void SetYaw(float yaw) { m_Yaw = yaw; }
    float GetTargetYaw() const { return m_TargetYaw; }
    void SetTargetYaw(float yaw) { m_TargetYaw = yaw; }
    float GetYawSpeed() const { return m_YawSpeed; }
    float GetSpeedFactor() const { return m_SpeedFactor; }
    void SetSpeedFactor(float factor) { m_SpeedFactor = factor; }
    float GetEffectiveWalkSpeed() const { return m_EffectiveWalkSpeed; }
    std::int32_t GetProtectionCount() const { return m_ProtectionCount; }
    float GetWinAnimationCountdown() const { return m_WinAnimationCountdown; }
    float GetSmokeTimer() const { return m_SmokeTimer; }
    bool IsSeenOnScreen() const { return m_SeenOnScreen; }
    PointOfInterest* GetAttachPoi() const { return m_AttachPoi; }
    PointOfInterest* GetDiePoi() const { return m_DiePoi; }
    PointOfInterest* GetPresencePoi() const { return m_PresencePoi; }

    // ---- properties

    const CharacterGroup& GetGroupProperty() const { return m_Group; }
    void SetGroup(const CharacterGroup& group) { m_Group = group; }
    // Hides Animated's property of the name.
    const float& GetAnimSpeedScale() const { return m_AnimSpeedScale; }
    void SetAnimSpeedScale(const float& scale) { m_AnimSpeedScale = scale; }
    const float& GetIdleEnterSpeed() const { return m_IdleEnterSpeed; }
    void SetIdleEnterSpeed(const float& speed) { m_IdleEnterSpeed = speed; }
    const float& GetIdleExitSpeed() const { return m_IdleExitSpeed; }
    void SetIdleExitSpeed(const float& speed) { m_IdleExitSpeed = speed; }
    const float& GetTurnKS() const { return m_TurnKS; }
    void SetTurnKS(const float& value) { m_TurnKS = value; }
    const float& GetTurnKD() const { return m_TurnKD; }
    void SetTurnKD(const float& value) { m_TurnKD = value; }
    const float& GetFixedConstraintKS() const { return m_FixedConstraintKS; }
    void SetFixedConstraintKS(const float& value) { m_FixedConstraintKS = value; }
    const float& GetFixedConstraintKD() const { return m_FixedConstraintKD; }
    void SetFixedConstraintKD(const float& value) { m_FixedConstraintKD = value; }
    const float& GetMinSpeedForYawChange() const { return m_MinSpeedForYawChange; }
    void SetMinSpeedForYawChange(const float& speed) { m_MinSpeedForYawChange = speed; }
    const float& GetStopFlyingVelocity() const { return m_StopFlyingVelocity; }
    void SetStopFlyingVelocity(const float& speed) { m_StopFlyingVelocity = speed; }
    const float& GetMinVelocityToFly() const { return m_MinVelocityToFly; }
    void SetMinVelocityToFly(const float& speed) { m_MinVelocityToFly = speed; }
    const float& GetFallTime() const { return m_FallTime; }
    void SetFallTime(const float& ms) { m_FallTime = ms; }
    const float& GetLandMinSpeed() const { return m_LandMinSpeed; }
    void SetLandMinSpeed(const float& speed) { m_LandMinSpeed = speed; }
    const float& GetMinSpeedScale() const { return m_MinSpeedScale; }
    void SetMinSpeedScale(const float& scale) { m_MinSpeedScale = scale; }
    const float& GetMaxSpeedScale() const { return m_MaxSpeedScale; }
    void SetMaxSpeedScale(const float& scale) { m_MaxSpeedScale = scale; }
    const float& GetNotMovingWhenAttachedSpeed() const { return m_NotMovingWhenAttachedSpeed; }
    void SetNotMovingWhenAttachedSpeed(const float& speed) { m_NotMovingWhenAttachedSpeed = speed; }
    const float& GetMinYRatioForDetach() const { return m_MinYRatioForDetach; }
    void SetMinYRatioForDetach(const float& ratio) { m_MinYRatioForDetach = ratio; }
    const float& GetMinAccelDiffForDetach() const { return m_MinAccelDiffForDetach; }
    void SetMinAccelDiffForDetach(const float& value) { m_MinAccelDiffForDetach = value; }
    const float& GetSmokeTime() const { return m_SmokeTime; }
    void SetSmokeTime(const float& ms) { m_SmokeTime = ms; }
    const EffectHandle& GetSmokeEffect() const { return m_SmokeEffect; }
    void SetSmokeEffect(const EffectHandle& effect) { m_SmokeEffect = effect; }
    const float& GetDesintegrateSpeed() const { return m_DesintegrateSpeed; }
    void SetDesintegrateSpeed(const float& speed) { m_DesintegrateSpeed = speed; }
    const float& GetMaxDamage() const { return m_MaxDamage; }
    void SetMaxDamage(const float& value) { m_MaxDamage = value; }
    const float& GetMaxDamageWhenFlying() const { return m_MaxDamageWhenFlying; }
    void SetMaxDamageWhenFlying(const float& value) { m_MaxDamageWhenFlying = value; }
    const float& GetAnimDamage() const { return m_AnimDamage; }
    void SetAnimDamage(const float& value) { m_AnimDamage = value; }
    const float& GetEatReach() const { return m_EatReach; }
    void SetEatReach(const float& distance) { m_EatReach = distance; }
    const float& GetMinEatDist() const { return m_MinEatDist; }
    void SetMinEatDist(const float& distance) { m_MinEatDist = distance; }
    const bool& GetCanGrab() const { return m_CanGrab; }
    void SetCanGrab(const bool& on) { m_CanGrab = on; }
    const bool& GetDetaches() const { return m_Detaches; }
    void SetDetaches(const bool& on) { m_Detaches = on; }
    const float& GetGrabReach() const { return m_GrabReach; }
    void SetGrabReach(const float& distance) { m_GrabReach = distance; }
    const float& GetNotMovingFallTime() const { return m_NotMovingFallTime; }
    void SetNotMovingFallTime(const float& ms) { m_NotMovingFallTime = ms; }
    const float& GetRegrabTime() const { return m_RegrabTime; }
    void SetRegrabTime(const float& ms) { m_RegrabTime = ms; }
    const float& GetVelFrameLerp() const { return m_VelFrameLerp; }
    void SetVelFrameLerp(const float& value) { m_VelFrameLerp = value; }
    const float& GetMaxAttachedSpeed() const { return m_MaxAttachedSpeed; }
    void SetMaxAttachedSpeed(const float& speed) { m_MaxAttachedSpeed = speed; }
    const float& GetDetachSpeed() const { return m_DetachSpeed; }
    void SetDetachSpeed(const float& speed) { m_DetachSpeed = speed; }
    const float& GetMinSpeedForDetach() const { return m_MinSpeedForDetach; }
    void SetMinSpeedForDetach(const float& speed) { m_MinSpeedForDetach = speed; }
    const Math::Vec2& GetDefaultDirection() const { return m_DefaultDirection; }
    void SetDefaultDirection(const Math::Vec2& direction) { m_DefaultDirection = direction; }
    // The effective walk speed: WalkSpeed times the speed factor, stored as it is read.
    const float& GetWalkSpeed() const;
    void SetWalkSpeed(const float& speed) { m_WalkSpeed = speed; }
    // The stored WalkSpeed, before the speed factor.
    float GetBaseWalkSpeed() const { return m_WalkSpeed; }
    const float& GetAlternateDirectionTime() const { return m_AlternateDirectionTime; }
    void SetAlternateDirectionTime(const float& ms) { m_AlternateDirectionTime = ms; }
    const float& GetGroundDamageFactor() const { return m_GroundDamageFactor; }
    void SetGroundDamageFactor(const float& factor) { m_GroundDamageFactor = factor; }
    void SetScores(const bool& on) { m_Scores = on; }
    const bool& GetScoresProperty() const { return m_Scores; }
    const CharacterScoreType& GetScoreType() const { return m_ScoreType; }
    void SetScoreType(const CharacterScoreType& type) { m_ScoreType = type; }
    const System::TString& GetBumpEffect() const { return m_BumpEffect; }
    void SetBumpEffect(const System::TString& effect) { m_BumpEffect = effect; }
    const System::TString& GetDeathEffect() const { return m_DeathEffect; }
    void SetDeathEffect(const System::TString& effect) { m_DeathEffect = effect; }
    const System::TString& GetDesintegratedEffect() const { return m_DesintegratedEffect; }
    void SetDesintegratedEffect(const System::TString& effect) { m_DesintegratedEffect = effect; }
    const System::TString& GetFartedEffect() const { return m_FartedEffect; }
    void SetFartedEffect(const System::TString& effect) { m_FartedEffect = effect; }
    const System::TString& GetSlicedEffect() const { return m_SlicedEffect; }
    void SetSlicedEffect(const System::TString& effect) { m_SlicedEffect = effect; }
    const System::TString& GetSmokedEffect() const { return m_SmokedEffect; }
    void SetSmokedEffect(const System::TString& effect) { m_SmokedEffect = effect; }
    const EffectHandle& GetGlowEffect() const { return m_GlowEffect; }
    void SetGlowEffect(const EffectHandle& effect) { m_GlowEffect = effect; }
    const bool& GetUseGlowEffect() const { return m_UseGlowEffect; }
    void SetUseGlowEffect(const bool& on) { m_UseGlowEffect = on; }
    const std::int32_t& GetPoiAttachPriority() const { return m_PoiAttachPriority; }
    void SetPoiAttachPriority(const std::int32_t& priority) { m_PoiAttachPriority = priority; }
    const Math::Vec3& GetPoiAttachPositionOffset() const { return m_PoiAttachPositionOffset; }
    void SetPoiAttachPositionOffset(const Math::Vec3& offset) { m_PoiAttachPositionOffset = offset; }
    const Math::Vec3& GetPoiAttachLookatOffset() const { return m_PoiAttachLookatOffset; }
    void SetPoiAttachLookatOffset(const Math::Vec3& offset) { m_PoiAttachLookatOffset = offset; }
    const float& GetPoiAttachElapseTimeWhenDetached() const { return m_PoiAttachElapseTimeWhenDetached; }
    void SetPoiAttachElapseTimeWhenDetached(const float& ms) { m_PoiAttachElapseTimeWhenDetached = ms; }
    const float& GetPoiAttachZoomFactor() const { return m_PoiAttachZoomFactor; }
    void SetPoiAttachZoomFactor(const float& zoom) { m_PoiAttachZoomFactor = zoom; }
    const std::int32_t& GetPoiDiePriority() const { return m_PoiDiePriority; }
    void SetPoiDiePriority(const std::int32_t& priority) { m_PoiDiePriority = priority; }
    const Math::Vec3& GetPoiDiePositionOffset() const { return m_PoiDiePositionOffset; }
    void SetPoiDiePositionOffset(const Math::Vec3& offset) { m_PoiDiePositionOffset = offset; }
    const Math::Vec3& GetPoiDieLookatOffset() const { return m_PoiDieLookatOffset; }
    void SetPoiDieLookatOffset(const Math::Vec3& offset) { m_PoiDieLookatOffset = offset; }
    const float& GetPoiDieElapseTime() const { return m_PoiDieElapseTime; }
    void SetPoiDieElapseTime(const float& ms) { m_PoiDieElapseTime = ms; }
    const float& GetPoiDieZoomFactor() const { return m_PoiDieZoomFactor; }
    void SetPoiDieZoomFactor(const float& zoom) { m_PoiDieZoomFactor = zoom; }
    const MaterialHandle& GetLostArrowMaterialLeft() const { return m_LostArrowMaterialLeft; }
    void SetLostArrowMaterialLeft(const MaterialHandle& material) { m_LostArrowMaterialLeft = material; }
    const MaterialHandle& GetLostArrowMaterialRight() const { return m_LostArrowMaterialRight; }
    void SetLostArrowMaterialRight(const MaterialHandle& material) { m_LostArrowMaterialRight = material; }
    const float& GetRespawnTime() const { return m_RespawnTime; }
    void SetRespawnTime(const float& seconds) { m_RespawnTime = seconds; }

private:
    // What a kind of death plays; kinds outside 0 .. 7 play the animation and add the point of interest.
    struct DeathEffects
    {
        // Null: none.
        const char* Sound;
        int Group;
        // The creature's effect name, or null.
        const System::TString* Effect;
        bool PlaysAnimation;
        bool AddsDiePoi;
    };
    DeathEffects GetDeathEffects(int kind) const;

    void OnKill(System::EntityId sender, const Msg::Message& message);
    // Animated's lock, then "idle" while a scripted animation runs.
    void OnCharacterLock(System::EntityId sender, const Msg::Message& message);
    void OnCharacterTouch(System::EntityId sender, const Msg::Message& message);
    void OnAttach(System::EntityId sender, const Msg::Message& message);
    void OnNextMiniLevel(System::EntityId sender, const Msg::Message& message);

    // The touch of another piece: killing impacts, hit animations and the avoid-collision entry.
    void TouchedByPiece(RigidBody* other, const Msg::Message& message);
    // The touch of static ground: the ground impact and killing pieces.
    void TouchedByGround(const Msg::Message& message);
    void UpdateYaw(float dt);
    void UpdateGroundState(float dt);
    void UpdatePointsOfInterest();
    void UpdateSmoke(float dt);
    // Records whether the creature is on screen; off screen after having been seen, adds the arrow's
    // two triangles to the game's overlay batch.
    void DrawLostArrow(const Entities::Camera& camera);
    void PlayWinAnimation();
    void CheckEjectedFlight(RigidBody* piece);
    // The body's linear velocity, zero without a body.
    Math::Vec2 GetBodyVelocity();
    void RecordVelocity();
    // Emits the event with Scores and the score type's bits in the float slot.
    void EmitScoreEvent(unsigned eventId, bool withKind, int kind);
    // The effect along the direction at the creature's place.
    void CreateDirectedEffect(const System::TString& effect, const Math::Vec2& direction,
                              const Math::Vec2& position);

    std::int32_t m_MiniLevelId = -1;
    std::int32_t m_CountingMiniLevelId = 0;
    std::int32_t m_ProtectionCount = 0;
    bool m_SavedForMiniLevel = false;
    CharacterGroup m_Group = CG_Male;
    float m_AnimSpeedScale = 1.0f;
    float m_IdleEnterSpeed = 1.0f;
    float m_IdleExitSpeed = 2.0f;
    float m_YawSpeed = 0.0f;
    float m_YawAcceleration = 0.0f;
    float m_FixedConstraintKS = 250.0f;
    float m_FixedConstraintKD = 15.0f;
    float m_TurnKS = 250.0f;
    float m_TurnKD = 15.0f;
    float m_Yaw = 0.0f;
    float m_TargetYaw = 0.0f;
    float m_FallTime = 200.0f;
    float m_LandMinSpeed = 0.5f;
    float m_MinSpeedScale = 0.5f;
    float m_MaxSpeedScale = 3.5f;
    float m_DesintegrateSpeed = 100.0f;
    float m_MaxDamage = 150.0f;
    float m_MaxDamageWhenFlying = 300.0f;
    float m_AnimDamage = 50.0f;
    float m_WalkSpeed = 7.0f;
    mutable float m_EffectiveWalkSpeed = 0.0f;
    float m_SpeedFactor = 1.0f;
    float m_AlternateDirectionTime = 250.0f;
    float m_GroundContactTimer = 0.0f;
    bool m_Alive = true;
    bool m_Scores = false;
    CharacterScoreType m_ScoreType = CST_Other;
    float m_EatReach = 4.0f;
    float m_MinEatDist = 0.5f;
    bool m_Detaches = true;
    bool m_CanGrab = true;
    float m_GrabReach = 7.0f;
    float m_RegrabTime = 4000.0f;
    float m_NotMovingFallTime = 2000.0f;
    float m_VelFrameLerp = 0.05f;
    float m_MaxAttachedSpeed = 10.0f;
    float m_MinSpeedForDetach = 5.0f;
    float m_DetachSpeed = 5.0f;
    float m_NotMovingWhenAttachedSpeed = 0.9f;
    float m_MinYRatioForDetach = 0.6f;
    float m_MinAccelDiffForDetach = 0.1f;
    System::TString m_BumpEffect;
    System::TString m_DeathEffect;
    System::TString m_DesintegratedEffect;
    System::TString m_FartedEffect;
    System::TString m_SlicedEffect;
    System::TString m_SmokedEffect;
    float m_StopFlyingVelocity = 50.0f;
    float m_MinVelocityToFly = 40.0f;
    float m_GroundDamageFactor = 3.0f;
    float m_MinSpeedForYawChange = 3.0f;
    float m_SmokeTime = 2500.0f;
    float m_SmokeTimer = 0.0f;
    EffectHandle m_SmokeEffect;
    EffectHandle m_GlowEffect;
    bool m_UseGlowEffect = false;
    Math::Vec2 m_DefaultDirection{1.0f, 0.0f};
    std::int32_t m_ReportedGroundState = Undetermined;
    std::int32_t m_GroundState = Undetermined;
    Math::Vec2 m_RecordedVelocity;
    PointOfInterest* m_AttachPoi = nullptr;
    std::int32_t m_PoiAttachPriority = 5;
    Math::Vec3 m_PoiAttachPositionOffset{20.0f, 10.0f, 20.0f};
    Math::Vec3 m_PoiAttachLookatOffset;
    float m_PoiAttachElapseTimeWhenDetached = 2000.0f;
    float m_PoiAttachZoomFactor = 1.3f;
    PointOfInterest* m_DiePoi = nullptr;
    std::int32_t m_PoiDiePriority = 6;
    Math::Vec3 m_PoiDiePositionOffset{0.0f, 10.0f, 50.0f};
    Math::Vec3 m_PoiDieLookatOffset;
    float m_PoiDieElapseTime = 1000.0f;
    float m_PoiDieZoomFactor = 1.5f;
    PointOfInterest* m_PresencePoi = nullptr;
    PointOfInterest* m_LaunchPoi = nullptr;
    // Whose avoid-collision entry ended during this update; cleared at its end.
    RigidBody* m_LastEjector = nullptr;
    float m_RespawnTime = 0.5f;
    MaterialHandle m_LostArrowMaterialLeft;
    MaterialHandle m_LostArrowMaterialRight;
    bool m_SeenOnScreen = false;
    float m_WinAnimationCountdown = -1.0f;
    bool m_Lost = false;
};

} // namespace Vorn
