/*
 * Draws touching creatures into a mouth, plays the swallow on them, then teleports or kills them.
 * OnTouchedBy attaches a creature and either takes it as the target or puts it in the queue;
 * ProcessBones moves it towards the mouth and runs the timers, and Update promotes queued
 * creatures. The animation leaves drive the rest: markers on them send labelled messages back to
 * OnSpecial, which moves the state from Starting through Swallowing and Ending to Idle. Creatures
 * are held by entity id and looked up again at each use, so one that vanishes midway is dropped.
 */
#include "Vorn/Swallower.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Msg/Message.h"
#include "System/FourCC.h"
#include "System/Log.h"
#include "Vorn/Character.h"
#include "Vorn/OwnedLeaf.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/Rotations.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/VornObject.h"

#include <algorithm>

namespace Vorn
{

namespace
{

// The mouth tag is both the point creatures are drawn to and the anchor for the per-colour swallow
// effects.
const System::FourCC SwallowerMouthTag("ATTA");
const System::FourCC SwallowerIdleTag("IDLE");
const System::FourCC SwallowerPartsTag("PART");
const System::FourCC SwallowerBodyTag("COLO");
const System::FourCC SwallowerSecondTag("COL2");
constexpr float SwallowerHalfTurn = 3.14159265f;

// An empty name gives null, so an optional animation is simply absent. Code that uses such a leaf
// has to check it first, as SendSpecialAt and OnGameStart do.
Anim::AnimLeafKeyFramedAnimation* SwallowerLeaf(Anim::AnimGroup* group, const System::TString& name)
{
    return name.empty() ? nullptr : new Anim::AnimLeafKeyFramedAnimation(group, name, false);
}

// Ties a marker in the animation to a labelled SpecialMessage for the listener. OnSpecial compares
// these labels as plain text, so a label changed here must be changed there too. A null leaf is
// skipped, which lets callers pass optional leaves unchecked.
void SendSpecialAt(Anim::AnimLeafKeyFramedAnimation* leaf, System::EntityId listener, const char* marker,
                   const char* label)
{
    if (!leaf)
        return;
    Msg::Message message(Animated::SpecialMessage);
    message.SetScriptLabel(label);
    leaf->AddEvent(listener, message, 0.0f, marker);
}

// Keeps the blend factor within 0 and 1. A timer that has run below zero would otherwise carry the
// creature past the mouth.
float ClampDraw(float t)
{
    return std::min(1.0f, std::max(0.0f, t));
}

// Gives null for id 0, for an entity that can't be found and for one that isn't a Character, so
// callers need a single check.
Character* FindSwallowed(System::EntityId id)
{
    return id ? dynamic_cast<Character*>(Entities::EntitiesManager::Inst().QueryEntity(id)) : nullptr;
}

} // namespace

CF_IMPLEMENT_CLASS(Swallower, "Swallower", 1)

void Swallower::Describe(CF::ClassBuilder<Swallower>& c)
{
    using S = Swallower;
    const System::TString editable("editable");
    c.Property<CF::PRT_Float>("UserTransLerpTime", &S::GetUserTransLerpTime, &S::SetUserTransLerpTime, 200.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    // Zero closes the mouth as soon as the creature has been passed on. A positive value keeps it
    // open for that long after Open, so that further creatures can be taken without the start
    // animation.
    c.Property<CF::PRT_Float>("WaitForSwallowTime", &S::GetWaitForSwallowTime, &S::SetWaitForSwallowTime,
                              0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    // The lower bound matters: DrawTime and Open divide by this scale, so it must not reach zero.
    c.Property<CF::PRT_Float>("SpeedScale", &S::GetSpeedScale, &S::SetSpeedScale, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.5f, 3.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:SPEEDNAME"));
    c.Property<CF::PRT_String>("UserAnim", &S::GetUserAnim, &S::SetUserAnim, System::TString("eaten"));
    c.Property<CF::PRT_String>("UserWaitAnim", &S::GetUserWaitAnim, &S::SetUserWaitAnim,
                               System::TString("tobeeaten"));
    c.Property<CF::PRT_String>("IdleAnim", &S::GetIdleAnim, &S::SetIdleAnim);
    c.Property<CF::PRT_String>("FlippedIdleAnim", &S::GetFlippedIdleAnim, &S::SetFlippedIdleAnim);
    c.Property<CF::PRT_String>("IdleEffect", &S::GetIdleEffect, &S::SetIdleEffect);
    c.Property<CF::PRT_String>("SwallowStartAnim", &S::GetSwallowStartAnim, &S::SetSwallowStartAnim);
    c.Property<CF::PRT_String>("SwallowAnim", &S::GetSwallowAnim, &S::SetSwallowAnim);
    c.Property<CF::PRT_String>("SwallowAnimRight", &S::GetSwallowAnimRight, &S::SetSwallowAnimRight);
    c.Property<CF::PRT_String>("SwallowEndAnim", &S::GetSwallowEndAnim, &S::SetSwallowEndAnim);
    c.Property<CF::PRT_String>("SwallowEffect", &S::GetSwallowEffect, &S::SetSwallowEffect);
    c.Property<CF::PRT_PropContainer>("SwallowEffects", &S::GetSwallowEffects, &S::SetSwallowEffects);
    c.Property<CF::PRT_String>("TeleportColor", &S::GetTeleportColor, &S::SetTeleportColor,
                               System::TString("Red"))
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:TELEPORTCOLORNAME"))
        .AddMeta<CF::MetaEnumId>(TeleportColorsEnumId)
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"));
    c.Property<CF::PRT_Bool>("QueuesTargets", &S::GetQueuesTargets, &S::SetQueuesTargets, true);
    c.Property<CF::PRT_Bool>("Teleports", &S::GetTeleports, &S::SetTeleports, false);
    c.Property<CF::PRT_Bool>("Physical", &S::GetPhysical, &S::SetPhysical, true);
    c.Property<CF::PRT_Enum>("Layer", &S::GetLayer, &S::SetLayer, CL_Good)
        .AddMeta<CF::MetaEnumId>(CharacterLayerEnumId);
    c.Property<CF::PRT_String>("Image_Color", &S::GetImageColor, &S::SetImageColor);
    c.Property<CF::PRT_String>("HoverImage_Color", &S::GetHoverImageColor, &S::SetHoverImageColor);
    c.Property<CF::PRT_String>("PushedImage_Color", &S::GetPushedImageColor, &S::SetPushedImageColor);
    c.Property<CF::PRT_String>("DisabledImage_Color", &S::GetDisabledImageColor, &S::SetDisabledImageColor);
    c.Property<CF::PRT_Int>("PoiSwallowPriority", &S::GetPoiSwallowPriority, &S::SetPoiSwallowPriority, 3)
        .AddMeta<CF::MetaMinMaxInt>(1, 100);
    c.Property<CF::PRT_Vec3>("PoiSwallowPositionOffset", &S::GetPoiSwallowPositionOffset,
                             &S::SetPoiSwallowPositionOffset, Math::Vec3(-20.0f, 10.0f, 30.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("PoiSwallowLookatOffset", &S::GetPoiSwallowLookatOffset,
                             &S::SetPoiSwallowLookatOffset, Math::Vec3(0.0f, 0.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Float>("PoiSwallowZoomFactor", &S::GetPoiSwallowZoomFactor,
                              &S::SetPoiSwallowZoomFactor, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 10.0f);
    c.Response(SpecialMessage, &S::OnSpecial, "OnSpecial");
}

// ---- colour

void Swallower::SetTeleportColor(const System::TString& color)
{
    if (&color != &m_TeleportColor)
        m_TeleportColor = color;
    ApplyColor();
}

// Does nothing without a model or when the swallower doesn't teleport, so m_ColorIndex is
// refreshed only for teleporting ones. Open later uses that index to pick the swallow effect.
void Swallower::ApplyColor()
{
    New3D::MeshInstance* model = GetModel().Get();
    if (!m_Teleports || !model)
        return;
    m_ColorIndex = GetTeleportColorIndex(m_TeleportColor);
    ApplyColorMaterials(m_ColorIndex, &m_Materials, &m_SecondMaterials, nullptr, SwallowerBodyTag,
                        SwallowerSecondTag, GetNullTag(), GetNullTag(), model);
}

// ---- life

void Swallower::OnInitialized()
{
    Animated::OnInitialized();
    Anim::AnimGroup* group = GetAnimGroupPtr();
    m_IdleLeaf = SwallowerLeaf(group, m_IdleAnim);
    m_FlippedIdleLeaf = SwallowerLeaf(group, m_FlippedIdleAnim);
    m_StartLeaf = SwallowerLeaf(group, m_SwallowStartAnim);
    // The swallow leaf is made even from an empty name.
    m_SwallowLeaf = new Anim::AnimLeafKeyFramedAnimation(group, m_SwallowAnim, false);
    m_SwallowRightLeaf = SwallowerLeaf(group, m_SwallowAnimRight);
    m_EndLeaf = SwallowerLeaf(group, m_SwallowEndAnim);
    const System::EntityId self = GetId();
    SendSpecialAt(m_StartLeaf, self, "end", "Swallowstart");
    // Both swallow leaves carry the same three labels, so OnSpecial needn't know which side is
    // playing.
    for (Anim::AnimLeafKeyFramedAnimation* leaf : {m_SwallowLeaf, m_SwallowRightLeaf})
    {
        SendSpecialAt(leaf, self, "swallow", "Swallow");
        SendSpecialAt(leaf, self, "swallowed", "Swallowend");
        SendSpecialAt(leaf, self, "available", "Swallowavailable");
    }
    SendSpecialAt(m_EndLeaf, self, "parts", "Parts");
    SendSpecialAt(m_EndLeaf, self, "end", "Swallowfinished");

    New3D::MeshInstance* model = GetModel().Get();
    // The result is kept because GetMouthMatrix needs it whenever something is being drawn in.
    // Without the tag the mouth falls back to the swallower's origin.
    m_HasMouthTag = model && model->TagExists(SwallowerMouthTag);
    if (model && !m_HasMouthTag)
        Tprintf("WARNING> The swallower %u has no mouth tag 'ATTA': creatures are drawn to its origin\n",
                static_cast<unsigned>(self));
    // The materials must exist before ApplyColor hands them to the model.
    if (model && m_Teleports)
    {
        const Math::Vec4 own = TeleportColorTable[0];
        CreateColorMaterials(TeleportColorTable, TeleportColorCount, model, SwallowerBodyTag, m_Materials,
                             own);
        CreateColorMaterials(TeleportColorTable, TeleportColorCount, model, SwallowerSecondTag,
                             m_SecondMaterials, own);
        ApplyColor();
    }
    if (!m_IdleEffect.empty())
        m_IdleEffectId = AddEffect(m_IdleEffect, SwallowerIdleTag, Math::Mat4::Identity, true);
}

// Gives back the point of interest, leaves and materials before the base class is torn down. The
// manager is checked for null because it may not be there at this point.
void Swallower::OnDestructed()
{
    if (m_Poi)
        if (PointOfInterestManager* pois = PointOfInterestManager::Inst())
            pois->Remove(m_Poi);
    m_Poi = nullptr;
    DeleteLeafUnlessHeld(m_StartLeaf);
    DeleteLeafUnlessHeld(m_SwallowLeaf);
    DeleteLeafUnlessHeld(m_SwallowRightLeaf);
    DeleteLeafUnlessHeld(m_EndLeaf);
    DeleteLeafUnlessHeld(m_IdleLeaf);
    DeleteLeafUnlessHeld(m_FlippedIdleLeaf);
    ReleaseColorMaterials(m_Materials);
    ReleaseColorMaterials(m_SecondMaterials);
    Animated::OnDestructed();
}

void Swallower::OnGameStart(IPhysicsWorld* world)
{
    m_Poi = nullptr;
    Animated::OnGameStart(world);
    for (VornObject* object : GetObjects())
        if (object)
            object->SetResponseCallback(&PieceCollisionFilter, object);
    // The swallow sequence runs at the speed scale while the idle leaves are left alone. DrawTime
    // and the close timer divide by the same scale, so movement and animation stay in step.
    for (Anim::AnimLeafKeyFramedAnimation* leaf : {m_StartLeaf, m_SwallowLeaf, m_SwallowRightLeaf, m_EndLeaf})
        if (leaf)
            leaf->SetSpeed(m_SpeedScale);
    SetState(Idle);
}

// Tests whether the z axis of the combined transform points backwards. After a half turn about Y
// that axis is (0, 0, -1), so the result is true; unturned it is (0, 0, 1) and the result is
// false.
bool Swallower::IsFlipped() const
{
    return GetConcatTransform().GetVector4(2).z < 0.0f;
}

// Entering Idle also stops the draw and picks the idle animation, using the flipped one only if it
// exists. Open, Close and StartSwallowing write m_State directly for the other states, since they
// start their own leaf.
void Swallower::SetState(SwallowState state)
{
    m_State = state;
    if (state == Idle)
    {
        m_Draw = false;
        PlayAnimation(m_FlippedIdleLeaf && IsFlipped() ? m_FlippedIdleLeaf : m_IdleLeaf, 1.0f, 1.0f);
    }
    ShowIdleEffect(state == Idle);
}

void Swallower::ShowIdleEffect(bool shown)
{
    if (m_IdleEffectId)
        SetEffectVisible(m_IdleEffectId, shown);
}

// ---- taking creatures in

bool Swallower::RefusesPiece(RigidBody* piece)
{
    if (!m_QueuesTargets && m_Target != 0)
        return true;
    auto* creature = dynamic_cast<Character*>(piece);
    if (!creature)
        return true;
    if (creature->GetHolder() != 0)
        return true;
    if (m_Layer == CL_All)
        return false;
    const bool bad = creature->GetGroup() == CG_BadGuy;
    return !((m_Layer == CL_Bad && bad) || (m_Layer == CL_Good && !bad));
}

// A physical swallower is solid only to what it refuses. Creatures it would swallow get no
// contact, so they can reach it instead of bouncing off.
bool Swallower::AcceptsContactWith(RigidBody* other)
{
    return m_Physical && RefusesPiece(other);
}

// The current target is excluded, otherwise it could be taken a second time while it is being
// swallowed.
bool Swallower::CanBeTouchedBy(Piece* piece)
{
    auto* body = dynamic_cast<RigidBody*>(piece);
    if (!body || body->GetId() == m_Target)
        return false;
    return !RefusesPiece(body);
}

bool Swallower::IsQueued(System::EntityId id) const
{
    return std::any_of(m_Queue.begin(), m_Queue.end(),
                       [id](const WaitingEntity& waiting) { return waiting.Id == id; });
}

// Clears m_Target when the creature is gone. This is what frees the swallower for the next one if
// its target is destroyed midway, so use this rather than reading the id directly.
Character* Swallower::FindTarget()
{
    Character* target = FindSwallowed(m_Target);
    if (!target)
        m_Target = 0;
    return target;
}

// The draw shortens as the animations speed up: a lerp time of 200 at speed scale 2 gives 100.
float Swallower::DrawTime() const
{
    return m_UserTransLerpTime / m_SpeedScale;
}

void Swallower::OnTouchedBy(Piece* piece, const Msg::Message& /*touch*/)
{
    auto* creature = dynamic_cast<Character*>(piece);
    if (!creature)
        return;
    // Called for its side effect: a stale target id is cleared before the busy test below.
    FindTarget();
    if (!m_QueuesTargets && m_Target != 0)
        return;
    // Attaching and flushing come before the transform is read. The start pose must be relative to
    // the swallower, because GetMouthMatrix gives the mouth in that space and the two are blended.
    creature->AttachToParent(GetId(), false);
    Entities::EntitiesManager::Inst().Flush();
    creature->PlayAnimThenState(m_UserWaitAnim, false, false, System::TString(), true);
    // A creature is taken at once only if nobody is ahead of it. Otherwise it waits in the queue,
    // and the IsQueued test keeps repeated touches from adding it twice.
    if (m_Target == 0 && m_Queue.empty())
    {
        TakeTarget(*creature, true);
        return;
    }
    if (!IsQueued(creature->GetId()))
        m_Queue.push_back(WaitingEntity{creature->GetTransform(), DrawTime(), creature->GetId()});
}

// With draw set, ProcessBones moves the target from its present transform to the mouth. Update
// passes false, because a queued creature has already made that trip while waiting.
void Swallower::TakeTarget(Character& creature, bool draw)
{
    StartSwallowing(creature.GetTransform().GetPosition().x > 0.0f);
    m_Target = creature.GetId();
    m_Draw = draw;
    m_TargetTransform = creature.GetTransform();
    m_DrawTimer = DrawTime();
}

void Swallower::StartSwallowing(bool right)
{
    // The right side is chosen only if its leaf exists, so m_Right being true guarantees Open a
    // usable leaf.
    m_Right = right && m_SwallowRightLeaf;
    if (PointOfInterestManager* pois = PointOfInterestManager::Inst())
    {
        // m_Poi is null before the first Add and is filled in by it, hence the check afterwards.
        pois->Add(m_Poi);
        if (m_Poi)
        {
            m_Poi->SetPosition(m_PoiSwallowPositionOffset, GetId());
            m_Poi->SetLookat(m_PoiSwallowLookatOffset, GetId());
            m_Poi->SetPriority(static_cast<std::uint32_t>(m_PoiSwallowPriority));
            m_Poi->Zoom = m_PoiSwallowZoomFactor;
        }
    }
    // From Idle or Ending the start animation plays first and its end event calls Open. If the
    // mouth is already open the swallow is replayed directly, and while Starting the pending event
    // will open it anyway.
    switch (m_State)
    {
    case Idle:
    case Ending:
        if (m_StartLeaf)
        {
            PlayAnimation(m_StartLeaf, 1.0f, 1.0f);
            m_State = Starting;
            ShowIdleEffect(false);
        }
        else
        {
            Open();
        }
        break;
    case Swallowing:
        Open();
        break;
    case Starting:
        break;
    }
}

// The left leaf is used without a null check, which is why OnInitialized makes it even from an
// empty name.
void Swallower::Open()
{
    Anim::AnimLeafKeyFramedAnimation* leaf = m_Right ? m_SwallowRightLeaf : m_SwallowLeaf;
    const bool opening = m_State != Swallowing;
    if (opening)
        PlaySound(System::TString("opening"), SG_Decoration);
    // The same leaf may have been played already for the previous creature, so it goes back to its
    // beginning. The opening sound is left out in that case because the mouth never closed.
    leaf->Rewind();
    PlayAnimation(leaf, 1.0f, 1.0f);
    if (opening)
    {
        m_State = Swallowing;
        ShowIdleEffect(false);
    }
    const System::TVector<System::TString>& effects = m_SwallowEffects.GetElements();
    // The effect list is indexed by colour and may be shorter than the colour table. With three
    // effects, index 2 plays the last one and index 3 plays none.
    if (m_ColorIndex >= 0 && static_cast<std::size_t>(m_ColorIndex) < effects.size())
        QueueOneShotEffect(effects[static_cast<std::size_t>(m_ColorIndex)], SwallowerMouthTag);
    m_CloseTimer = m_WaitForSwallowTime / m_SpeedScale;
}

void Swallower::Close()
{
    if (PointOfInterestManager* pois = PointOfInterestManager::Inst())
        pois->Remove(m_Poi);
    // Cleared so that OnDestructed won't remove the same point again and the next swallow starts
    // with a fresh one.
    m_Poi = nullptr;
    PlaySound(System::TString("closing"), SG_Decoration);
    if (m_EndLeaf)
    {
        PlayAnimation(m_EndLeaf, 1.0f, 1.0f);
        m_State = Ending;
        ShowIdleEffect(false);
    }
    else
    {
        SetState(Idle);
    }
}

// ---- drawing into the mouth

Math::Mat4 Swallower::GetMouthMatrix(const Anim::AnimationBuffer* pose) const
{
    Math::Mat4 mouth = Math::Mat4::Identity;
    const New3D::MeshInstance* model = GetModel().Get();
    if (model && m_HasMouthTag)
        model->EvaluateTagBeforePrepare(SwallowerMouthTag, pose, Math::Mat4::Identity, &mouth);
    if (IsFlipped())
        mouth = Math::Mat4::FromEuler(Math::Vec3(0.0f, SwallowerHalfTurn, 0.0f), 0) * mouth;
    return mouth;
}

void Swallower::ProcessBones(Anim::AnimationBuffer* pose, const JointMask& /*mask*/, float dt)
{
    if (m_State == Swallowing && m_WaitForSwallowTime > 0.0f)
    {
        m_CloseTimer -= dt;
        if (m_CloseTimer <= 0.0f)
            Close();
    }
    Character* target = FindTarget();
    // Working out the mouth from the pose is skipped when nobody needs moving.
    if (m_Queue.empty() && !(target && m_Draw))
        return;
    const Math::Mat4 mouth = GetMouthMatrix(pose);
    const float drawTime = DrawTime();
    Math::Mat4 placed;
    for (WaitingEntity& waiting : m_Queue)
    {
        waiting.Time -= dt;
        if (Character* creature = FindSwallowed(waiting.Id))
        {
            // Time left becomes progress: with a draw time of 100 and 75 left, t is 0.25. A draw
            // time of zero would divide by zero, so the creature goes straight to the mouth.
            const float t = drawTime > 0.0f ? ClampDraw(1.0f - waiting.Time / drawTime) : 1.0f;
            creature->SetTransform(InterpolateTransform(placed, waiting.Transform, mouth, t));
        }
    }
    if (!target || !m_Draw)
        return;
    m_DrawTimer -= dt;
    if (m_DrawTimer > 0.0f)
    {
        const float t = drawTime > 0.0f ? ClampDraw(1.0f - m_DrawTimer / drawTime) : 1.0f;
        target->SetTransform(InterpolateTransform(placed, m_TargetTransform, mouth, t));
    }
    else
    {
        target->SetTransform(mouth);
    }
}

// ---- the swallow's events

void Swallower::OnSpecial(System::EntityId /*sender*/, const Msg::Message& message)
{
    Character* target = FindTarget();
    const System::TString& label = message.GetScriptLabel();
    if (label == "Swallowstart")
    {
        Open();
    }
    else if (label == "Swallow")
    {
        if (target && target->GetUsesAnimations())
            target->SetScriptedAction(new ScriptedActionPlayAnim(m_UserAnim, false, 1.0f), false);
    }
    else if (label == "Swallowend")
    {
        if (target)
            target->SetVisible(false);
        PlaySound(System::TString("swallowed"), SG_Last);
    }
    else if (label == "Swallowavailable")
    {
        // The creature is handed on before the id is cleared. From then on Update is free to
        // promote the next one in the queue.
        if (target)
            PassOn(*target);
        m_Target = 0;
        if (m_WaitForSwallowTime == 0.0f)
            Close();
    }
    else if (label == "Parts")
    {
        if (!m_SwallowEffect.empty())
            QueueOneShotEffect(m_SwallowEffect, SwallowerPartsTag);
    }
    else if (label == "Swallowfinished")
    {
        // An end event can arrive after a new creature has been taken during Ending. Testing the
        // target and the state keeps that late event from putting the swallower back to Idle.
        if (m_Target == 0 && GetCurrentMoveNode() && m_State == Ending)
            SetState(Idle);
    }
}

// Killing is the fallback: it applies to a swallower that doesn't teleport and also when
// SendToRandomPiece reports failure.
void Swallower::PassOn(Character& creature)
{
    if (m_Teleports && SendToRandomPiece(GetPhysicsWorld(), &creature, m_TeleportColor))
        return;
    creature.Kill(4, System::TString(), true, Math::Vec2(0.0f, 1.0f), true);
}

void Swallower::Update(float dt)
{
    Animated::Update(dt);
    if (FindTarget())
        return;
    // An entry is ready once ProcessBones has run its time down, that is, when the creature has
    // reached the mouth. The first ready one in queue order wins.
    const auto ready = std::find_if(m_Queue.begin(), m_Queue.end(),
                                    [](const WaitingEntity& waiting) { return waiting.Time <= 0.0f; });
    if (ready == m_Queue.end())
        return;
    // The id is copied first because erase invalidates the iterator. If the creature no longer
    // exists, its entry is still dropped and the next Update tries another.
    const System::EntityId id = ready->Id;
    m_Queue.erase(ready);
    if (Character* creature = FindSwallowed(id))
        TakeTarget(*creature, false);
}

} // namespace Vorn
