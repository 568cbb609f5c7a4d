// The flame thrower: a piece fixed in the level that, when a victim comes into its flame line or the
// channel of its colour rises above 0.5, plays its attack animation and then flames: the flame effect
// scaled to the flame's length, a looping "flamme" sound, and after KillWait every victim in the flame
// box killed at each update. An obstacle cuts the flame and shows a hit effect there.
#pragma once

#include "Math/Vec2.h"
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

// The attack passes through four states. Idle looks for a victim or a raised channel, and
// Attacking plays the opening animation without killing yet. The end of that animation sends
// "Enterattack", which starts Flaming, where the length is measured, the effects follow it and
// victims die. GoingBack plays the closing animation until "Backtoidle" restores Idle. The two
// messages are what carry the piece over the animated states, so their labels must match those
// OnSpecial compares.
class LineKiller : public Triggerable
{
    CF_DECLARE_CLASS(LineKiller, Triggerable, 0x0AA12345)
public:
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;

    // The order follows one attack from start to end. Values reach callers as plain integers
    // through GetState, so changing a number changes what they see.
    enum State : std::int32_t
    {
        Idle = 0,
        // The warning phase: the attack animation runs, but there is no flame and nothing is
        // killed.
        Attacking = 1,
        Flaming = 2,
        GoingBack = 3
    };

    // "OnSpecial": "Enterattack" starts the flame, "Backtoidle" returns to idle.
    void OnSpecial(System::EntityId sender, const Msg::Message& message);
    // "OnTouch": the hit reaction while idle.
    void OnTouch(System::EntityId sender, const Msg::Message& message);

    void OnInitialized() override;
    // Effects and the looping sound do not end by themselves when members are destroyed, and the
    // class declares no destructor, so this is the place to end them.
    void OnDestructed() override;
    void OnGameStart(IPhysicsWorld* world) override;
    void OnLevelLoaded() override;
    // dt in milliseconds.
    void Update(float dt) override;
    // Both the world direction and the flame's origin depend on where the piece stands and how it
    // is turned, so both go out of date when it moves.
    void TransformUpdated() override;
    void DrawHelpers(Entities::Camera& camera, unsigned cameraUpdateFlags, bool fromEditor) override;
    // With a colour: its channel above 0.5.
    bool IsTriggered() override;

    std::int32_t GetState() const { return m_State; }
    const Math::Vec2& GetWorldDirection() const { return m_WorldDirection; }
    const Math::Vec2& GetFlameOrigin() const { return m_FlameOrigin; }
    // The length as last measured, which an obstacle can make shorter than Reach.
    float GetFlameLength() const { return m_FlameLength; }
    float GetAttackTimer() const { return m_AttackTimer; }
    float GetKillTimer() const { return m_KillTimer; }
    std::uint32_t GetFlameEffectId() const { return m_FlameEffectId; }
    std::uint32_t GetHitEffectId() const { return m_HitEffectId; }
    bool IsHitEffectShown() const { return m_HitEffectShown; }
    float GetArrowChronometer() const { return m_ArrowChronometer; }

    // ---- properties

