/*
 * Runs a coloured switch whose on/off state lives in Game as a flag per colour and mini level, so
 * triggers with the same pair share it. Touches, crossings, grabs and the auto-off timer can lead
 * to Toggle, which flips the flag, posts a message and changes sounds, clips and effects to match.
 * Update feeds the game a value while the flag is on. A manual generator leaves the flag alone
 * when grabbed and instead turns the held cursor's motion into that value, with m_HoldingCursor
 * marking the hold from OnGrabbed to OnGrabReleased.
 */
#include "Vorn/Trigger.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Anim/KeyframedAnimation.h"
#include "CF/MetaData.h"
#include "Flatland/ContactList.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "System/FourCC.h"
#include "System/Log.h"
#include "UI/WidgetManager.h"
#include "Vorn/Game.h"
#include "Vorn/GameManager.h"
#include "Vorn/IGame.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/OwnedLeaf.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/Triggerable.h"
#include "Vorn/VornObject.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

const System::FourCC SwitchTag("WAVO");
const System::TString StartIdleLabel("Startidle");
// The generator's detector and filter work on gravity units; their outputs are read against this.
constexpr float GeneratorScale = 20.0f;
constexpr float GeneratorOnThreshold = 0.2f;

// The node must not be null; one without an animation counts as not looping and so gets the end
// event in OnInitialized.
bool Loops(const Anim::AnimLeafKeyFramedAnimation* node)
{
    return node->GetAnimation() && node->GetAnimation()->IsLooping();
}

} // namespace

CF_IMPLEMENT_CLASS(Trigger, "Trigger", 1)

