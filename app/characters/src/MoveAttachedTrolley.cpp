/*
 * Leans the two trolley animation leaves according to how the piece accelerates. OnEnter seeds the
 * filters with the present velocity and draws a factor that tunes them. Update derives
 * acceleration and jerk against the filtered values, turns their mix into the piece's own axes and
 * scrubs both leaves toward it. The leaves have speed 0, so the scrubbing sets their time.
 */
#include "Vorn/MoveAttachedTrolley.h"

#include "Anim/AnimBlender.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "System/Random.h"
#include "Vorn/Character.h"

#include <algorithm>

namespace Vorn
{

namespace
{

float Clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Moves the leaf a tenth of the way toward the point.
void ScrubToward(Anim::AnimLeafKeyFramedAnimation& leaf, float point)
{
    // The share is taken per call, whatever the frame time: from 0.2 toward 0.7 gives 0.25.
    leaf.SetNormalizedTime(0.9f * leaf.GetNormalizedTime() + 0.1f * point, 0.0f);
}

} // namespace

CF_IMPLEMENT_CLASS(MoveAttachedTrolley, "MoveAttachedTrolley", 1)

void MoveAttachedTrolley::Describe(CF::ClassBuilder<MoveAttachedTrolley>& /*c*/) {}

void MoveAttachedTrolley::OnInitialized()
{
    Base::OnInitialized();
    m_Trolley = AddAnimationLeaf("trolley");
    m_Lateral = AddAnimationLeaf("trolley_add");
    m_Trolley->SetSpeed(0.0f);
    m_Lateral->SetSpeed(0.0f);
    GetBlender()->AddChild(m_Trolley, 0.0f, 1.0f);
    GetBlender()->AddChild(m_Lateral, 0.0f, 1.0f);
    SetNeedsUpdate(true);
}

void MoveAttachedTrolley::OnEnter(const System::TString& previous)
{
    Base::OnEnter(previous);
    Animated* piece = GetAnimated();
    // Starting from the present velocity keeps the first update from seeing a false jump from
    // zero.
    m_FilteredVelocity = piece ? piece->GetLinearVelocity() : Math::Vec2(0.0f, 0.0f);
    m_FilteredAcceleration = Math::Vec2(0.0f, 0.0f);
    m_Factor = static_cast<float>(Trand(0)) * (1.0f / 2147483648.0f);
}

void MoveAttachedTrolley::Update(float dtMs)
{
    Animated* piece = GetAnimated();
    if (!piece)
        return;
    if (Character* creature = GetCharacter())
        creature->SetTargetYaw(0.0f);
    // For p from 0 to 1, a runs from 0.94 down to 0.90, b from 0.85 up to 0.91 and c from 0.5 up
    // to 0.9.
    const float p = m_Factor;
    const Math::Vec2 velocity = piece->GetLinearVelocity();
    // dtMs must not be zero. Both differences are taken before the filters below change.
    const Math::Vec2 acceleration = (velocity - m_FilteredVelocity) * (1.0f / dtMs);
    const Math::Vec2 jerk = (acceleration - m_FilteredAcceleration) * (1.0f / dtMs);
    const float a = 0.9f + 0.04f * (1.0f - p);
    m_FilteredVelocity = velocity * (1.0f - a) + m_FilteredVelocity * a;
    const float b = 0.85f + 0.06f * p;
    m_FilteredAcceleration = acceleration * (1.0f - b) + m_FilteredAcceleration * b;
    const float c = 0.5f + 0.4f * p;
    const Math::Vec2 lead = jerk * (1.0f - c) + acceleration * c;

    Math::Mat4 rotation = piece->GetConcatTransform();
    rotation(3, 0) = 0.0f;
    rotation(3, 1) = 0.0f;
    rotation(3, 2) = 0.0f;
    // An unrotated piece without acceleration gets (0, 0.5), which puts the trolley leaf's point
    // at 0.5 and the lateral one's at 0.125.
    const Math::Vec3 local = rotation.Inversed().TransformVector(Math::Vec3(lead.x, lead.y + 0.5f, 0.0f));
    ScrubToward(*m_Trolley, Clamp01((1.0f - 1.5f * local.x) / 2.0f));
    ScrubToward(*m_Lateral, Clamp01((1.0f - 1.5f * local.y) / 2.0f));
}

} // namespace Vorn
