/*
 * Runs the move state of a creature hanging from a joint. Update scrubs the rope animation by
 * horizontal speed and springs the joint's offset toward zero. SetAttachment supplies the joint
 * and the holder's id; without a joint the spring part is skipped. A detach message destroys the
 * joint, switches to flying, may raise the speed and then tells the holder. Leaving the state also
 * destroys the joint.
 */
#include "Vorn/MoveAttached.h"

#include "Anim/AnimBlender.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Vorn/Character.h"
#include "Vorn/VornObject.h"

#include <algorithm>

namespace Vorn
{

// Velocity is updated before position, so the step uses the new velocity. With value 1, target 0,
// ks 10, kd 1, dt 0.1, s 1 and no velocity, acceleration is -10, velocity -1 and the value becomes
// 0.9.
void SpringStep(float& value, float target, float& velocity, float& acceleration, float dt, float ks,
                float kd, float s)
{
    acceleration = ((target - value) * ks - velocity * kd) * s;
    velocity = (acceleration * dt + velocity) * s;
    const float next = value + dt * velocity;
    // A step that would cross the target lands on it and stops, so the spring cannot swing past.
    if ((value < target && target < next) || (value > target && target > next))
    {
        value = target;
        velocity = 0.0f;
        acceleration = 0.0f;
        return;
    }
    value = next;
}

CF_IMPLEMENT_CLASS(MoveAttached, "MoveAttached", 1)

void MoveAttached::Describe(CF::ClassBuilder<MoveAttached>& c)
{
    c.Response(MsgDetach, &MoveAttached::OnDetach, "OnDetach");
    c.Response(MsgSavedForMiniLevel, &MoveAttached::OnDetach, "OnDetach");
}

void MoveAttached::OnInitialized()
{
    Base::OnInitialized();
    m_Rope = AddAnimationLeaf("rope");
    m_Rope->SetSpeed(0.0f);
    m_Additive = AddAnimationLeaf("attachedadditive");
    GetBlender()->AddChild(m_Rope, 0.0f, 1.0f);
    GetBlender()->AddChild(m_Additive, 0.0f, 1.0f);
    SetNeedsUpdate(true);
}

void MoveAttached::SetAttachment(dJointID joint, Flatland::Object* attachPoint)
{
    m_Joint = joint;
    auto* object = dynamic_cast<VornObject*>(attachPoint);
    RigidBody* piece = object ? object->GetOwner() : nullptr;
    // The id, not the pointer, is kept, so TellHolder can cope with a holder that is gone; 0 means
    // no holder.
    m_Holder = piece ? piece->GetId() : 0;
}

void MoveAttached::OnLeave(const System::TString& next)
{
    ReleaseJoint();
    Base::OnLeave(next);
}

void MoveAttached::Update(float dtMs)
{
    Character* creature = GetCharacter();
    if (!creature)
        return;
    const float maxSpeed = creature->GetMaxAttachedSpeed();
    const float x = std::min(std::max(creature->GetMoveDirection().x, -maxSpeed), maxSpeed);
    // Maps -maxSpeed to 1, standstill to 0.5 and maxSpeed to 0, so maxSpeed must not be zero.
    const float aim = (1.0f - x / maxSpeed) / 2.0f;
    m_Swing = std::min(std::max(m_Swing + (aim - m_Swing) * creature->GetVelFrameLerp(), 0.0f), 1.0f);
    m_Rope->SetNormalizedTime(m_Swing, 0.0f);
    if (!m_Joint)
        return;
    Math::Vec3 offset = Flatland::GetFixedJointOffset(m_Joint);
    float* components[3] = {&offset.x, &offset.y, &offset.z};
    float* velocities[3] = {&m_SpringVelocity.x, &m_SpringVelocity.y, &m_SpringVelocity.z};
    float* accelerations[3] = {&m_SpringAcceleration.x, &m_SpringAcceleration.y, &m_SpringAcceleration.z};
    for (int i = 0; i < 3; ++i)
        SpringStep(*components[i], 0.0f, *velocities[i], *accelerations[i], dtMs / 1000.0f,
                   creature->GetFixedConstraintKS(), creature->GetFixedConstraintKD(), 1.0f);
    Flatland::SetFixedJointOffset(m_Joint, offset);
}

void MoveAttached::OnDetach(System::EntityId /*sender*/, const Msg::Message& /*message*/)
{
    Character* creature = GetCharacter();
    if (!creature || !creature->GetDetaches())
        return;
    // The joint goes first, so that the creature is free before its velocity is changed.
    ReleaseJoint();
    creature->ChangeMoveState("flying", true);
    const Math::Vec2 mean = creature->GetMoveDirection();
    // With a mean of (0, 2) and a detach speed of 5, the factor 2.5 raises the velocity to (0, 5).
    // The test for a positive speed also guards that division.
    const float speed = mean.Length();
    // A swinging creature leaves at no less than DetachSpeed; one that hung still or moved fast keeps
    // its velocity.
    if (speed > 0.0f && creature->GetNotMovingWhenAttachedSpeed() <= speed &&
        speed < creature->GetDetachSpeed())
        creature->SetLinearVelocity(mean * (creature->GetDetachSpeed() / speed), 0);
    TellHolder(creature->GetId());
    creature->PlaySound("detached", 15);
}

void MoveAttached::ReleaseJoint()
{
    Flatland::DestroyJoint(m_Joint);
    // Cleared so that Update stops driving a destroyed joint and a second call does not reuse the
    // handle.
    m_Joint = nullptr;
}

void MoveAttached::TellHolder(System::EntityId creature)
{
    if (m_Holder == 0)
        return;
    Entities::SceneEntity* holder = Entities::EntitiesManager::Inst().QueryEntity(m_Holder);
    if (holder && CF::ClassFactory::Inst().InheritsFrom(holder->GetClassId(), RigidBody::StaticClassId))
        static_cast<RigidBody*>(holder)->OnDetached(creature);
}

} // namespace Vorn
