// "attached": the creature hangs on a holder by a fixed physics joint and swings. The creature's attach
// handler makes the joint, switches here and hands the joint over (SetAttachment); each update a spring
// pulls the joint's offset to 0, so the creature slides onto the attach point. "OnDetach" (or being saved
// for the mini-level) lets go when the creature Detaches: the joint goes, the creature flies off at no
// less than DetachSpeed and the holder is told. Leaving the state any other way destroys the joint too.
#pragma once

#include "Flatland/FixedJoint.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "Vorn/MoveState.h"

namespace Flatland
{
class Object;
}

namespace Vorn
{

// One step of a damped spring on value toward target (dt in seconds, stiffness ks, damping kd, scale s).
// A step that would cross the target strictly stops on it, with velocity and acceleration 0.
void SpringStep(float& value, float target, float& velocity, float& acceleration, float dt, float ks,
                float kd, float s);

class MoveAttached : public MoveState
{
    CF_DECLARE_CLASS(MoveAttached, MoveState, 0x0C09D168)
public:
    // The "rope" leaf, still and scrubbed by the swing, and "attachedadditive".
    void OnInitialized() override;
    // Destroys the joint the state still holds.
    void OnLeave(const System::TString& next) override;
    void Update(float dtMs) override;
    void OnDetach(System::EntityId sender, const Msg::Message& message);

    // The joint that now holds the creature (the state destroys it) and the physics object it is joined
    // to, whose piece becomes the holder (none for an object of no piece).
    void SetAttachment(dJointID joint, Flatland::Object* attachPoint);

    dJointID GetJoint() const { return m_Joint; }
    System::EntityId GetHolder() const { return m_Holder; }
    // 0 to 1: the rope leaf's point; 0.5 at rest.
    float GetSwing() const { return m_Swing; }
    const Math::Vec3& GetSpringVelocity() const { return m_SpringVelocity; }
    Anim::AnimLeafKeyFramedAnimation* GetRopeLeaf() const { return m_Rope; }
    Anim::AnimLeafKeyFramedAnimation* GetAdditiveLeaf() const { return m_Additive; }

private:
    void ReleaseJoint();
    // Tells the holder, when it still exists as a body, that the creature let go.
    void TellHolder(System::EntityId creature);

    Anim::AnimLeafKeyFramedAnimation* m_Rope = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_Additive = nullptr;
    float m_Swing = 0.5f;
    Math::Vec3 m_SpringVelocity;
    Math::Vec3 m_SpringAcceleration;
    dJointID m_Joint = nullptr;
    System::EntityId m_Holder = 0;
};

} // namespace Vorn
