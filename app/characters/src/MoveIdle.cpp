/*
 * Keeps a standing creature in its idle animation, with a target yaw of 0, until it moves or loses
 * the ground. Update leaves for normal when the speed passes the LeavesIdle test, and a ground
 * message leaves for falling. A piece with a holder does neither, and a scripted animation
 * suspends the update.
 */
#include "Vorn/MoveIdle.h"

#include "Anim/AnimBlender.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Msg/Message.h"
#include "System/Deterministic.h"
#include "Vorn/Character.h"
#include "Vorn/MoveStateRules.h"

#include <cmath>

namespace Vorn
{

CF_IMPLEMENT_CLASS(MoveIdle, "MoveIdle", 1)

void MoveIdle::Describe(CF::ClassBuilder<MoveIdle>& c)
{
    c.Response(MsgGroundStateChanges, &MoveIdle::OnGroundStateChanges, "OnGroundStateChanges");
}

void MoveIdle::OnInitialized()
{
    Base::OnInitialized();
    m_Idle = AddAnimationLeaf("idle");
    GetBlender()->AddChild(m_Idle, 0.0f, 1.0f);
    SetBlendInTime(0.5f);
    SetNeedsUpdate(true);
}

void MoveIdle::OnEnter(const System::TString& previous)
{
    Base::OnEnter(previous);
    m_Idle->SetNormalizedTime(System::Deterministic::RandFloat(), 0.0f);
}

void MoveIdle::Update(float /*dtMs*/)
{
    Animated* piece = GetAnimated();
    Character* creature = GetCharacter();
    if (!piece || piece->IsAnimationScripted() || !creature)
        return;
    const float speed = std::fabs(piece->GetMoveDirection().x);
    // This exit speed is separate from the enter speed used by MoveNormal, so a gap between the
    // two stops switching back and forth at one steady speed.
    if (LeavesIdle(speed, creature->GetIdleExitSpeed()) && piece->GetHolder() == 0)
    {
        ChangeTo("normal");
        return;
    }
    creature->SetTargetYaw(0.0f);
}

void MoveIdle::OnGroundStateChanges(System::EntityId /*sender*/, const Msg::Message& message)
{
    Animated* piece = GetAnimated();
    // A message too short for a state gives -1 and changes nothing.
    if (piece && NewGroundState(message) == 0 && piece->GetHolder() == 0)
        ChangeTo("falling");
}

} // namespace Vorn
