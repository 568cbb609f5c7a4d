// A launcher: a creature or small round piece that touches it is pulled into the barrel (its transform
// blended to the "ATTA" tag in `UserTransLerpTime` ms), held, and shot from the barrel mouth at
// `CanonForce` when the fire animation's "fire" marker has come and its pull-in is over; the camera follows
// the shot. A fixed canon fires along its `CanonAngle`; a controllable one is held by a cursor and aimed by
// tilting the cursor's controller, in steps of 22.5 degrees, while a ballistic arrow shows the shot. At
// angle 0 the barrel points along the canon's -x axis, a positive angle turning it toward +y; the barrel is
// joint 1 of the skeleton and swings on a damped spring.
#pragma once

#include "Effects/EffectInstance.h"
#include "Math/AABB.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/DX8Material.h"
#include "System/EntityId.h"
#include "System/ManagedPointer.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/Animated.h"

#include <array>
#include <cstdint>

namespace Vorn
{

class Game;
class ScriptedActionPlayAnim;

class Canon : public Animated
{
    CF_DECLARE_CLASS(Canon, Animated, 0x09912345)
public:
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;
    using EffectHandle = System::ManagedPointer<Effects::EffectInstance>;

    // A held piece: its id, the pull-in time left (ms) and its transform relative to the canon when taken.
    struct ControlledEntity
    {
        System::EntityId Id = 0;
        float RemainingTime = 0.0f;
        Math::Mat4 Start = Math::Mat4::Identity;
    };
    using HeldList = System::TVector<ControlledEntity>;

    static constexpr unsigned ArrowPointCount = 15;
    // The barrel's joint in the skeleton.
    static constexpr unsigned BarrelJoint = 1;
    // Camera flag of passes that draw no arrow.
    static constexpr unsigned NoArrowFlag = 0x4000;
    // The aim moves only when the tilt asks for more than this (radians, 20.25 degrees).
    static constexpr float AimThreshold = 0.3534291684627533f;
    // The aim's turning speed, radians per second.
    static constexpr float TurnSpeed = 10.0f;

    // The arrow buffer and box, the aiming tutorial's name, Animated's part, then the placed model.
    void OnInitialized() override;
    // Animated's level start, the unmirroring of a controllable canon, the contact filter, the angles,
    // the launch velocity, the trail and the arrow.
    void OnGameStart(IPhysicsWorld* world) override;
    // The aiming steps, Animated's update, the camera record, the reuse block, the held list, the spark;
    // dt in ms.
    void Update(float dt) override;
    // Animated's pass, the arrow (a controllable canon only while held), the spark effect.
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    // The arrow ribbon, once the launch point is known and the path has a length.
    void DrawHelpers(Entities::Camera& camera, unsigned cameraUpdateFlags, bool fromEditor) override;
    // 3 (control) for a controllable canon, else 0.
    int GetInteractionType() override { return m_AngleCanBeChanged ? 3 : 0; }
    void OnGrabbed(int cursor) override;
    void OnGrabReleased() override;
    // The barrel's trail edges: "TLEF"/"TRIG", or "TLEU"/"TRIU" while the barrel turns back.
    void GetTrailSegment(Math::Vec3& first, Math::Vec3& second) override;
    // False (no contact) for a dynamic piece in play, small enough, launchable and not held by a cursor.
    bool AcceptsContactWith(RigidBody* other) override;
    bool CanBeTouchedBy(Piece* piece) override;
    // Takes the piece in; the touch message is not read.
    void OnTouchedBy(Piece* piece, const Msg::Message& touch) override;
    bool NeedsBoneHook() override { return true; }
    // The barrel spring and joint, then the pull-in and launch pass over the held pieces; dt in ms.
    void ProcessBones(Anim::AnimationBuffer* pose, const JointMask& mask, float dt) override;

    // The tilt of the cursor's controller, one accumulated roll for every canon (radians, starting at
    // -pi/2); readings that do not look like gravity leave it as it is.
    static float ReadTiltAngle(Game* game, int cursor, bool reset);
    // The world launch velocity at the current `CanonAngle`.
    Math::Vec2 ComputeLaunchVelocity() const;
    // The world point the barrel mouth is at when turned to `CanonAngle`.
    Math::Vec3 ComputeLaunchPoint();
    // The 15 points of 1.4 s of flight from the launch point, their length and the piece's box.
    void UpdateArrowPath();
    // The placed model, or the controllable one when controllable and set.
    void ApplyControllableModel();

    // ---- run-time state, read by tests and the benchmark

