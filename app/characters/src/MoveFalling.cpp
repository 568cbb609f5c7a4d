/*
 * Runs the falling state: it turns the creature by its horizontal speed and lands it when a
 * message reports ground. If the creature already has ground on entry, it goes straight back to
 * the previous state. The fall animation starts at a random time.
 */
#include "Vorn/MoveFalling.h"

#include "Anim/AnimBlender.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Msg/Message.h"
#include "System/Deterministic.h"
#include "Vorn/Character.h"
#include "Vorn/MoveStateRules.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

float FallingTargetYaw(float targetYaw, float x, float minSpeedForYawChange, float dtMs)
{
    // With a minimum of 0.5 the limit is 2: x = 5 gives a facing of -0.5, and from x = 8 on it
    // stays at -1.
    const float limit = 4.0f * minSpeedForYawChange;
    float facing = 0.0f;
    if (std::fabs(x) > limit)
    {
        const float side = x < -limit ? 1.0f : -1.0f;
        facing = side * std::min((std::fabs(x) - limit) / (3.0f * limit), 1.0f);
    }
    // The old yaw's share falls with frame time: 500 ms gives one half.
    const float k = 1.0f / (1.0f + dtMs / 500.0f);
    return 0.75f * (k * targetYaw + (1.0f - k) * facing * static_cast<float>(M_PI / 2.0));
}

CF_IMPLEMENT_CLASS(MoveFalling, "MoveFalling", 1)

void MoveFalling::Describe(CF::ClassBuilder<MoveFalling>& c)
{
    c.Response(MsgGroundStateChanges, &MoveFalling::OnGroundStateChanges, "OnGroundStateChanges");
}

void MoveFalling::OnInitialized()
{
    Base::OnInitialized();
    m_Fall = AddAnimationLeaf("fall");
    GetBlender()->AddChild(m_Fall, 0.0f, 1.0f);
    m_Fall->SetNormalizedTime(System::Deterministic::RandFloat(), 0.0f);
    SetBlendInTime(0.5f);
    SetNeedsUpdate(true);
}

void MoveFalling::OnEnter(const System::TString& previous)
{
    Base::OnEnter(previous);
    Character* creature = GetCharacter();
    if (!creature)
        return;
    const std::int32_t ground = creature->GetGroundState();
    if (ground != Character::Airborne && ground != Character::Undetermined)
        creature->ChangeMoveState(previous, true);
}

void MoveFalling::Update(float dtMs)
{
    Character* creature = GetCharacter();
    if (!creature)
        return;
    creature->SetTargetYaw(FallingTargetYaw(creature->GetTargetYaw(), creature->GetMoveDirection().x,
                                            creature->GetMinSpeedForYawChange(), dtMs));
}

void MoveFalling::OnGroundStateChanges(System::EntityId /*sender*/, const Msg::Message& message)
{
    Character* creature = GetCharacter();
    // NewGroundState gives -1 for a message too short to hold a state, and 0 is the state that
    // starts a fall, so neither lands.
    const int ground = NewGroundState(message);
    if (creature && ground != 0 && ground != -1)
    {
        // The landing uses the velocity carried by the message, not the creature's present one.
        const Math::Vec3& velocity = message.GetVectorData();
        creature->Land(Math::Vec2(velocity.x, velocity.y));
    }
}

} // namespace Vorn
