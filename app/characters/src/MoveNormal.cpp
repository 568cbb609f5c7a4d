/*
 * Drives the walk. A good creature gets a left and a right cycle, blended by facing and held at
 * the same time; others get one cycle, and m_Second tells the two cases apart. Update changes to
 * idle when slow; otherwise it turns the creature, scales the animation speed with its movement
 * and shifts the blend. A ground message with state 0 leads to falling.
 */
#include "Vorn/MoveNormal.h"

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

CF_IMPLEMENT_CLASS(MoveNormal, "MoveNormal", 1)

void MoveNormal::Describe(CF::ClassBuilder<MoveNormal>& c)
{
    c.Response(MsgGroundStateChanges, &MoveNormal::OnGroundStateChanges, "OnGroundStateChanges");
}

void MoveNormal::OnInitialized()
{
    Base::OnInitialized();
    Animated* piece = GetAnimated();
    Anim::AnimBlender* blender = GetBlender();
    if (piece && piece->IsGoodCreature())
    {
        // The two cycles' weights always add up to one.
        blender->m_Normalize = true;
        m_First = AddAnimationLeaf("walk_left");
        blender->AddChild(m_First, 0.0f, 0.5f);
        m_First->SetNormalizedTime(System::Deterministic::RandFloat(), 0.0f);
        m_Second = AddAnimationLeaf("walk_right");
        blender->AddChild(m_Second, 0.0f, 0.5f);
        // Equal times keep the two cycles in step; otherwise blending would mix different moments
        // of the stride.
        m_Second->SetNormalizedTime(m_First->GetNormalizedTime(), 0.0f);
    }
    else
    {
        m_First = AddAnimationLeaf("walk");
        blender->AddChild(m_First, 0.0f, 1.0f);
        m_First->SetNormalizedTime(System::Deterministic::RandFloat(), 0.0f);
    }
    SetBlendOutTime(0.5f);
    SetNeedsUpdate(true);
}

void MoveNormal::Update(float dtMs)
{
    // This comes before the early returns, so the cycles stay together while a scripted animation
    // plays.
    if (m_Second)
        m_Second->SetNormalizedTime(m_First->GetNormalizedTime(), 0.0f);
    Animated* piece = GetAnimated();
    Character* creature = GetCharacter();
    if (!piece || piece->IsAnimationScripted() || !creature)
        return;
    const Math::Vec2 mean = piece->GetMoveDirection();
    const float speed = std::fabs(mean.x);
    if (EntersIdle(speed, creature->GetIdleEnterSpeed()))
    {
        ChangeTo("idle");
        return;
    }
    // Must precede BlendCycles, which reads the target yaw updated here.
    creature->UpdateTargetYaw(&mean);
    // With a scale of 0.5 and a speed of 3 the rate is 1.5, if the bounds allow it.
    const float rate = std::min(std::max(creature->GetAnimSpeedScale() * speed, creature->GetMinSpeedScale()),
                                creature->GetMaxSpeedScale());
    if (m_Second)
        BlendCycles(creature->GetTargetYaw(), dtMs);
    m_First->SetSpeed(rate);
    if (m_Second)
        m_Second->SetSpeed(rate);
}

void MoveNormal::BlendCycles(float targetYaw, float dtMs)
{
    const float facingLeft = targetYaw > 0.0f ? 1.0f : 0.0f;
    // A 200 ms frame gives k = 0.5, so weights of 0.5 and 0.5 become 0.75 and 0.25 when facing
    // left.
    const float k = 1.0f / (1.0f + dtMs / 200.0f);
    const float left = k * m_First->GetWeight() + (1.0f - k) * facingLeft;
    m_First->SetWeights(left, m_First->GetFade());
    m_Second->SetWeights(1.0f - left, m_Second->GetFade());
}

void MoveNormal::OnGroundStateChanges(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (NewGroundState(message) == 0)
        ChangeTo("falling");
}

} // namespace Vorn
