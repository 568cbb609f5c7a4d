/*
 * Turns a flying creature by its movement and lands it once it is slow enough and reported
 * resting. Both conditions are needed: a slow creature not reported resting flies on, and so does
 * a fast one that is. Landing ends the update before the yaw is changed.
 */
#include "Vorn/MoveFlying.h"

#include "Anim/AnimBlender.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Vorn/Character.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(MoveFlying, "MoveFlying", 1)

void MoveFlying::Describe(CF::ClassBuilder<MoveFlying>& /*c*/) {}

void MoveFlying::OnInitialized()
{
    Base::OnInitialized();
    m_Flying = AddAnimationLeaf("flying");
    GetBlender()->AddChild(m_Flying, 0.0f, 1.0f);
}

void MoveFlying::Update(float dtMs)
{
    Base::Update(dtMs);
    Character* creature = GetCharacter();
    if (!creature)
        return;
    const Math::Vec2 mean = creature->GetMoveDirection();
    if (creature->GetReportedGroundState() == Character::Resting &&
        mean.Length() <= creature->GetStopFlyingVelocity())
    {
        creature->Land(mean);
        return;
    }
    creature->UpdateTargetYaw(&mean);
}

} // namespace Vorn