    const HeldList& GetHeld() const { return m_Held; }
    const Math::Vec3& GetLaunchPoint() const { return m_LaunchPoint; }
    bool IsLaunchPointComputed() const { return m_LaunchPointComputed; }
    const Math::Vec2& GetLaunchVelocity() const { return m_LaunchVelocity; }
    float GetAimTarget() const { return m_AimTarget; }
    float GetBarrelAngle() const { return m_BarrelAngle; }
    float GetBarrelTarget() const { return m_BarrelTarget; }
    float GetBarrelSpeed() const { return m_BarrelSpeed; }
    System::EntityId GetReuseBlockedId() const { return m_ReuseBlockedId; }
    float GetReuseTime() const { return m_ReuseTime; }
    bool IsFireRequested() const { return m_FireRequested; }
    int GetHoldingCursor() const { return m_HoldingCursor; }
    PointOfInterest* GetOwnPoi() const { return m_OwnPoi; }
    const std::array<Math::Vec3, ArrowPointCount>& GetArrowPoints() const { return m_ArrowPoints; }
    float GetArrowLength() const { return m_ArrowLength; }
    const System::TString& GetPlacedModelName() const { return m_PlacedModelName; }

    // ---- properties

    const float& GetCanonAngle() const { return m_CanonAngle; }
    void SetCanonAngle(const float& angle) { m_CanonAngle = angle; }
    const bool& GetAngleCanBeChanged() const { return m_AngleCanBeChanged; }
    // Stores the flag, then shows the model it asks for.
    void SetAngleCanBeChanged(const bool& on);
    const float& GetCanonForce() const { return m_CanonForce; }
    void SetCanonForce(const float& force) { m_CanonForce = force; }
    const float& GetMaxUserRadius() const { return m_MaxUserRadius; }
    void SetMaxUserRadius(const float& radius) { m_MaxUserRadius = radius; }
    const float& GetReuseCanonTime() const { return m_ReuseCanonTime; }
    void SetReuseCanonTime(const float& ms) { m_ReuseCanonTime = ms; }
    const float& GetUserTransLerpTime() const { return m_UserTransLerpTime; }
    void SetUserTransLerpTime(const float& ms) { m_UserTransLerpTime = ms; }
    const float& GetSpeedScale() const { return m_SpeedScale; }
    void SetSpeedScale(const float& scale) { m_SpeedScale = scale; }
    const float& GetCanonAngleKS() const { return m_CanonAngleKS; }
    void SetCanonAngleKS(const float& ks) { m_CanonAngleKS = ks; }
    const float& GetCanonAngleKD() const { return m_CanonAngleKD; }
    void SetCanonAngleKD(const float& kd) { m_CanonAngleKD = kd; }
    const System::TString& GetFireAnim() const { return m_FireAnim; }
    void SetFireAnim(const System::TString& name) { m_FireAnim = name; }
    const System::TString& GetUserAnim() const { return m_UserAnim; }
    void SetUserAnim(const System::TString& name) { m_UserAnim = name; }
    const System::TString& GetSmokeEffect() const { return m_SmokeEffect; }
    void SetSmokeEffect(const System::TString& name) { m_SmokeEffect = name; }
    const EffectHandle& GetSparkEffect() const { return m_SparkEffect; }
    void SetSparkEffect(const EffectHandle& effect) { m_SparkEffect = effect; }
    const float& GetAvoidCollisionDuration() const { return m_AvoidCollisionDuration; }
    void SetAvoidCollisionDuration(const float& ms) { m_AvoidCollisionDuration = ms; }
    const MaterialHandle& GetArrowMaterial() const { return m_ArrowMaterial; }
    void SetArrowMaterial(const MaterialHandle& material) { m_ArrowMaterial = material; }
    const float& GetArrowEndSize() const { return m_ArrowEndSize; }
    void SetArrowEndSize(const float& size) { m_ArrowEndSize = size; }
    const float& GetArrowGurth() const { return m_ArrowGurth; }
    void SetArrowGurth(const float& gurth) { m_ArrowGurth = gurth; }
    const float& GetArrowVInc() const { return m_ArrowVInc; }
    void SetArrowVInc(const float& inc) { m_ArrowVInc = inc; }
    const float& GetArrowChronometerScale() const { return m_ArrowChronometerScale; }
    void SetArrowChronometerScale(const float& scale) { m_ArrowChronometerScale = scale; }
    const Math::Color& GetArrowColor() const { return m_ArrowColor; }
    void SetArrowColor(const Math::Color& color) { m_ArrowColor = color; }
    const std::int32_t& GetPoiLaunchPriority() const { return m_PoiLaunchPriority; }
    void SetPoiLaunchPriority(const std::int32_t& priority) { m_PoiLaunchPriority = priority; }
    const Math::Vec3& GetPoiLaunchPositionOffset() const { return m_PoiLaunchPositionOffset; }
    void SetPoiLaunchPositionOffset(const Math::Vec3& offset) { m_PoiLaunchPositionOffset = offset; }
    const Math::Vec3& GetPoiLaunchLookatOffset() const { return m_PoiLaunchLookatOffset; }
    void SetPoiLaunchLookatOffset(const Math::Vec3& offset) { m_PoiLaunchLookatOffset = offset; }
    const float& GetPoiLaunchElapseTime() const { return m_PoiLaunchElapseTime; }
    void SetPoiLaunchElapseTime(const float& ms) { m_PoiLaunchElapseTime = ms; }
    const float& GetPoiLaunchZoomFactor() const { return m_PoiLaunchZoomFactor; }
    void SetPoiLaunchZoomFactor(const float& zoom) { m_PoiLaunchZoomFactor = zoom; }
    const System::TString& GetModelNameWhenControllable() const { return m_ModelNameWhenControllable; }
    void SetModelNameWhenControllable(const System::TString& name) { m_ModelNameWhenControllable = name; }

private:
    // "OnSpecial": "Fire", "Smoke", "Lookback" and "Stopspark" from the fire animation.
    void OnSpecial(System::EntityId sender, const Msg::Message& message);
    // The fire sequence, the spark, "rotates" and the barrel turned toward the first held piece.
    void TurnToFrontEntity();
    void PlayFireSequence();
    // Drops every held record whose piece has gone, wherever it stands.
    void DropVanishedRecords();
    // The camera record that follows a shot of `other`.
    void FrameLaunch(Animated& other);
    void Launch(Piece& piece);
    Game* GetPlayingGame() const;
    // The aiming steps of the update.
    void UpdateAim(float dt);
    // The barrel steps of the bone pass.
    void UpdateBarrel(Anim::AnimationBuffer* pose, float dt);

