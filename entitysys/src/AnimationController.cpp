/*
 * Walks an actor toward a target steered by the joystick, relative to the first camera, and picks
 * the move animation from its speed. OnAttached puts a callback on the actor and keeps the former
 * one, which runs first at each active step and is put back on release. A step reads the controls,
 * turns, adjusts the speed, chooses the animation, advances the frame and lets the root bone's
 * motion move the entity. The order matters: each stage uses values written by an earlier one,
 * from the motion target down to the frame.
 */
#include "Entities/AnimationController.h"

#include "Anim/AnimationBuffer.h"
#include "Anim/AnimationManager.h"
#include "Anim/Skeleton.h"
#include "CF/MetaData.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/InputManager.h"
#include "Math/Mat3.h"
#include "Math/Quat.h"
#include "New3D/Mesh.h"
#include "System/Log.h"
#include "Utilities/GizmoDrawer.h"

#include <algorithm>
#include <climits>

namespace Entities
{

namespace
{

// Closer than this the actor stands and does not turn.
constexpr float ArrivalDistance = 0.3f;
// Target speed per unit of distance to the target.
constexpr float SpeedPerDistance = 4.0f;
// Speed change per millisecond.
constexpr float Acceleration = 0.01f;
// How far below its entry speed an animation is kept on the way down.
constexpr float Hysteresis = 0.2f;

const Anim::KeyframedAnimation* AnimationOf(int id)
{
    return Anim::AnimationManager::Inst().GetAnimData(static_cast<System::EntityId>(id));
}

// An unknown identifier counts no frames.
int FrameCountOf(int id)
{
    const Anim::KeyframedAnimation* animation = AnimationOf(id);
    return animation ? static_cast<int>(animation->GetNumFrames()) : 0;
}

float FrameRateOf(int id)
{
    const Anim::KeyframedAnimation* animation = AnimationOf(id);
    return animation ? animation->GetFrameRate() : 0.0f;
}

const Anim::Skeleton* SkeletonOf(const Actor& actor)
{
    const New3D::MeshInstance* model = actor.GetModel().Get();
    const New3D::Mesh* level = model ? model->GetCurrentLod() : nullptr;
    return level ? level->GetSkeleton() : nullptr;
}

} // namespace

CF_IMPLEMENT_CLASS_CUSTOM(AnimationController, "AnimationController", 1)
CF_GENERATE_SERIALIZE(AnimationController)

AnimationController::AnimationController() : IController()
{
    CF::ClassLevel<AnimationController>::ConstructDefaults(*this);
}

AnimationController::AnimationController(const AnimationController& source) : IController(source)
{
    CF::ClassLevel<AnimationController>::ConstructCopy(*this, source);
    // The walk in progress; the callback and previous animation are set up when the copy is attached.
    m_Frame = source.m_Frame;
    m_FrameCount = source.m_FrameCount;
    m_Frame2 = source.m_Frame2;
    m_RestPosition = source.m_RestPosition;
    m_MotionTarget = source.m_MotionTarget;
    m_Speed = source.m_Speed;
    m_TargetSpeed = source.m_TargetSpeed;
    m_CameraId = source.m_CameraId;
}

AnimationController::~AnimationController()
{
    GiveBackCallback(GetControlled());
}

void AnimationController::CopyFrom(const CF::IPropContainer&) {}

void AnimationController::Describe(CF::ClassBuilder<AnimationController>& c)
{
    using A = AnimationController;
    const auto animation =
        [&c](const char* name, const int& (A::*get)() const, void (A::*set)(const int&), int id)
    { c.Property<CF::PRT_Int>(name, get, set, id).AddMeta<CF::MetaMinMaxInt>(0, INT_MAX); };
    animation("Animation", &A::GetAnimation, &A::SetAnimation, 0);
    animation("Animation2", &A::GetAnimation2, &A::SetAnimation2, 0);
    animation("WaitAnim", &A::GetWaitAnim, &A::SetWaitAnim, 0x5000B138);
    animation("WalkAnim", &A::GetWalkAnim, &A::SetWalkAnim, 0x06B5584D);
    animation("JogAnim", &A::GetJogAnim, &A::SetJogAnim, 0x58ADCF39);
    animation("RunAnim", &A::GetRunAnim, &A::SetRunAnim, static_cast<int>(0xD961F5BEu));
    animation("SprintAnim", &A::GetSprintAnim, &A::SetSprintAnim, 0x00648974);
    c.Property<CF::PRT_Int>("AddTranslation", &A::GetAddTranslation, &A::SetAddTranslation, 1)
        .AddMeta<CF::MetaMinMaxInt>(0, 1);
    c.Property<CF::PRT_Int>("ShowCurrentFrame", &A::GetShowCurrentFrame, &A::SetShowCurrentFrame, 1)
        .AddMeta<CF::MetaMinMaxInt>(0, 1);
    c.Property<CF::PRT_EntityId>("Weapon", &A::GetWeapon, &A::SetWeapon, 0u);
}

// The target has to move as well: TurnTowardTarget computes the target speed from the distance, so
// a target left far away would set the actor going again at the next step.
void AnimationController::ResetVelocity()
{
    m_Speed = 0.0f;
    m_TargetSpeed = 0.0f;
    if (const SceneEntity* entity = GetControlled())
        m_MotionTarget = entity->GetTransform().GetPosition();
}

void AnimationController::OnAttached(SceneEntity* entity)
{
    auto* actor = dynamic_cast<Actor*>(entity);
    if (!actor)
    {
        Tprintf("WARNING> AnimationController: entity %u is not an actor, it is not animated\n",
                static_cast<unsigned>(entity->GetId()));
        return;
    }
    // An actor that already carries this callback, such as a copy, may hold another controller's
    // pointer as user data. Chaining to it would make the callback call itself, so nothing is kept
    // as the previous one.
    if (actor->GetAnimationCallback() == &AnimationCallback)
    {
        m_PreviousCallback = nullptr;
        m_PreviousCallbackData = nullptr;
    }
    else
    {
        m_PreviousCallback = actor->GetAnimationCallback();
        m_PreviousCallbackData = actor->GetAnimationCallbackUserData();
    }
    actor->SetAnimationCallback(&AnimationCallback);
    actor->SetAnimationCallbackUserData(this);

    m_Frame = 0.0f;
    m_Frame2 = 0.0f;
    m_RestPosition = entity->GetTransform().GetPosition();
    if (m_Animation != 0)
        m_FrameCount = FrameCountOf(m_Animation);
    if (m_Animation2 != 0)
        m_FrameCount2 = FrameCountOf(m_Animation2);
    m_Speed = 0.0f;
    m_TargetSpeed = 0.0f;
    m_PreviousAnimation = m_WaitAnim;
    m_CameraId = 0;
    m_MotionTarget = m_RestPosition;
}

void AnimationController::OnDetached(SceneEntity* entity)
{
    GiveBackCallback(entity);
}

void AnimationController::GiveBackCallback(SceneEntity* entity)
{
    // Not an actor any more while the entity is being destroyed: its callback no longer matters.
    auto* actor = dynamic_cast<Actor*>(entity);
    // If something else has replaced the callback or its data since, it is left in place: the
    // restore applies to this controller's own entry.
    if (!actor || actor->GetAnimationCallback() != &AnimationCallback ||
        actor->GetAnimationCallbackUserData() != this)
        return;
    actor->SetAnimationCallback(m_PreviousCallback);
    actor->SetAnimationCallbackUserData(m_PreviousCallbackData);
    m_PreviousCallback = nullptr;
    m_PreviousCallbackData = nullptr;
}

void AnimationController::AnimationCallback(Actor* actor, const System::BitFieldGeneric<256>& bones, float dt,
                                            void* controller)
{
    // Found by address before anything is read through it: the user data may be a destroyed controller
    // of the actor this one was copied from.
    auto* self = static_cast<AnimationController*>(controller);
    if (!actor || !self)
        return;
    const System::TVector<IController*>& own = actor->GetControllers();
    if (std::find(own.begin(), own.end(), self) == own.end() || self->GetControlled() != actor)
        return;
    // An inactive controller holds back the previous callback as well, since that one is called
    // from here.
    if (!self->GetActive())
        return;
    // The previous callback goes first, so this controller's pose and transform come last and
    // prevail.
    if (self->m_PreviousCallback)
        self->m_PreviousCallback(actor, bones, dt, self->m_PreviousCallbackData);
    self->Animate(*actor, bones, dt);
}

void AnimationController::Animate(Actor& actor, const System::BitFieldGeneric<256>& bones, float dt)
{
    // Without a camera the stick has no direction to refer to, and the whole step is skipped until
    // one exists.
    if (m_CameraId == 0)
    {
        if (const Camera* camera = EntitiesManager::Inst().GetFirstCamera())
            m_CameraId = camera->GetId();
        if (m_CameraId == 0)
            return;
    }
    UpdateControls();

    // Copied after UpdateControls, which may reset the actor's transform; an earlier copy would
    // undo that reset at the SetTransform below.
    Math::Mat4 transform = actor.GetTransform();
    TurnTowardTarget(transform);
    ApproachTargetSpeed(dt);
    // Both identifiers are overwritten at each step, so a value set through the Animation or
    // Animation2 property doesn't last while the controller runs.
    m_Animation2 = 0;
    m_Animation = ChooseMoveAnimation();
    if (m_Animation != 0)
        m_FrameCount = FrameCountOf(m_Animation);
    const float previousFrame = AdvanceFrame(dt);
    if (m_ShowCurrentFrame != 0)
        Utilities::GizmoDrawer::Inst().DrawTextA(Math::Vec2(300.0f, 0.0f), "Current frame: %5.4f -> %5.4f",
                                                 static_cast<double>(previousFrame),
                                                 static_cast<double>(m_Frame));

    Anim::AnimationBuffer* buffer = Anim::AnimationBuffer::PopBuffer();
    if (m_Animation != 0)
        PlayAndMove(actor, *buffer, bones, previousFrame, transform);
    actor.SetTransform(transform);
    const New3D::MeshInstance* model = actor.GetModel().Get();
    if (model && model->GetNumTransforms() > 1)
        actor.SetAnimation(buffer, nullptr, true);
    Anim::AnimationBuffer::PushBuffer();
    m_PreviousAnimation = m_Animation;
}

void AnimationController::TurnTowardTarget(Math::Mat4& transform)
{
    const Math::Vec3 delta = m_MotionTarget - transform.GetPosition();
    const float distance = delta.Length();
    if (distance < ArrivalDistance)
    {
        m_TargetSpeed = 0.0f;
        return;
    }
    const Math::Vec3 d = delta / distance;
    Math::Mat3 facing;
    // The third row is the reverse of the direction, so the actor's front is its negative z axis:
    // d = (0, 0, -1) gives the identity matrix.
    facing.Set(-d.z, d.y, d.x, 0.0f, 1.0f, 0.0f, -d.x, d.y, -d.z);
    // The turn goes part of the way at each step: 0.3 / (speed + 1) is 0.3 for a standing actor
    // and 0.1 at speed 2.
    const Math::Quat from = Math::Quat::FromMat3(transform.GetRotationMat());
    const Math::Quat to = Math::Quat::FromMat3(facing);
    // The faster the actor goes, the wider it turns.
    const Math::Quat turned = Math::Quat::Slerp(from, to, ArrivalDistance / (m_Speed + 1.0f));
    transform.SetRotationMat(Math::Mat3::FromQuat(turned).Orthonormalized());
    // A target 0.5 away asks for speed 2 and one 1.0 away for speed 4, so the actor slows down as
    // it gets near.
    m_TargetSpeed = distance * SpeedPerDistance;
}

void AnimationController::ApproachTargetSpeed(float dt)
{
    // With dt = 20 the change is 0.2. From speed 1.0 toward 0.9 the speed first falls to 0.8, then
    // rises to 0.9, where the minimum stops it.
    const float change = dt * Acceleration;
    // Slowing down may pass below the target for a step.
    if (m_Speed > m_TargetSpeed)
        m_Speed = std::max(m_Speed - change, 0.0f);
    else if (m_Speed < m_TargetSpeed)
        m_Speed = std::min(m_Speed + change, m_TargetSpeed);
}

int AnimationController::ChooseMoveAnimation() const
{
    // An animation that is none of the four compared below counts as the sprint level.
    int level = 4;
    if (m_PreviousAnimation == m_WaitAnim)
        level = 0;
    else if (m_PreviousAnimation == m_WalkAnim)
        level = 1;
    else if (m_PreviousAnimation == m_JogAnim)
        level = 2;
    else if (m_PreviousAnimation == m_RunAnim)
        level = 3;
    // Once a level is reached, its entry test sees 0.2 more speed, so leaving it takes a larger
    // drop. Walking starts at 0.5: at speed 0.4 a waiting actor goes on waiting, while a walking
    // one is tested with 0.6 and walks on until its speed falls below 0.3.
    const auto speedFor = [this, level](int k) { return level >= k ? m_Speed + Hysteresis : m_Speed; };
    if (speedFor(1) < 0.5f)
        return m_WaitAnim;
    if (speedFor(2) < 1.0f)
        return m_WalkAnim;
    if (speedFor(3) < 2.0f)
        return m_JogAnim;
    if (speedFor(4) < 3.0f)
        return m_RunAnim;
    return m_SprintAnim;
}

float AnimationController::AdvanceFrame(float dt)
{
    // The result is the frame before this step, which PlayOnBuffer gets together with the new one.
    // From frame 28 of 30, 100 ms at 30 frames per second gives 31, so the frame goes to 0 and 28
    // is returned.
    float previousFrame = m_Frame;
    if (m_Animation != 0)
        m_Frame += dt / 1000.0f * FrameRateOf(m_Animation);
    const float count = static_cast<float>(m_FrameCount);
    // Back to the start, not to the remainder; a shorter new animation restarts too.
    if (m_Frame >= count)
        m_Frame = 0.0f;
    if (previousFrame >= count)
        previousFrame = 0.0f;
    return previousFrame;
}

void AnimationController::PlayAndMove(const Actor& actor, Anim::AnimationBuffer& buffer,
                                      const System::BitFieldGeneric<256>& bones, float previousFrame,
                                      Math::Mat4& transform)
{
    // The controller reacts to no animation event.
    Anim::AnimationManager::Inst().PlayOnBuffer(static_cast<System::EntityId>(m_Animation), &buffer, bones,
                                                m_Frame, previousFrame, nullptr, false, true);
    // Bone 0's motion moves the entity, not the mesh.
    Math::Mat4 root;
    if (buffer.GetQuatsBitField().IsSet(0))
    {
        root.SetRotationMat(Math::Mat3::FromQuat(buffer.GetQuats()[0]));
        buffer.GetQuatsBitField().Clear(0);
    }
    if (buffer.GetTransBitField().IsSet(0))
    {
        root.SetPosition(buffer.GetTrans()[0]);
        buffer.GetTransBitField().Clear(0);
    }
    // The root motion has already been taken out of the buffer, so the actor animates on the spot.
    // Its position is fixed, while the turn made by TurnTowardTarget stays.
    if (m_AddTranslation == 0)
    {
        transform.SetPosition(m_RestPosition);
        return;
    }
    // The root motion is in the root joint's frame: bring it into the actor's.
    if (const Anim::Skeleton* skeleton = SkeletonOf(actor))
    {
        const Math::Mat4& rootJoint = skeleton->GetBindPoseLocal(0);
        root = rootJoint.InversedRotTrans() * root * rootJoint;
    }
    // The motion is applied in front of the actor's transform, so a step follows the way the actor
    // is turned.
    transform = root * transform;
}

void AnimationController::UpdateControls()
{
    SceneEntity* entity = GetControlled();
    const Input::IJoystick& joystick = Input::InputManager::Inst().GetJoystick();
    Input::JoystickState state;
    // Without input the motion target keeps its last value, and the actor goes on toward it.
    if (!entity || !joystick.IsAvailable() || !joystick.GetState(0, state))
        return;
    const Math::Vec3 stick(state.X, 0.0f, -state.Y);
    if (state.Buttons[0] != 0)
        entity->SetTransform(Math::Mat4::Identity);

    Math::Vec3 offset(0.0f, 0.0f, 0.0f);
    // Queried by identifier at each step, so no camera pointer is kept beyond its life. If the
    // query fails the offset stays zero, the target is the actor's own position and the actor
    // slows to a stop.
    const auto* camera = m_CameraId != 0
                             ? dynamic_cast<const Camera*>(EntitiesManager::Inst().QueryEntity(m_CameraId))
                             : nullptr;
    if (camera)
    {
        Math::Vec3 eye = camera->GetTransform().GetPosition();
        eye.y = 0.0f;
        Math::Vec3 lookat = camera->GetLookat();
        lookat.y = 0.0f;
        // A camera looking straight down has no horizontal direction: the zero vector stays zero.
        const Math::Vec3 forward = (eye - lookat).Normalized();
        const Math::Vec3 side = Math::Vec3(-forward.z, 0.0f, forward.x).Normalized();
        // With the eye at (0, 0, 5) looking at the origin, forward is (0, 0, 1). Stick Y = 1 gives
        // stick.z = -1 and an offset of (0, 0, -1), away from the eye.
        offset = side * stick.x + forward * stick.z;
    }
    // The push of the stick also sets the speed: 0.5 puts the target 0.5 away, while a push below
    // 0.3 counts as arrived.
    m_MotionTarget = entity->GetTransform().GetPosition() + offset;
}

} // namespace Entities
