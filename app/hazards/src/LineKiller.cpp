/*
 * Runs a flame thrower as a state machine: Idle, Attacking, Flaming, GoingBack and back to Idle. A
 * piece with colour index 0 starts when a sweep of its flame box finds a target and stops on a
 * timer, while a coloured one follows its channel value. Update drives the sweeps and timers, and
 * the end events of two animations, received in OnSpecial, make the steps into Flaming and back to
 * Idle. UpdateFlame measures the flame by ray cast, and both the effects and the kill box use the
 * length it stores.
 */
#include "Vorn/LineKiller.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "New3D/MeshInstance.h"
#include "System/Deterministic.h"
#include "Vorn/ColorMaterials.h"
#include "Vorn/Countdown.h"
#include "Vorn/IGame.h"
#include "Vorn/KillerParts.h"
#include "Vorn/OrientedRect.h"
#include "Vorn/OwnedLeaf.h"
#include "Vorn/VornObject.h"
#include "World2D/ContactInfo.h"
#include "World2D/IShape.h"
#include "World2D/World2DGrid.h"

#include <algorithm>

namespace Vorn
{

namespace
{

// The first tag gives the point the flame's ray starts from; the second is where the flame effect
// is attached.
const System::FourCC OriginTag("ATTK");
const System::FourCC FlameTag("ATTE");
constexpr int BurnKind = 3;
// The gap between the two limits prevents flicker: at a channel value of 0.3 a burning flame goes
// on, but a new attack does not start.
constexpr float StartAbove = 0.5f;
constexpr float StopBelow = 0.2f;

} // namespace

CF_IMPLEMENT_CLASS(LineKiller, "LineKiller", 1)

void LineKiller::Describe(CF::ClassBuilder<LineKiller>& c)
{
    using L = LineKiller;
    const System::TString editable("editable");
    // Multiplies the animation rates and divides the flame's two waits, so at 2 an AttackDuration
    // of 1000 lasts 500.
    c.Property<CF::PRT_Float>("SpeedScale", &L::GetSpeedScale, &L::SetSpeedScale, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.5f, 3.0f)
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"))
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:SPEEDNAME"));
    c.Property<CF::PRT_Float>("Reach", &L::GetReach, &L::SetReach, 15.0f)
        .AddMeta<CF::MetaMinMaxFloat>(5.0f, 50.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:REACHNAME"));
    c.Property<CF::PRT_Float>("AttackDuration", &L::GetAttackDuration, &L::SetAttackDuration, 1000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(100.0f, 10000.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:ATTACKDURATIONNAME"));
    c.Property<CF::PRT_Float>("CollisionReachPenalty", &L::GetCollisionReachPenalty,
                              &L::SetCollisionReachPenalty, 5.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    // Measured from the flame's axis to either side: 1.5 gives a box 3 wide.
    c.Property<CF::PRT_Float>("ActionThickness", &L::GetActionThickness, &L::SetActionThickness, 1.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("KillWait", &L::GetKillWait, &L::SetKillWait, 500.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("CheckWait", &L::GetCheckWait, &L::SetCheckWait, 66.6667f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Vec2>("Direction", &L::GetDirection, &L::SetDirection, Math::Vec2(-1.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2(-1.0f, -1.0f), Math::Vec2(1.0f, 1.0f));
    c.Property<CF::PRT_ClassId>("Attacked", &L::GetAttacked, &L::SetAttacked, System::ClassId(0x0671B441))
        .AddMeta<CF::MetaInheritsFrom>(System::ClassId(0x0671B441));
    c.Property<CF::PRT_Bool>("HasDamage", &L::GetHasDamage, &L::SetHasDamage, false);
    c.Property<CF::PRT_Float>("AnimDamage", &L::GetAnimDamage, &L::SetAnimDamage, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("AttackEffectReachFactor", &L::GetAttackEffectReachFactor,
                              &L::SetAttackEffectReachFactor, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_String>("AttackEffect", &L::GetAttackEffect, &L::SetAttackEffect);
    c.Property<CF::PRT_String>("AttackHitEffect", &L::GetAttackHitEffect, &L::SetAttackHitEffect);
    c.Property<CF::PRT_String>("IdleAnim", &L::GetIdleAnim, &L::SetIdleAnim);
    c.Property<CF::PRT_String>("AttackAnim", &L::GetAttackAnim, &L::SetAttackAnim);
    c.Property<CF::PRT_String>("AttackLoopAnim", &L::GetAttackLoopAnim, &L::SetAttackLoopAnim);
    c.Property<CF::PRT_String>("GoBackToIdleAnim", &L::GetGoBackToIdleAnim, &L::SetGoBackToIdleAnim);
    c.Property<CF::PRT_Float>("ArrowEndSize", &L::GetArrowEndSize, &L::SetArrowEndSize, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("ArrowAlpha", &L::GetArrowAlpha, &L::SetArrowAlpha, 0.8f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Float>("ArrowGurth", &L::GetArrowGurth, &L::SetArrowGurth, 1.25f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowVInc", &L::GetArrowVInc, &L::SetArrowVInc, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowChronometerScale", &L::GetArrowChronometerScale,
                              &L::SetArrowChronometerScale, 0.001f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_ManagedPtr>("ArrowMaterial", &L::GetArrowMaterial, &L::SetArrowMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Response(SpecialMessage, &L::OnSpecial, "OnSpecial");
    c.Response(TouchEvent, &L::OnTouch, "OnTouch");
}

// The leaves need the anim group, so the base is initialised first. Only the attack and go-back
// leaves get an end event; Idle and Flaming are left through Update instead. The labels must match
// those compared in OnSpecial, or the machine would stay in Attacking or GoingBack.
void LineKiller::OnInitialized()
{
    Colored::OnInitialized();
    Anim::AnimGroup* group = GetAnimGroupPtr();
    m_IdleLeaf = new Anim::AnimLeafKeyFramedAnimation(group, m_IdleAnim, true);
    m_AttackLeaf = new Anim::AnimLeafKeyFramedAnimation(group, m_AttackAnim, true);
    m_AttackLoopLeaf = new Anim::AnimLeafKeyFramedAnimation(group, m_AttackLoopAnim, true);
    m_GoBackLeaf = new Anim::AnimLeafKeyFramedAnimation(group, m_GoBackToIdleAnim, true);
    AddEndEvent(m_AttackLeaf, GetId(), "Enterattack");
    AddEndEvent(m_GoBackLeaf, GetId(), "Backtoidle");
}

// The leaves were made with new in OnInitialized, so they are dealt with here, before the base is
// torn down.
void LineKiller::OnDestructed()
{
    DeleteLeafUnlessHeld(m_IdleLeaf);
    DeleteLeafUnlessHeld(m_AttackLeaf);
    DeleteLeafUnlessHeld(m_AttackLoopLeaf);
    DeleteLeafUnlessHeld(m_GoBackLeaf);
    Colored::OnDestructed();
}

void LineKiller::OnGameStart(IPhysicsWorld* world)
{
    Triggerable::OnGameStart(world);
    // A random starting phase keeps neighbouring pieces from idling in step.
    m_IdleLeaf->SetNormalizedTime(System::Deterministic::RandFloat(), 0.0f);
    // Forced, because the state may already be Idle and an unforced call would then return before
    // playing the animation.
    SetState(Idle, true);
    m_CheckTimer = 0.0f;
}

void LineKiller::OnLevelLoaded()
{
    // The whole chain of the bases, so that the animated piece counts as loaded too.
    Triggerable::OnLevelLoaded();
    // An id of 0 means "not created yet", so the UpdateFlame below adds new effects rather than
    // moving ones from before the load.
    m_FlameEffectId = 0;
    m_HitEffectId = 0;
    UpdateFlame();
}

// The world direction and the flame origin are cached here, and the ray cast, the sweep and the
// arrow all read them. The base goes first so that the transform is current.
void LineKiller::TransformUpdated()
{
    Triggerable::TransformUpdated();
    m_WorldDirection = WorldDirectionOf(GetConcatTransform(), m_Direction);
    UpdateFlameOrigin();
}

void LineKiller::UpdateFlameOrigin()
{
    // Starts as the piece's own transform, so without a model the flame begins at the piece's
    // position.
    Math::Mat4 tag = GetConcatTransform();
    if (const New3D::MeshInstance* model = GetModel().Get())
        model->EvaluateTagBeforePrepare(OriginTag, nullptr, GetConcatTransform(), &tag);
    const Math::Vec3 at = tag.GetPosition();
    m_FlameOrigin = Math::Vec2(at.x, at.y);
}

// Holds only for coloured pieces; with index 0 the attack is started by the sweep in Update.
bool LineKiller::IsTriggered()
{
    return GetColorIndex() > 0 && IsChannelAbove(StartAbove);
}

// Measures the flame and updates both effects to match. Without an obstacle the length is the
// reach, scaled by the channel value on a coloured piece: 15 at 0.6 gives 9. The ray itself always
// covers the full reach. An unchanged length returns early, leaving effects and flags as they
// were.
void LineKiller::UpdateFlame()
{
    float length = m_Reach;
    if (GetColorIndex() > 0)
        length *= GetChannelValue();
    World2D::ContactInfo hit;
    IGame* game = GetGame();
    // The flame never stops at the thrower's own body, which it may start inside.
    if (game &&
        game->RayCastClosest(m_FlameOrigin, m_FlameOrigin + m_WorldDirection * m_Reach, &hit, this, 0.0f))
    {
        // The penalty pulls the flame's end back from the obstacle: with a penalty of 5, a hit at
        // 12 gives 7. A hit at 3 would give -2 and is held at 0, since the length also scales the
        // effect and sizes the kill box.
        length = std::max((hit.point - m_FlameOrigin).Length() - m_CollisionReachPenalty, 0.0f);
        if (length == m_FlameLength)
            return;
        const float z = GetPosition().z;
        const Math::Vec3 at(hit.point.x, hit.point.y, z);
        // One unit out along the surface normal, so the hit effect is oriented by the surface
        // rather than by the flame.
        const Math::Vec3 toward(hit.point.x + hit.normal.x, hit.point.y + hit.normal.y, z);
        // The look-at matrix is in world space; multiplying by the inverse of the piece's
        // transform brings it into the piece's own space.
        const Math::Mat4 placed =
            Math::Mat4::MakeLookat(toward, at, Math::V3_Y) * GetConcatTransform().InversedRotTrans();
        // Created on the first hit, then moved and reused.
        if (m_HitEffectId == 0)
            m_HitEffectId = AddEffect(m_AttackHitEffect, GetNullTag(), placed, false);
        else
            SetEffectMatrix(m_HitEffectId, placed);
        m_HitEffectShown = true;
    }
    else
    {
        if (length == m_FlameLength)
            return;
        // The id is kept when the obstacle goes away, so the next hit can reuse the effect.
        m_HitEffectShown = false;
        if (m_HitEffectId != 0)
            SetEffectVisible(m_HitEffectId, false);
    }
    Math::Mat4 scaled = Math::Mat4::Identity;
    // The effect grows with the flame: a factor of 0.1 and a length of 15 give a scale of 1.5.
    scaled.Scale(m_AttackEffectReachFactor * length);
    if (m_FlameEffectId == 0)
        m_FlameEffectId = AddEffect(m_AttackEffect, FlameTag, scaled, false);
    else
        SetEffectMatrix(m_FlameEffectId, scaled);
    m_FlameLength = length;
}

void LineKiller::HideEffects()
{
    SetEffectVisible(m_FlameEffectId, false);
    if (m_HitEffectId != 0)
        SetEffectVisible(m_HitEffectId, false);
}

// Refills both timers and starts the loop, but leaves m_State alone; both callers set it to
// Flaming themselves. The timers are divided by the speed once here, because Update counts them
// down with plain dt.
void LineKiller::StartFlaming()
{
    m_AttackTimer = m_AttackDuration / m_SpeedScale;
    m_KillTimer = m_KillWait / m_SpeedScale;
    PlayAnimation(m_AttackLoopLeaf, m_SpeedScale, m_SpeedScale);
    PlayLoopSound(System::TString("flamme"), 0.6f, 1.0f);
}

// Changes state and plays the matching animation. Asking for the current state again without force
// restarts nothing, which lets Update call this on every triggered update. The effects' visibility
// is set before that early return, so it is refreshed even then.
void LineKiller::SetState(std::int32_t state, bool forced)
{
    // Measures before the attack begins, so a coloured piece, which runs no idle sweeps, also
    // starts with a current length.
    if (m_State == Idle && state == Attacking)
        UpdateFlame();
    // A new attack during the flame keeps flaming.
    if (m_State == Flaming && state == Attacking)
        state = Flaming;
    SetEffectVisible(m_FlameEffectId, state == Flaming);
    if (m_HitEffectId != 0 && state != Flaming)
        SetEffectVisible(m_HitEffectId, false);
    if (state == m_State && !forced)
        return;
    switch (state)
    {
    case Idle:
        PlayAnimation(m_IdleLeaf, m_SpeedScale, m_SpeedScale);
        break;
    case Attacking:
        PlayAnimation(m_AttackLeaf, m_SpeedScale, m_SpeedScale);
        break;
    case Flaming:
        StartFlaming();
        break;
    case GoingBack:
        PlayAnimation(m_GoBackLeaf, m_SpeedScale, m_SpeedScale);
        StopLoopSound();
        break;
    default:
        break;
    }
    m_State = state;
}

// Tests the box around the flame for pieces of the attacked class. With kill false the first match
// starts an attack and ends the search; with kill true every match is sent a kill message.
void LineKiller::SweepFlame(bool kill)
{
    UpdateFlame();
    IGame* game = GetGame();
    if (!game)
        return;
    // Uses the length just measured, so pieces beyond an obstacle that shortens the flame fall
    // outside the box.
    const Math::Vec2 end = m_FlameOrigin + m_WorldDirection * m_FlameLength;
    const Math::Vec2 centre = (m_FlameOrigin + end) * 0.5f;
    // The box's width axis, at right angles to the flame; its length axis is the flame direction.
    const Math::Vec2 across = -m_WorldDirection.RotatedPI2();
    const float halfLength = (end - m_FlameOrigin).Length() * 0.5f;
    World2D::ShapeList shapes;
    // The whole flame box: the exact test below needs every piece that overlaps it.
    game->GetWorld2D().GetCloseShapes(centre, Math::Vec2(2.0f * m_ActionThickness, 2.0f * halfLength), across,
                                      shapes);
    const CF::ClassFactory& factory = CF::ClassFactory::Inst();
    for (World2D::IShape* shape : shapes)
    {
        auto* object = static_cast<VornObject*>(shape->GetUserData());
        // Shapes without an object or owner are skipped, as is the thrower itself, which lies
        // close to its own flame.
        RigidBody* piece = object ? object->GetOwner() : nullptr;
        if (!piece || piece == this || !factory.InheritsFrom(piece->GetClassId(), m_Attacked))
            continue;
        if (!AABBOverlapsOrientedBox(piece->GetDynamicBBox(), centre, across, m_WorldDirection,
                                     m_ActionThickness, halfLength))
            continue;
        if (!kill)
        {
            SetState(Attacking, false);
            return;
        }
        PostKillMessage(GetId(), piece->GetId(), BurnKind, System::TString("death_blow"),
                        Math::Vec3(m_WorldDirection.x, m_WorldDirection.y, 0.0f));
    }
}

void LineKiller::Update(float dt)
{
    Triggerable::Update(dt);
    // Runs before the in-game check, so the arrow's texture scrolls outside the game too. At speed
    // 1 and a scale of 0.001, 1000 units of dt move it by 1.
    m_ArrowChronometer -= dt * m_SpeedScale * m_ArrowChronometerScale;
    if (!IsInGame())
        return;
    // Counts down in every state but is read only in Idle, so after a long attack the first idle
    // update can sweep at once.
    m_CheckTimer -= dt;
    if (m_State == Idle)
    {
        if (GetColorIndex() == 0 && IsTimeUp(m_CheckTimer))
        {
            // Limits the ray cast and grid query to one per CheckWait instead of one per update.
            m_CheckTimer = m_CheckWait;
            SweepFlame(false);
        }
        StopLoopSound();
    }
    else if (m_State == Flaming)
    {
        bool ends = false;
        // A coloured piece burns as long as its channel holds, and AttackDuration plays no part.
        if (GetColorIndex() > 0)
        {
            ends = GetChannelValue() < StopBelow;
        }
        else
        {
            m_AttackTimer -= dt;
            ends = IsTimeUp(m_AttackTimer);
        }
        if (ends)
        {
            HideEffects();
            PlayAnimation(m_GoBackLeaf, m_SpeedScale, m_SpeedScale);
            StopLoopSound();
            m_State = GoingBack;
        }
        // Lethal until the update in which the flame ends, that one included.
        m_KillTimer -= dt;
        if (IsTimeUp(m_KillTimer))
        {
            // The flag comes from the last measurement that changed the flame, since the new one
            // is only made inside the sweep below.
            if (m_HitEffectShown)
                SetEffectVisible(m_HitEffectId, true);
            SweepFlame(true);
        }
    }
    // Also reached while going back: a channel that rises again cuts the return short and restarts
    // the attack.
    if (IsTriggered())
        SetState(Attacking, false);
}

// Receives the end events set up in OnInitialized. The state checks keep a repeated event from
// refilling the flame timers or restarting the idle animation.
void LineKiller::OnSpecial(System::EntityId /*sender*/, const Msg::Message& message)
{
    const System::TString& label = message.GetScriptLabel();
    if (label == "Enterattack")
    {
        SetEffectVisible(m_FlameEffectId, true);
        if (m_State != Flaming)
        {
            StartFlaming();
            m_State = Flaming;
        }
    }
    else if (label == "Backtoidle")
    {
        HideEffects();
        if (m_State != Idle)
        {
            PlayAnimation(m_IdleLeaf, m_SpeedScale, m_SpeedScale);
            m_State = Idle;
        }
    }
}

void LineKiller::OnTouch(System::EntityId /*sender*/, const Msg::Message& message)
{
    auto* touched = static_cast<RigidBody*>(message.GetVoidData());
    // Touch damage applies only to an idle piece with HasDamage set and no scripted action. Pieces
    // of the attacked class are left out, as they are the flame's targets.
    if (!touched || m_State != Idle || GetScriptedAction() || !m_HasDamage || message.GetIntData() == 0 ||
        CF::ClassFactory::Inst().InheritsFrom(touched->GetClassId(), m_Attacked))
        return;
    const Math::Vec3 at = message.GetTransformData().GetVector(0);
    ReactToImpact(*this, *touched, Math::Vec2(at.x, at.y), m_AnimDamage);
}

void LineKiller::DrawHelpers(Entities::Camera& /*camera*/, unsigned /*cameraUpdateFlags*/,
                             bool /*fromEditor*/)
{
    ReachArrowLook look;
    look.EndSize = m_ArrowEndSize;
    look.Gurth = m_ArrowGurth;
    look.TextureStart = m_ArrowChronometer;
    look.TextureStep = m_ArrowVInc;
    look.Alpha = m_ArrowAlpha;
    look.Material = m_ArrowMaterial.GetId();
    // Draws the full reach, not the current flame length, so obstacles and the channel value do
    // not shorten the arrow.
    DrawReachArrow(*this, Math::Vec3(m_FlameOrigin.x, m_FlameOrigin.y, GetPosition().z), m_WorldDirection,
                   m_Reach, look);
}

} // namespace Vorn
