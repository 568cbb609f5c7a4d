// The bomb: set off by its timer (counted from its own mini-level's start), by the channel of its colour or
// by a hard enough contact, it throws every body within its reach, shakes the camera, plays its effect and
// sound and goes, coming back at its place after a delay when it respawns. The camera previews it before a
// timed blow and is drawn to the blast. Thrown bodies may be re-aimed at the target helpers linked to it.
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/DX8Material.h"
#include "System/ManagedPointer.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/ITargetLauncher.h"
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

class TargetHelper;
class VornObject;
struct PointOfInterest;

class Explosive : public Triggerable, public ITargetLauncher
{
    CF_DECLARE_CLASS(Explosive, Triggerable, 0x00312345)
public:
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;

    // ---- operations added here, after Triggerable's

    // No colour: the bomb answers no channel.
    virtual bool IsUncolored() { return GetColorIndex() == 0; }

    // Sets the bomb off; a bomb still a body after it (during its blow animation) may be set off again.
    void Blow();
    // "OnSpecial": "Blow" (effect, sound, camera shake) and "ApplyForce" (the blast).
    void OnSpecial(System::EntityId sender, const Msg::Message& message);
    // "OnStartMiniLevel": the bomb's own mini-level has started.
    void OnStartMiniLevel(System::EntityId sender, const Msg::Message& message);
    // "OnTouch": a hard enough contact, or ground that kills, sets it off.
    void OnTouch(System::EntityId sender, const Msg::Message& message);
    // The blast's velocity callback: the velocity bent towards the best of the bomb's target helpers.
    static void AimThrownBody(VornObject* object, Math::Vec2* velocity, void* bomb);

    void OnInitialized() override;
    void OnDestructed() override;
    // dt in milliseconds.
    void Update(float dt) override;
    void OnGameStart(IPhysicsWorld* world) override;
    // The blast ring.
    void DrawHelpers(Entities::Camera& camera, unsigned cameraUpdateFlags, bool fromEditor) override;
    // The respawned copy shows itself.
    void OnDuplicateLoaded() override;
    // The channel of its colour above 0.5.
    bool IsTriggered() override;
    System::TVector<TargetHelper*>& GetTargetHelpers() override { return m_Targets; }

    bool IsExploded() const { return m_Exploded; }
    bool IsMiniLevelStarted() const { return m_MiniLevelStarted; }
    // Milliseconds.
    float GetBlowCountdown() const { return m_BlowCountdown; }
    float GetPoiCountdown() const { return m_PoiCountdown; }
    float GetZoomStepTimer() const { return m_ZoomStepTimer; }
    std::int32_t GetZoomStep() const { return m_ZoomStep; }
    // Null when the bomb holds none.
    PointOfInterest* GetBoomPoi() const { return m_BoomPoi; }
    Anim::AnimLeafKeyFramedAnimation* GetWaitingAnimation() const { return m_WaitingAnimation; }

    // ---- properties