void Trigger::Describe(CF::ClassBuilder<Trigger>& c)
{
    using T = Trigger;
    c.Property<CF::PRT_Bool>("PushOnce", &T::GetPushOnce, &T::SetPushOnce, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:CANBETURNEDOFFNAME"))
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"));
    c.Property<CF::PRT_Bool>("ManualGenerator", &T::GetManualGenerator, &T::SetManualGenerator, false);
    c.Property<CF::PRT_String>("OnAnim", &T::GetOnAnim, &T::SetOnAnim, System::TString("on"));
    c.Property<CF::PRT_String>("OffAnim", &T::GetOffAnim, &T::SetOffAnim, System::TString("off"));
    c.Property<CF::PRT_String>("IdleActiveAnim", &T::GetIdleActiveAnim, &T::SetIdleActiveAnim);
    c.Property<CF::PRT_String>("IdleDisabledAnim", &T::GetIdleDisabledAnim, &T::SetIdleDisabledAnim);
    c.Property<CF::PRT_Bool>("Physical", &T::GetPhysical, &T::SetPhysical, true);
    c.Property<CF::PRT_Float>("AutoOffDuration", &T::GetAutoOffDuration, &T::SetAutoOffDuration, 0.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:AUTOOFFDURATIONNAME"))
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f)
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"));
    c.Property<CF::PRT_PropContainer>("IdleEffects", &T::GetIdleEffects, &T::SetIdleEffects);
    c.Property<CF::PRT_PropContainer>("TriggerEffects", &T::GetTriggerEffects, &T::SetTriggerEffects);
    c.Property<CF::PRT_Bool>("Clickable", &T::GetClickable, &T::SetClickable, true);
    c.Property<CF::PRT_Bool>("TriggerOnEnter", &T::GetTriggerOnEnter, &T::SetTriggerOnEnter, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:SELineTriggerOnEnter"));
    c.Property<CF::PRT_Bool>("TriggerOnExit", &T::GetTriggerOnExit, &T::SetTriggerOnExit, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:SELineTriggerOnExit"));
    c.Property<CF::PRT_Bool>("TriggerOnTouch", &T::GetTriggerOnTouch, &T::SetTriggerOnTouch, false);
    c.Response(TouchEvent, &T::OnTriggerContact, "OnTouch");
    c.Response(SpecialMessage, &T::OnSpecial, "OnSpecial");
}

Game* Trigger::GetConcreteGame() const
{
    IGame* game = GetGame();
    return game ? game->GetGame() : nullptr;
}

// Asks the game rather than a member, so a flip by another trigger of the same colour shows here
// too. Without a game the switch counts as off.
bool Trigger::IsSwitchOn() const
{
    Game* game = GetConcreteGame();
    return game && game->GetPlayerFlag(GetColorIndex(), const_cast<Trigger*>(this)->GetMiniLevelId());
}

bool Trigger::AnswersInPlayedMiniLevel()
{
    return GetIsUsedForMiniLevelTransition() || IsInPlayedMiniLevel();
}

void Trigger::OnInitialized()
{
    Colored::OnInitialized();
    m_Detector.MinMagnitude = 0.0f;
    m_Detector.Smoothing = 12.0f;
    m_Filter.Min = 0.0f;
    m_Filter.Max = 1.0f;
    m_Filter.Rate = 0.1f;
    Anim::AnimGroup* group = GetAnimGroupPtr();
    // Created even for an empty clip name, unlike the other three, because UpdateManualGenerator
    // relies on this node being there.
    m_OnNode = new Anim::AnimLeafKeyFramedAnimation(group, m_OnAnim, false);
    m_OffNode = NewLeafUnlessEmpty(group, m_OffAnim);
    m_IdleActiveNode = NewLeafUnlessEmpty(group, m_IdleActiveAnim);
    m_IdleDisabledNode = NewLeafUnlessEmpty(group, m_IdleDisabledAnim);
    Msg::Message startIdle(SpecialMessage);
    startIdle.SetScriptLabel(StartIdleLabel);
    for (Anim::AnimLeafKeyFramedAnimation* node : {m_OnNode, m_OffNode})
    {
        // When a non-looping on or off clip ends, the trigger gets a message with the idle label
        // and OnSpecial starts the idle clip. A looping clip gets no event and plays until another
        // replaces it.
        if (node && !Loops(node))
            node->AddEvent(GetId(), startIdle, 0.0f, Anim::IAnimNode::EventAnimationEnd);
    }
}

void Trigger::OnDestructed()
{
    // A generator let go by its destruction gives its cursor's pointer back.
    if (m_HoldingCursor >= 0)
    {
        if (UI::WidgetManager* ui = UI::WidgetManager::Inst())
            ui->ShowPointer(m_HoldingCursor, true);
        m_HoldingCursor = -1;
    }
    DeleteLeafUnlessHeld(m_OnNode);
    DeleteLeafUnlessHeld(m_OffNode);
    DeleteLeafUnlessHeld(m_IdleActiveNode);
    DeleteLeafUnlessHeld(m_IdleDisabledNode);
    Colored::OnDestructed();
}

void Trigger::OnGameStart(IPhysicsWorld* world)
{
    Animated::OnGameStart(world);
    if (!m_Physical)
    {
        const bool crossing = m_TriggerOnEnter || m_TriggerOnExit;
        for (VornObject* object : GetObjects())
        {
            if (!object)
                continue;
            object->SetResponseCallback(&PieceCollisionFilter, object);
            if (crossing)
                object->GetSurface().contactCallback = &CrossingContactCallback;
        }
    }
    // At level start the idle clip goes first, the reverse of PlayOffOrIdle: there the off clip
    // runs as the transition and its end event brings the idle clip.
    if (m_IdleActiveNode)
        PlayIdleAnim();
    else if (m_OffNode)
        PlayAnimation(m_OffNode, 1.0f, 1.0f);
    ShowEffectSet(m_IdleEffects, m_IdleEffect, m_TriggerEffect);
}

void Trigger::PlayIdleAnim()
{
    if (!m_IdleActiveNode)
        return;
    if (CanFireAgain() || !m_IdleDisabledNode)
        PlayAnimation(m_IdleActiveNode, 1.0f, 1.0f);
    else
        PlayAnimation(m_IdleDisabledNode, 1.0f, 1.0f);
}

void Trigger::PlayOffOrIdle()
{
    if (m_OffNode)
        PlayAnimation(m_OffNode, 1.0f, 1.0f);
    else
        PlayIdleAnim();
}

void Trigger::OnSpecial(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (message.GetScriptLabel() == StartIdleLabel)
        PlayIdleAnim();
}

void Trigger::Toggle()
{
    // Both refusals come before any change, so a toggle outside the played mini level neither
    // flips the flag nor locks a push-once trigger.
    if (!AnswersInPlayedMiniLevel())
        return;
    Game* game = GetConcreteGame();
    if (!game)
        return;
    const int color = GetColorIndex();
    const int miniLevel = GetMiniLevelId();
    game->SetPlayerFlag(color, miniLevel, !game->GetPlayerFlag(color, miniLevel));
    Msg::Message message(TriggerMessage);
    message.SetIntData(color);
    message.SetEvent(false);
    game->PostMessage(GetId(), message, 0.0f);
    PlaySound(System::TString("switch"), SG_Last);
    PlaySound(System::TString("wave"), SG_Decoration);
    const bool on = game->GetPlayerFlag(color, miniLevel);
    if (on)
    {
        // A duration of 0 leaves the timer at 0, and Update reacts only when it falls from above
        // 0, so such a switch does not go off by itself.
        m_AutoOffTimer = m_AutoOffDuration;
        ShowEffectSet(m_TriggerEffects, m_TriggerEffect, m_IdleEffect);
        PlayAnimation(m_OnNode, 1.0f, 1.0f);
    }
    else
    {
        ShowEffectSet(m_IdleEffects, m_IdleEffect, m_TriggerEffect);
        PlayOffOrIdle();
    }
    // The lock is tested by touches, crossings and grabs but not by Toggle, so the auto-off timer
    // can still switch a push-once trigger off.
    if (m_PushOnce)
        m_Locked = true;
}

// Hides one effect and shows its counterpart. shown is the caller's member and is filled on the
// first showing; later calls make the same effect visible again instead of adding another. Hiding
// comes first, so an empty effect list still clears the other look.
void Trigger::ShowEffectSet(const CF::ArrayOfStrings& effects, std::uint32_t& shown, std::uint32_t hidden)
{
    if (hidden != 0)
        SetEffectVisible(hidden, false);
    if (effects.GetSize() == 0)
        return;
    if (shown != 0)
    {
        SetEffectVisible(shown, true);
        return;
    }
    const System::TString name = EffectOfColor(effects, GetColorIndex());
    if (!name.empty())
        shown = AddEffect(name, SwitchTag, Math::Mat4::Identity, true);
}

void Trigger::Update(float dt)
{
    // Two lists of piece ids take turns: the one emptied here collects crossings from the contact
    // callback until the next update, the other keeps the earlier ids for touches that come
    // through OnTriggerContact. A piece the callback noted before this swap thus does not toggle
    // again when its touch is handled after it.
    m_CurrentCrossings = 1 - m_CurrentCrossings;
    m_Crossings[m_CurrentCrossings].clear();
    Animated::Update(dt);
    const int color = GetColorIndex();
    if (!IsInGame() || color < 1)
        return;
    Game* game = GetConcreteGame();
    if (!game)
        return;
    const int miniLevel = GetMiniLevelId();
    // Also covers a flag cleared elsewhere: the stale timer is dropped, since running out would
    // switch the flag back on.
    if (!game->GetPlayerFlag(color, miniLevel))
        m_AutoOffTimer = -1.0f;
    // With a duration of 500 and steps of 16 the timer is at 4 after 31 updates and at -12 after
    // the next, which toggles. Later steps start below 0 and do nothing.
    const float before = m_AutoOffTimer;
    m_AutoOffTimer -= dt;
    if (before > 0.0f && m_AutoOffTimer <= 0.0f)
        Toggle();
    if (m_ManualGenerator)
    {
        if (m_HoldingCursor < 0)
        {
            StopLoopSound();
            return;
        }
        const float out = UpdateManualGenerator(dt);
        if (out > 0.0f)
            PlayLoopSound(System::TString("running"), 1.0f, 1.0f);
        else
            StopLoopSound();
        game->AddPlayerValue(color, miniLevel, out);
    }
    else if (game->GetPlayerFlag(color, miniLevel))
    {
        game->AddPlayerValue(color, miniLevel, 1.0f);
    }
}

float Trigger::UpdateManualGenerator(float dt)
{
    Game* game = GetConcreteGame();
    if (!game || m_HoldingCursor < 0)
        return 0.0f;
    const Math::Vec4& held = game->GetCursorAcceleration(m_HoldingCursor);
    const Math::Vec3 acceleration(held.x - 5.0f, held.y, held.z);
    m_OnNode->SetSpeed(0.0f);
    m_Detector.Update(dt / 1000.0f, acceleration, 0);
    const float rotation = m_Detector.GetTurnRate();
    // Turn rate and radius are scaled and capped at 1 before they are multiplied: a rate of -10
    // and a radius of 15 give 0.5 times 0.75, so 0.375 goes into the filter. The sign matters only
    // for the direction of the clip.
    const float turn = std::min(std::fabs(rotation / GeneratorScale), 1.0f);
    const float size = std::min(m_Detector.GetRadius() / GeneratorScale, 1.0f);
    const float out = m_Filter.Update(turn * size);
    // An animation without frames has no cycle to drive.
    if (const unsigned frames = m_OnNode->GetNumFrames(); frames > 0)
    {
        const float direction = rotation <= 0.0f ? 1.0f : -1.0f;
        // The cycle is one frame longer than the clip: 20 frames give 1.05, so 1.07 wraps to 0.02
        // and -0.01 to 1.04. At an output of 1 a step of 16 ms moves the clip by 0.064.
        const float period = 1.0f + 1.0f / static_cast<float>(frames);
        float t = m_OnNode->GetNormalizedTime() + out * direction * 4.0f * dt / 1000.0f;
        t = std::fmod(t, period);
        if (t < 0.0f)
            t += period;
        m_OnNode->SetNormalizedTime(t, 0.0f);
    }
    if (out > GeneratorOnThreshold)
        ShowEffectSet(m_TriggerEffects, m_TriggerEffect, m_IdleEffect);
    else
        ShowEffectSet(m_IdleEffects, m_IdleEffect, m_TriggerEffect);
    return out;
}

void Trigger::OnTriggerContact(System::EntityId /*sender*/, const Msg::Message& message)
{
    auto* piece = static_cast<RigidBody*>(message.GetVoidData());
    if (m_Locked || !m_TriggerOnTouch || !piece || GetColorIndex() < 1 || !piece->CanTrigger())
        return;
    if (m_TriggerOnEnter || m_TriggerOnExit)
    {
        ProcessCrossing(piece, false);
        return;
    }
    if (!GetAvoidedCollisions().Contains(piece->GetId()))
        Toggle();
    AvoidCollisionWith(piece);
}

void Trigger::CrossingContactCallback(Flatland::ContactList* contacts, bool /*responded*/,
                                      std::int32_t /*side*/)
{
    auto* own = static_cast<VornObject*>(contacts->GetFirst());
    auto* other = static_cast<VornObject*>(contacts->GetSecond());
    if (own->IsDisabled() || other->IsDisabled() || !other->GetOwner())
        return;
    if (auto* trigger = dynamic_cast<Trigger*>(own->GetOwner()))
        trigger->ProcessCrossing(other->GetOwner(), true);
}

// Treats the piece's move from its start position to its present one as a line and projects both
// ends on the trigger's own axes. The y axis decides whether it passed within half the radius, the
// x axis whether it changed sides. current selects the crossing list that guards against a second
// toggle.
void Trigger::ProcessCrossing(RigidBody* piece, bool current)
{
    if (m_Locked || !piece->CanTrigger())
        return;
    VornObject* object = piece->GetMainObject();
    if (!object)
        return;
    const Math::Vec3 origin = GetBodyOrigin();
    const Math::Vec2& start = object->GetStartPosition();
    const Math::Vec2& end = object->GetPosition();
    const Math::Vec3 p0(start.x - origin.x, start.y - origin.y, 0.0f - origin.z);
    const Math::Vec3 p1(end.x - origin.x, end.y - origin.y, 0.0f - origin.z);
    const Math::Mat4& world = GetConcatTransform();
    const Math::Vec3 x = world.GetVector(0);
    const Math::Vec3 y = world.GetVector(1);
    const float half = GetRadius() * 0.5f;
    const float y0 = p0.Dot(y);
    const float y1 = p1.Dot(y);
    // Rejects a line with both ends beyond the same edge; from 3 to -3 with a half of 2 it goes
    // on, since the line passes through the span.
    if ((y0 > half && y1 > half) || (y0 < -half && y1 < -half))
        return;
    // Going from x = -1 to 0.5 enters, the way back exits. Exactly 0 belongs to the positive side,
    // so stopping there and moving on counts once.
    const bool before = p0.Dot(x) >= 0.0f;
    const bool after = p1.Dot(x) >= 0.0f;
    if (before == after)
        return;
    const bool enter = after;
    if ((enter && !m_TriggerOnEnter) || (!enter && !m_TriggerOnExit))
        return;
    System::TVector<System::EntityId>& list =
        m_Crossings[current ? m_CurrentCrossings : 1 - m_CurrentCrossings];
    if (std::find(list.begin(), list.end(), piece->GetId()) != list.end())
        return;
    Tprintf(enter ? "Enter\n" : "Exit\n");
    list.push_back(piece->GetId());
    Toggle();
}

int Trigger::GetInteractionType()
{
    if (!m_Clickable)
        return 0;
    return m_ManualGenerator ? 3 : 1;
}

void Trigger::OnGrabbed(int cursor)
{
    RigidBody::OnGrabbed(cursor);
    if (m_Locked)
        return;
    // An ordinary switch acts on the press and leaves m_HoldingCursor at -1, so OnGrabReleased has
    // nothing to undo.
    if (!m_ManualGenerator)
    {
        Toggle();
        GameManager& manager = GameManager::Inst();
        manager.SetToggleSwitchCount(manager.GetToggleSwitchCount() + 1);
        return;
    }
    Game* game = GetConcreteGame();
    if (game)
        game->SetHoldingPiece(1);
    m_HoldingCursor = cursor;
    // Motion left over from an earlier hold must not leak into the first output.
    m_Detector.Reset();
    m_Filter.Reset(0.0f);
    PlayAnimation(m_OnNode, 1.0f, 1.0f);
    if (game)
        game->NotifyCursor(cursor, 1);
    if (UI::WidgetManager* ui = UI::WidgetManager::Inst())
        ui->ShowPointer(cursor, false);
}

void Trigger::OnGrabReleased()
{
    RigidBody::OnGrabReleased();
    if (m_HoldingCursor < 0)
        return;
    ShowEffectSet(m_IdleEffects, m_IdleEffect, m_TriggerEffect);
    if (Game* game = GetConcreteGame())
        game->NotifyCursor(m_HoldingCursor, 0);
    if (UI::WidgetManager* ui = UI::WidgetManager::Inst())
        ui->ShowPointer(m_HoldingCursor, true);
    // Cleared after the calls above, which need the cursor's number.
    m_HoldingCursor = -1;
    PlayOffOrIdle();
}

} // namespace Vorn
