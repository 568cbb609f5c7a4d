/*
 * Keeps a piece's look in step with IsTriggered. OnGameStart sets the untriggered look, Update
 * polls the state and passes a change to UpdateTriggerLook, which plays the one-shot effect and
 * swaps two lasting effects chosen by colour. m_LastTriggered holds the state last shown.
 * EffectOfColor, the lookup by colour, also serves Trigger's effect sets.
 */
#include "Vorn/Triggerable.h"

#include "CF/MetaData.h"
#include "Math/Mat4.h"
#include "System/FourCC.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/PointOfInterest.h"
#include "Vorn/PointOfInterestManager.h"

namespace Vorn
{

namespace
{

const System::FourCC LookTag("WAVI");
// Where the one-shot effect plays, in the piece's own frame.
const Math::Vec3 OneShotPoint(0.0f, 5.26f, 0.0f);

} // namespace

CF_IMPLEMENT_CLASS(Triggerable, "Triggerable", 1)

System::TString EffectOfColor(const CF::ArrayOfStrings& effects, std::int32_t colorIndex)
{
    // Below 1 is no colour: an index of -1 (before the first colour is applied) must not reach the list.
    const System::TVector<System::TString>& names = effects.GetElements();
    // Colour 1 is the first entry: of three names colour 3 gets the last and colour 4 an empty
    // string, which callers take as no effect. The sign is tested before the cast, where a
    // negative index would become a huge number.
    if (colorIndex < 1 || static_cast<std::size_t>(colorIndex) > names.size())
        return System::TString();
    return names[static_cast<std::size_t>(colorIndex - 1)];
}

void Triggerable::Describe(CF::ClassBuilder<Triggerable>& c)
{
    using T = Triggerable;
    c.Property<CF::PRT_PropContainer>("IdleEffects", &T::GetIdleEffects, &T::SetIdleEffects);
    c.Property<CF::PRT_PropContainer>("TriggerEffects", &T::GetTriggerEffects, &T::SetTriggerEffects);
    c.Property<CF::PRT_String>("OneShotTriggerEffect", &T::GetOneShotTriggerEffect,
                               &T::SetOneShotTriggerEffect);
    c.Property<CF::PRT_String>("OneShotTriggerEffectTag", &T::GetOneShotTriggerEffectTag,
                               &T::SetOneShotTriggerEffectTag);
    c.Property<CF::PRT_Int>("PoiTriggerPriority", &T::GetPoiTriggerPriority, &T::SetPoiTriggerPriority, 4)
        .AddMeta<CF::MetaMinMaxInt>(1, 100);
    c.Property<CF::PRT_Vec3>("PoiTriggerPositionOffset", &T::GetPoiTriggerPositionOffset,
                             &T::SetPoiTriggerPositionOffset, Math::Vec3(20.0f, 10.0f, 50.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("PoiTriggerLookatOffset", &T::GetPoiTriggerLookatOffset,
                             &T::SetPoiTriggerLookatOffset, Math::Vec3(0.0f, 0.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Float>("PoiTriggerElapseTime", &T::GetPoiTriggerElapseTime,
                              &T::SetPoiTriggerElapseTime, 4000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-1.0f, 20000.0f);
    c.Property<CF::PRT_Float>("PoiTriggerZoomFactor", &T::GetPoiTriggerZoomFactor,
                              &T::SetPoiTriggerZoomFactor, 1.2f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 10.0f);
}

void Triggerable::OnGameStart(IPhysicsWorld* world)
{
    Animated::OnGameStart(world);
    m_PointOfInterest = nullptr;
    // If the piece is already triggered at the start, the first Update sees the difference and
    // plays the change.
    UpdateTriggerLook(false);
}

void Triggerable::Update(float dt)
{
    Animated::Update(dt);
    if (!IsInGame())
        return;
    if (m_PointOfInterest && (m_PointOfInterest->Priority == PointOfInterest::Inactive ||
                              m_PointOfInterest->RemainingTime == 0.0f))
    {
        if (PointOfInterestManager* points = PointOfInterestManager::Inst())
            points->Remove(m_PointOfInterest);
    }
    if (GetColorIndex() > 0)
    {
        const bool triggered = IsTriggered();
        if (triggered != m_LastTriggered)
            UpdateTriggerLook(triggered);
    }
}

void Triggerable::UpdateTriggerLook(bool triggered)
{
    // Needs the old m_LastTriggered, so it comes before the assignment below. The effect plays on
    // both changes, to triggered and back.
    if (!m_OneShotTriggerEffect.empty() && triggered != m_LastTriggered)
    {
        Math::Mat4 at = Math::Mat4::Identity;
        // Only the position is taken from the piece; the effect keeps the identity rotation even
        // when the piece is tilted.
        at.SetPosition(GetConcatTransform().TransformPoint(OneShotPoint));
        CreateEffect(m_OneShotTriggerEffect, at, 0, false);
    }
    m_LastTriggered = triggered;
    // Both lists must have entries; with just one filled, neither lasting effect is created.
    if (GetColorIndex() < 1 || m_IdleEffects.GetSize() == 0 || m_TriggerEffects.GetSize() == 0)
        return;
    // Created hidden on first need and kept; 0 means not there yet. The calls at the end then show
    // the one that fits the state.
    if (m_IdleEffect == 0)
    {
        const System::TString idle = EffectOfColor(m_IdleEffects, GetColorIndex());
        if (!idle.empty())
            m_IdleEffect = AddEffect(idle, LookTag, Math::Mat4::Identity, false);
    }
    if (m_TriggerEffect == 0)
    {
        const System::TString trigger = EffectOfColor(m_TriggerEffects, GetColorIndex());
        if (!trigger.empty())
            m_TriggerEffect = AddEffect(trigger, LookTag, Math::Mat4::Identity, false);
    }
    SetEffectVisible(m_IdleEffect, !triggered);
    SetEffectVisible(m_TriggerEffect, triggered);
}

} // namespace Vorn