    const float& GetBlowRadius() const { return m_BlowRadius; }
    void SetBlowRadius(const float& v) { m_BlowRadius = v; }
    const float& GetBlowForce() const { return m_BlowForce; }
    void SetBlowForce(const float& v) { m_BlowForce = v; }
    // Seconds.
    const float& GetBlowDelay() const { return m_BlowDelay; }
    void SetBlowDelay(const float& v) { m_BlowDelay = v; }
    const bool& GetUseBlowDelay() const { return m_UseBlowDelay; }
    void SetUseBlowDelay(const bool& v) { m_UseBlowDelay = v; }
    const float& GetBlowContactForce() const { return m_BlowContactForce; }
    void SetBlowContactForce(const float& v) { m_BlowContactForce = v; }
    const bool& GetUseBlowContactForce() const { return m_UseBlowContactForce; }
    void SetUseBlowContactForce(const bool& v) { m_UseBlowContactForce = v; }
    // Seconds.
    const float& GetRespawnTime() const { return m_RespawnTime; }
    void SetRespawnTime(const float& v) { m_RespawnTime = v; }
    const Math::Vec2& GetVelAdd() const { return m_VelAdd; }
    void SetVelAdd(const Math::Vec2& v) { m_VelAdd = v; }
    const Math::Vec2& GetVelMul() const { return m_VelMul; }
    void SetVelMul(const Math::Vec2& v) { m_VelMul = v; }
    const System::TString& GetBlowAnim() const { return m_BlowAnim; }
    void SetBlowAnim(const System::TString& v) { m_BlowAnim = v; }
    const System::TString& GetWaitingToBlowAnim() const { return m_WaitingToBlowAnim; }
    void SetWaitingToBlowAnim(const System::TString& v) { m_WaitingToBlowAnim = v; }
    const System::TString& GetExplosionEffect() const { return m_ExplosionEffect; }
    void SetExplosionEffect(const System::TString& v) { m_ExplosionEffect = v; }
    const MaterialHandle& GetRadiusMaterial() const { return m_RadiusMaterial; }
    void SetRadiusMaterial(const MaterialHandle& v) { m_RadiusMaterial = v; }
    const float& GetRadiusGurth() const { return m_RadiusGurth; }
    void SetRadiusGurth(const float& v) { m_RadiusGurth = v; }
    const float& GetRadiusVInc() const { return m_RadiusVInc; }
    void SetRadiusVInc(const float& v) { m_RadiusVInc = v; }
    const float& GetRadiusChronometerScale() const { return m_RadiusChronometerScale; }
    void SetRadiusChronometerScale(const float& v) { m_RadiusChronometerScale = v; }
    const float& GetRadiusAlpha() const { return m_RadiusAlpha; }
    void SetRadiusAlpha(const float& v) { m_RadiusAlpha = v; }
    const std::int32_t& GetPoiBoomPriority() const { return m_PoiBoomPriority; }
    void SetPoiBoomPriority(const std::int32_t& v) { m_PoiBoomPriority = v; }
    const Math::Vec3& GetPoiBoomPositionOffset() const { return m_PoiBoomPositionOffset; }
    void SetPoiBoomPositionOffset(const Math::Vec3& v) { m_PoiBoomPositionOffset = v; }
    const Math::Vec3& GetPoiBoomLookatOffset() const { return m_PoiBoomLookatOffset; }
    void SetPoiBoomLookatOffset(const Math::Vec3& v) { m_PoiBoomLookatOffset = v; }
    // Milliseconds.
    const float& GetPoiBoomElapseTime() const { return m_PoiBoomElapseTime; }
    void SetPoiBoomElapseTime(const float& v) { m_PoiBoomElapseTime = v; }
    const float& GetPoiBoomPredictTime() const { return m_PoiBoomPredictTime; }
    void SetPoiBoomPredictTime(const float& v) { m_PoiBoomPredictTime = v; }
    const float& GetPoiBoomZoomFactor() const { return m_PoiBoomZoomFactor; }
    void SetPoiBoomZoomFactor(const float& v) { m_PoiBoomZoomFactor = v; }

private:
    // Takes the bomb's point of interest for that time and zoom.
    void TakePointOfInterest(float remainingTime, float zoom);
    bool HoldsRunningPoi() const;
    void ApplyBlast();
    // The bomb's own hit on something that is no piece.
    float OwnImpact();

    float m_BlowRadius = 10.0f;
    float m_BlowForce = 100.0f;
    float m_BlowDelay = 0.0f;
    bool m_UseBlowDelay = true;
    float m_BlowContactForce = 100.0f;
    bool m_UseBlowContactForce = false;
    float m_RespawnTime = 0.5f;
    Math::Vec2 m_VelAdd{0.0f, 0.0f};
    Math::Vec2 m_VelMul{1.0f, 1.0f};
    System::TString m_BlowAnim;
    System::TString m_WaitingToBlowAnim;
    System::TString m_ExplosionEffect;
    MaterialHandle m_RadiusMaterial;
    float m_RadiusGurth = 1.25f;
    float m_RadiusVInc = 0.1f;
    float m_RadiusChronometerScale = 0.001f;
    float m_RadiusAlpha = 0.8f;
    std::int32_t m_PoiBoomPriority = 6;
    Math::Vec3 m_PoiBoomPositionOffset{-4.0f, 4.0f, 40.0f};
    Math::Vec3 m_PoiBoomLookatOffset{0.0f, 0.0f, 0.0f};
    float m_PoiBoomElapseTime = 4000.0f;
    float m_PoiBoomPredictTime = 2500.0f;
    float m_PoiBoomZoomFactor = 4.0f;

    bool m_Exploded = false;
    float m_BlowCountdown = 0.0f;
    Anim::AnimLeafKeyFramedAnimation* m_WaitingAnimation = nullptr;
    PointOfInterest* m_BoomPoi = nullptr;
    float m_PoiCountdown = 0.0f;
    float m_ZoomStepTimer = 0.0f;
    std::int32_t m_ZoomStep = 2;
    bool m_MiniLevelStarted = false;
    System::TVector<TargetHelper*> m_Targets;
};

} // namespace Vorn
