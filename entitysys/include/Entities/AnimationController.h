// Walks a skeletal actor toward a point. Each animation update of its actor it turns the actor toward the
// motion target, derives a speed from the distance, chooses one of five move animations (wait, walk, jog,
// run, sprint) by that speed, plays it on the actor's skeleton and moves the actor by the animation's root
// motion (bone 0). With a joystick connected the target follows the stick, relative to the first camera.
//
// The work runs in the actor's animation callback, not in Control: OnAttached installs AnimationCallback
// on the actor with the controller as user data, keeping the callback it replaces, which it calls first
// each step and gives back when it is detached or destroyed while attached. Without a camera registered
// the controller does nothing.
//
// Rule of use: the controller works on an Entities::Actor only; on any other entity it installs nothing.
// The actor must outlive the controller's attachment (an entity detaches its controllers as it goes).
#pragma once

#include "Entities/Actor.h"
#include "Entities/IController.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"

namespace Entities
{

class AnimationController : public IController
{
    CF_DECLARE_CLASS(AnimationController, IController, 0x57976959)
public:
    // CopyFrom (declared by the pattern) copies nothing, unlike the other controllers'. Clone copies the
    // properties and the walk in progress.

    // Gives the actor its previous callback back when it still carries this controller.
    ~AnimationController() override;

    // Animation identifiers of the animation manager; 0 means none.
    const int& GetAnimation() const { return m_Animation; }
    void SetAnimation(const int& id) { m_Animation = id; }
    const int& GetAnimation2() const { return m_Animation2; }
    void SetAnimation2(const int& id) { m_Animation2 = id; }
    const int& GetWaitAnim() const { return m_WaitAnim; }
    void SetWaitAnim(const int& id) { m_WaitAnim = id; }
    const int& GetWalkAnim() const { return m_WalkAnim; }
    void SetWalkAnim(const int& id) { m_WalkAnim = id; }
    const int& GetJogAnim() const { return m_JogAnim; }
    void SetJogAnim(const int& id) { m_JogAnim = id; }
    const int& GetRunAnim() const { return m_RunAnim; }
    void SetRunAnim(const int& id) { m_RunAnim = id; }
    const int& GetSprintAnim() const { return m_SprintAnim; }
    void SetSprintAnim(const int& id) { m_SprintAnim = id; }
    // Non-zero: the root motion moves the actor; zero: it stays at its attach-time position.
    const int& GetAddTranslation() const { return m_AddTranslation; }
    void SetAddTranslation(const int& add) { m_AddTranslation = add; }
    // Non-zero: the frame positions are drawn as debug text each step.
    const int& GetShowCurrentFrame() const { return m_ShowCurrentFrame; }
    void SetShowCurrentFrame(const int& show) { m_ShowCurrentFrame = show; }
    // Kept for files and the editor only.
    const System::EntityId& GetWeapon() const { return m_Weapon; }
    void SetWeapon(const System::EntityId& weapon) { m_Weapon = weapon; }

    // In the coordinates of the actor's local transform.
    void SetMotionTarget(const Math::Vec3& target) { m_MotionTarget = target; }
    const Math::Vec3& GetMotionTarget() const { return m_MotionTarget; }
    // Stops the actor where it stands: both speeds 0, the target its position.
    void ResetVelocity();
    // Points the motion target along the joystick's stick, relative to the camera; nothing without a
    // joystick.
    void UpdateControls();

    // Position in the current animation, in frames, and that animation's frame count.
    float GetFrame() const { return m_Frame; }
    int GetFrameCount() const { return m_FrameCount; }
    // The speed the animation is chosen by, and the one it approaches (4 per unit of distance).
    float GetSpeed() const { return m_Speed; }
    float GetTargetSpeed() const { return m_TargetSpeed; }

    // Installs the callback on the actor and resets the walk: frames, speeds, rest position and target.
    void OnAttached(SceneEntity* entity) override;
    void OnDetached(SceneEntity* entity) override;

    // The actor's animation callback; `controller` is the controller it was installed with. It acts only
    // when that controller stands in the actor's own controller list and controls that actor, so a copy
    // of the actor, which takes the source's callback and user data, never reaches a stranger's controller.
    static void AnimationCallback(Actor* actor, const System::BitFieldGeneric<256>& bones, float dt,
                                  void* controller);

private:
    // One animation step of dt ms on the controlled actor.
    void Animate(Actor& actor, const System::BitFieldGeneric<256>& bones, float dt);
    // Turns M toward the motion target and sets the target speed.
    void TurnTowardTarget(Math::Mat4& transform);
    void ApproachTargetSpeed(float dt);
    // The move animation for the speed, lowered thresholds up to the previous animation's level.
    int ChooseMoveAnimation() const;
    // Advances the frame by the step; returns the frame it started from.
    float AdvanceFrame(float dt);
    // Plays "Animation" into the buffer from the previous frame to the frame and moves M by its root
    // motion.
    void PlayAndMove(const Actor& actor, Anim::AnimationBuffer& buffer,
                     const System::BitFieldGeneric<256>& bones, float previousFrame, Math::Mat4& transform);
    void GiveBackCallback(SceneEntity* entity);

    int m_Animation = 0;
    int m_Animation2 = 0;
    int m_PreviousAnimation = 0;
    int m_WaitAnim = 0x5000B138;
    int m_WalkAnim = 0x06B5584D;
    int m_JogAnim = 0x58ADCF39;
    int m_RunAnim = static_cast<int>(0xD961F5BEu);
    int m_SprintAnim = 0x00648974;
    int m_AddTranslation = 1;
    int m_ShowCurrentFrame = 1;
    System::EntityId m_Weapon = 0;

    float m_Frame = 0.0f;
    int m_FrameCount = 0;
    float m_Frame2 = 0.0f;
    int m_FrameCount2 = 0;
    Math::Vec3 m_RestPosition{0.0f, 0.0f, 0.0f};
    Math::Vec3 m_MotionTarget{0.0f, 0.0f, 0.0f};
    float m_TargetSpeed = 0.0f;
    float m_Speed = 0.0f;
    System::EntityId m_CameraId = 0;
    Actor::AnimationCallback m_PreviousCallback = nullptr;
    void* m_PreviousCallbackData = nullptr;
};

} // namespace Entities
