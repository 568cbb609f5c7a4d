/*
 * Plays one looping or single animation on a static body from a random starting point. The
 * properties supply a group and an animation name, OnInitialized builds the animation from them,
 * and the callback it registers then advances and applies the pose through Animate. Group and name
 * must be set before OnInitialized, since later changes do not rebuild the animation.
 */
#include "Vorn/StaticAnimated.h"

#include "Anim/AnimGroup.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Anim/AnimationBuffer.h"
#include "Anim/AnimationManager.h"
#include "System/Random.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(StaticAnimated, "StaticAnimated", 1)

namespace
{

// Turns a 32-bit draw into [0, 2).
constexpr double DrawScale = 4.656612873077393e-10;

} // namespace

void StaticAnimated::Describe(CF::ClassBuilder<StaticAnimated>& c)
{
    using S = StaticAnimated;
    c.Property<CF::PRT_String>("AnimGroup", &S::GetAnimGroup, &S::SetAnimGroup, &S::ClearAnimGroup,
                               System::TString());
    c.Property<CF::PRT_String>("DefaultAnimName", &S::GetDefaultAnimName, &S::SetDefaultAnimName);
    RegisterContainerChangedMessage(*m_EventTable);
}

StaticAnimated::~StaticAnimated() = default;

const System::TString& StaticAnimated::GetAnimGroup() const
{
    // The getter returns a reference, so the empty name has to outlive the call.
    static const System::TString none;
    return m_AnimGroup ? m_AnimGroup->GetName() : none;
}

void StaticAnimated::SetAnimGroup(const System::TString& name)
{
    m_AnimGroup = Anim::AnimationManager::Inst().QueryGroup(name, false);
}

void StaticAnimated::ClearAnimGroup(const System::TString& /*name*/)
{
    m_AnimGroup = nullptr;
}

void StaticAnimated::SetDefaultAnimName(const System::TString& name)
{
    // Skips assigning the string to itself when a caller hands the member back.
    if (&name != &m_DefaultAnimName)
        m_DefaultAnimName = name;
}

void StaticAnimated::OnInitialized()
{
    StaticBody::OnInitialized();
    // Registered even without an animation; Animate then shows the bind pose.
    SetAnimationCallback(&AnimationCallback);
    if (!m_DefaultAnimName.empty())
        m_Animation =
            std::make_unique<Anim::AnimLeafKeyFramedAnimation>(m_AnimGroup, m_DefaultAnimName, false);
    if (m_Animation)
    {
        // Scenery need not replay, so the start comes from the outside generator.
        const double start = static_cast<double>(Trand(0)) * DrawScale;
        m_Animation->SetNormalizedTime(static_cast<float>(start), 0.0f);
    }
}

void StaticAnimated::OnDestructed()
{
    StaticBody::OnDestructed();
    m_Animation.reset();
}

void StaticAnimated::AnimationCallback(Entities::Actor* actor, const System::BitFieldGeneric<256>& bones,
                                       float dt, void* /*userData*/)
{
    // The cast holds because OnInitialized registers this callback on a StaticAnimated.
    static_cast<StaticAnimated*>(actor)->Animate(bones, dt);
}

void StaticAnimated::Animate(const System::BitFieldGeneric<256>& bones, float dt)
{
    // Returning before PopBuffer keeps its calls paired with PushBuffer.
    if (!m_Animation)
    {
        SetBind();
        return;
    }
    m_Animation->Update(dt);
    Anim::AnimationBuffer* buffer = Anim::AnimationBuffer::PopBuffer();
    m_Animation->Evaluate(buffer, buffer, bones, 0);
    // The root keeps its bind pose.
    for (System::BitFieldGeneric<256>* channels :
         {&buffer->GetQuatsBitField(), &buffer->GetTransBitField(), &buffer->GetScalesBitField()})
        channels->Clear(0);
    SetAnimation(buffer, nullptr, true);
    SetTransform(GetTransform());
    // Given back last, because SetAnimation still reads the buffer.
    Anim::AnimationBuffer::PushBuffer();
}

} // namespace Vorn
