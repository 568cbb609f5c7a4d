// The fan: blows along the third axis of its model's "FIEL" tag. An out band in front pushes bodies away, an
// in band behind draws them towards it; both push the same way. Its power (the play speed of its spin
// leaf) ramps at 1.0 a second towards its target: full without a colour or while switched on, else the
// channel of its colour. Above 0.2 it blows, shows its wind effects and lets creatures through; from 0.2 on
// its blades kill when it `Kills`. One looping sound serves every fan, as loud as their shares add up.
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/DX8Material.h"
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

class ForceField : public Triggerable
{
    CF_DECLARE_CLASS(ForceField, Triggerable, 0x09112345)
public:
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;

    // The looping sound's cue, and the share one fan at full volume adds to the shared sum.
    static constexpr const char* BlowCue = "fan_blow";
    static constexpr int FullShare = 100;

    ~ForceField() override;

    // "OnTouch": the blades kill a creature and cut a rope.
    void OnTouch(System::EntityId sender, const Msg::Message& message);
    // Victory or defeat: the fan goes silent and keeps blowing.
    void onGameFinished_(System::EntityId sender, const Msg::Message& message);
    // Adds this fan's share at the power (0 to 1) to the shared sound and starts, sets or stops it.
    void UpdateFanSound(float power);
    // Measures the wind effects' lengths again once the range timer has run out; dt in milliseconds.
    void UpdateEffectRanges(float dt);

    void OnInitialized() override;
    void OnDestructed() override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    // dt in milliseconds.
    void Update(float dt) override;
    void OnGameStart(IPhysicsWorld* world) override;
    void DrawHelpers(Entities::Camera& camera, unsigned cameraUpdateFlags, bool fromEditor) override;
    // A click for a Wind fan, nothing for the others.
    int GetInteractionType() override;
    // Switches a Wind fan on or off.
    void OnGrabbed(int cursor) override;
    void OnGrabReleased() override;
    bool AcceptsContactWith(RigidBody* other) override;
    bool IsTriggered() override;

    // The power: 0 before the first update in play and without a spin leaf.
    float GetPower() const;
    bool IsOn() const { return m_IsOn; }
    const Math::Vec2& GetFieldDirection() const { return m_FieldDirection; }
    const Math::Vec3& GetKillBoxCentre() const { return m_KillBoxCentre; }
    const Math::Vec2& GetKillBoxHalfSize() const { return m_KillBoxHalfSize; }
    float GetOutEffectLength() const { return m_OutEffectLength; }
    float GetInEffectLength() const { return m_InEffectLength; }
    std::uint32_t GetOutEffectId() const { return m_OutEffectId; }
    std::uint32_t GetInEffectId() const { return m_InEffectId; }
    std::int32_t GetSoundShare() const { return m_SoundShare; }
    Anim::AnimLeafKeyFramedAnimation* GetDoAnimation() const { return m_DoAnimation; }
    Anim::AnimLeafKeyFramedAnimation* GetBlurAnimation() const { return m_BlurAnimation; }
    // What every fan shares: the sum of the shares and the loop's channel (-1 for none).
    static std::int32_t GetSharedSoundSum() { return s_SoundSum; }
    static std::int32_t GetSharedSoundChannel() { return s_SoundChannel; }

    // ---- properties

    const MaterialHandle& GetArrowMaterial() const { return m_ArrowMaterial; }
    void SetArrowMaterial(const MaterialHandle& v) { m_ArrowMaterial = v; }
    const float& GetBlowForce() const { return m_BlowForce; }
    void SetBlowForce(const float& v) { m_BlowForce = v; }
    const float& GetBlowOutRange() const { return m_BlowOutRange; }
    void SetBlowOutRange(const float& v) { m_BlowOutRange = v; }
    const float& GetBlowInRange() const { return m_BlowInRange; }
    void SetBlowInRange(const float& v) { m_BlowInRange = v; }
    const float& GetBlowHeight() const { return m_BlowHeight; }
    void SetBlowHeight(const float& v) { m_BlowHeight = v; }
    // The fan's own, in place of the body's of that name.
    const bool& GetKills() const { return m_Kills; }
    void SetKills(const bool& v) { m_Kills = v; }
    const float& GetMaxRadiusThatCanGoThrough() const { return m_MaxRadiusThatCanGoThrough; }
    void SetMaxRadiusThatCanGoThrough(const float& v) { m_MaxRadiusThatCanGoThrough = v; }
    const System::TString& GetFieldOutEffect() const { return m_FieldOutEffect; }
    void SetFieldOutEffect(const System::TString& v) { m_FieldOutEffect = v; }
    const System::TString& GetFieldInEffect() const { return m_FieldInEffect; }
    void SetFieldInEffect(const System::TString& v) { m_FieldInEffect = v; }
    const System::TString& GetBlurAnim() const { return m_BlurAnim; }
    void SetBlurAnim(const System::TString& v) { m_BlurAnim = v; }
    const System::TString& GetDoAnim() const { return m_DoAnim; }
    void SetDoAnim(const System::TString& v) { m_DoAnim = v; }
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
    const bool& GetStartOn() const { return m_StartOn; }
    void SetStartOn(const bool& v) { m_StartOn = v; }

private:
    // The world frame of the "FIEL" tag (the piece's own without a model).
    Math::Mat4 FieldFrame() const;
    void HideWindEffects();
    // Attaches the effect at its first call, then shows it and stretches it to the length.
    void ShowWindEffect(const System::TString& effect, std::uint32_t& id, float length);
    void CutRope(RigidBody& rope, const Math::Vec2& centre, const Math::Vec2& axisX, const Math::Vec2& axisY,
                 const Math::Vec2& size);

    static std::int32_t s_SoundSum;
    static std::int32_t s_SoundChannel;

    MaterialHandle m_ArrowMaterial;
    float m_BlowForce = 50.0f;
    float m_BlowOutRange = 50.0f;
    float m_BlowInRange = 5.0f;
    float m_BlowHeight = 3.0f;
    bool m_Kills = false;
    float m_MaxRadiusThatCanGoThrough = 0.0f;
    System::TString m_FieldOutEffect;
    System::TString m_FieldInEffect;
    System::TString m_BlurAnim;
    System::TString m_DoAnim;
    float m_ArrowEndSize = 2.0f;
    float m_ArrowAlpha = 0.8f;
    float m_ArrowGurth = 1.25f;
    float m_ArrowVInc = 0.1f;
    float m_ArrowChronometerScale = 0.001f;
    bool m_StartOn = false;

    Math::Vec3 m_KillBoxCentre{0.0f, 0.0f, 0.0f};
    Math::Vec2 m_KillBoxHalfSize{0.0f, 0.0f};
    Anim::AnimLeafKeyFramedAnimation* m_DoAnimation = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_BlurAnimation = nullptr;
    std::uint32_t m_OutEffectId = 0;
    std::uint32_t m_InEffectId = 0;
    Math::Vec2 m_FieldDirection{0.0f, 0.0f};
    float m_RangeTimer = 0.0f;
    float m_OutEffectLength = 0.0f;
    float m_InEffectLength = 0.0f;
    bool m_IsOn = false;
    std::int32_t m_SoundShare = 0;
    bool m_GameFinished = false;
};

} // namespace Vorn