    float m_CanonAngle = 0.0f;
    bool m_AngleCanBeChanged = false;
    float m_CanonForce = 100.0f;
    float m_MaxUserRadius = 10.0f;
    float m_ReuseCanonTime = 1000.0f;
    float m_UserTransLerpTime = 200.0f;
    float m_SpeedScale = 1.0f;
    float m_CanonAngleKS = 250.0f;
    float m_CanonAngleKD = 15.0f;
    System::TString m_FireAnim{"fire"};
    System::TString m_UserAnim{"enter_canon"};
    System::TString m_SmokeEffect{"entercanon"};
    EffectHandle m_SparkEffect;
    float m_AvoidCollisionDuration = 1000.0f;
    MaterialHandle m_ArrowMaterial;
    float m_ArrowEndSize = 2.0f;
    float m_ArrowGurth = 1.25f;
    float m_ArrowVInc = 0.1f;
    float m_ArrowChronometerScale = 0.001f;
    Math::Color m_ArrowColor{0.8f, 0.0f, 0.0f, 1.0f};
    std::int32_t m_PoiLaunchPriority = 4;
    Math::Vec3 m_PoiLaunchPositionOffset{8.0f, -4.0f, 12.0f};
    Math::Vec3 m_PoiLaunchLookatOffset{0.0f, 0.0f, 0.0f};
    float m_PoiLaunchElapseTime = 6000.0f;
    float m_PoiLaunchZoomFactor = 1.6f;
    System::TString m_ModelNameWhenControllable;

    Math::Vec3 m_LaunchPoint{0.0f, 0.0f, 0.0f};
    bool m_LaunchPointComputed = false;
    Math::Vec2 m_LaunchVelocity{0.0f, 0.0f};
    float m_AimTarget = 0.0f;
    float m_BarrelAngle = 0.0f;
    float m_BarrelTarget = 0.0f;
    float m_BarrelSpeed = 0.0f;
    float m_BarrelAcceleration = 0.0f;
    HeldList m_Held;
    System::EntityId m_ReuseBlockedId = 0;
    float m_ReuseTime = 0.0f;
    bool m_FireRequested = false;
    PointOfInterest* m_OwnPoi = nullptr;
    int m_HoldingCursor = -1;
    float m_TiltReference = 0.0f;
    float m_AngleReference = 0.0f;
    System::TString m_PlacedModelName;
    std::array<Math::Vec3, ArrowPointCount> m_ArrowPoints{};
    float m_ArrowLength = 0.0f;
    Math::AABB m_StaticBox;
};

} // namespace Vorn