    const float& GetSpeedScale() const { return m_SpeedScale; }
    void SetSpeedScale(const float& v) { m_SpeedScale = v; }
    const float& GetReach() const { return m_Reach; }
    void SetReach(const float& v) { m_Reach = v; }
    const float& GetAttackDuration() const { return m_AttackDuration; }
    void SetAttackDuration(const float& v) { m_AttackDuration = v; }
    const float& GetCollisionReachPenalty() const { return m_CollisionReachPenalty; }
    void SetCollisionReachPenalty(const float& v) { m_CollisionReachPenalty = v; }
    const float& GetActionThickness() const { return m_ActionThickness; }
    void SetActionThickness(const float& v) { m_ActionThickness = v; }
    const float& GetKillWait() const { return m_KillWait; }
    void SetKillWait(const float& v) { m_KillWait = v; }
    const float& GetCheckWait() const { return m_CheckWait; }
    void SetCheckWait(const float& v) { m_CheckWait = v; }
    const Math::Vec2& GetDirection() const { return m_Direction; }
    // Only the local line changes here; the world direction keeps its old value until it is worked
    // out again. The default (-1, 0), turned a quarter counterclockwise, becomes (0, -1).
    void SetDirection(const Math::Vec2& v) { m_Direction = v; }
    const System::ClassId& GetAttacked() const { return m_Attacked; }
    void SetAttacked(const System::ClassId& v) { m_Attacked = v; }
    const bool& GetHasDamage() const { return m_HasDamage; }
    void SetHasDamage(const bool& v) { m_HasDamage = v; }
    const float& GetAnimDamage() const { return m_AnimDamage; }
    void SetAnimDamage(const float& v) { m_AnimDamage = v; }
    const float& GetAttackEffectReachFactor() const { return m_AttackEffectReachFactor; }
    void SetAttackEffectReachFactor(const float& v) { m_AttackEffectReachFactor = v; }
    const System::TString& GetAttackEffect() const { return m_AttackEffect; }
    void SetAttackEffect(const System::TString& v) { m_AttackEffect = v; }
    const System::TString& GetAttackHitEffect() const { return m_AttackHitEffect; }
    void SetAttackHitEffect(const System::TString& v) { m_AttackHitEffect = v; }
    const System::TString& GetIdleAnim() const { return m_IdleAnim; }
    void SetIdleAnim(const System::TString& v) { m_IdleAnim = v; }
    const System::TString& GetAttackAnim() const { return m_AttackAnim; }
    void SetAttackAnim(const System::TString& v) { m_AttackAnim = v; }
    const System::TString& GetAttackLoopAnim() const { return m_AttackLoopAnim; }
    void SetAttackLoopAnim(const System::TString& v) { m_AttackLoopAnim = v; }
    const System::TString& GetGoBackToIdleAnim() const { return m_GoBackToIdleAnim; }
    void SetGoBackToIdleAnim(const System::TString& v) { m_GoBackToIdleAnim = v; }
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
    void UpdateFlameOrigin();
    // The flame's length and its two effects.
    void UpdateFlame();
    // Takes a plain integer, so the compiler does not check that the value is one of the four
    // states; pass the enum's names.
    void SetState(std::int32_t state, bool forced);
    // Kills what the flame box holds, or (kill false) starts the attack at the first victim.
    void SweepFlame(bool kill);
    // Belongs to the end of the attack animation, not to the sighting of a victim, which gives
    // victims the length of that animation to get away.
    void StartFlaming();
    void HideEffects();

    float m_SpeedScale = 1.0f;
    float m_Reach = 15.0f;
    // In the milliseconds of Update's dt, so one second.
    float m_AttackDuration = 1000.0f;
    float m_CollisionReachPenalty = 5.0f;
    float m_ActionThickness = 1.5f;
    // Time the flame burns before it kills. With both times counted from the start of the flame,
    // the defaults leave 1000 - 500 = 500 milliseconds of killing; a wait as long as the duration
    // would leave none.
    float m_KillWait = 500.0f;
    // At 16 milliseconds a frame, the wait runs out on the fifth update (80 against 66.6667).
    float m_CheckWait = 66.6667f;
    Math::Vec2 m_Direction{-1.0f, 0.0f};
    System::ClassId m_Attacked = 0x0671B441;
    bool m_HasDamage = false;
    float m_AnimDamage = 1.0f;
    // Turns the flame's length into the effect's scale: a full 15 gives 1.5, and a flame cut to 6
    // gives 0.6.
    float m_AttackEffectReachFactor = 0.1f;
    System::TString m_AttackEffect;
    System::TString m_AttackHitEffect;
    // Unlike Killer's, these four names have no default, so a flame thrower has no animations of
    // its own until a level or class sets them.
    System::TString m_IdleAnim;
    System::TString m_AttackAnim;
    System::TString m_AttackLoopAnim;
    System::TString m_GoBackToIdleAnim;
    float m_ArrowEndSize = 2.0f;
    float m_ArrowAlpha = 0.8f;
    float m_ArrowGurth = 1.25f;
    float m_ArrowVInc = 0.1f;
    float m_ArrowChronometerScale = 0.001f;
    MaterialHandle m_ArrowMaterial;

    // A plain integer like the parameter of SetState; it starts at Idle, so a new piece does not
    // flame before something starts an attack.
    std::int32_t m_State = Idle;
    // Zero until first worked out, and of unit length after that unless Direction is zero, so it
    // can be multiplied by a length directly.
    Math::Vec2 m_WorldDirection{0.0f, 0.0f};
    Math::Vec2 m_FlameOrigin{0.0f, 0.0f};
    float m_FlameLength = 0.0f;
    float m_CheckTimer = 0.0f;
    float m_AttackTimer = 0.0f;
    float m_KillTimer = 0.0f;
    // The ids are kept so that the same attached effects can be shown, scaled and hidden again
    // from one attack to the next.
    std::uint32_t m_FlameEffectId = 0;
    std::uint32_t m_HitEffectId = 0;
    // Kept apart from the id, because an attached hit effect can be hidden while nothing blocks
    // the flame.
    bool m_HitEffectShown = false;
    float m_ArrowChronometer = 0.0f;
    // Null without a matching animation. AddEndEvent skips a null leaf, so a missing attack or
    // closing animation sends no "Enterattack" or "Backtoidle".
    Anim::AnimLeafKeyFramedAnimation* m_IdleLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_AttackLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_AttackLoopLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_GoBackLeaf = nullptr;
};

} // namespace Vorn
