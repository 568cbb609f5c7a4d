/*
 * Runs a bomb from its countdown to its blast and, if wanted, its respawn. A delay, the channel of
 * its colour or a hard enough touch leads to Blow, which queues a scripted sequence that plays the
 * animation, spawns a duplicate and releases the entity. The effect and the impulse are not run by
 * Blow itself: they come back as two labelled messages, sent by animation events or posted at once
 * when there is no animation. Around the blast a point of interest draws the camera in, in steps
 * when it is previewed. The exploded flag ties these parts together and stops the countdown and
 * the zoom.
 */
#include "Vorn/Explosive.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Anim/AnimationManager.h"
#include "CF/MetaData.h"
#include "Entities/MessagesManager.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "New3D/MeshInstance.h"
#include "System/Chronometer.h"
#include "System/FourCC.h"
#include "Vorn/Character.h"
#include "Vorn/Countdown.h"
#include "Vorn/DrawHelpers.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Game.h"
#include "Vorn/IGame.h"
#include "Vorn/LevelContext.h"
#include "Vorn/OwnedLeaf.h"
#include "Vorn/PointOfInterest.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/ScriptedActionDuplicateSpawn.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/ScriptedActionReleaseEntity.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/TargetHelper.h"
#include "Vorn/VornObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Vorn
{

namespace
{

const System::FourCC CentreTag("EXPC");
const System::FourCC EffectTag("EXPL");
constexpr unsigned RingPoints = 127;
constexpr float TwoPi = 6.2831853f;
// Above this the channel of the bomb's colour sets it off.
constexpr float TriggeredAbove = 0.5f;

// The label is what OnSpecial tells the messages apart by, so it must match the strings compared
// there.
Msg::Message Special(const char* label)
{
    Msg::Message message(Animated::SpecialMessage);
    message.SetScriptLabel(System::TString(label));
    return message;
}

// Delivered at once; the manager deletes it afterwards.
void PostToSelf(System::EntityId self, const char* label)
{
    Entities::MessagesManager::Inst().PostMessage(Anim::AnimationManager::ManagerId, self,
                                                  new Msg::Message(Special(label)), 0.0f, 0.0f, true, FLT_MAX,
                                                  false);
}

} // namespace

CF_IMPLEMENT_CLASS(Explosive, "Explosive", 1)

void Explosive::Describe(CF::ClassBuilder<Explosive>& c)
{
    using E = Explosive;
    const System::TString editable("editable");
    const System::TString displayValue("displayvalue");
    const System::TString yes("true");
    c.Property<CF::PRT_Float>("BlowRadius", &E::GetBlowRadius, &E::SetBlowRadius, 10.0f)
        .AddMeta<CF::MetaMinMaxFloat>(5.0f, 100.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:BLOWRADIUSNAME"))
        .AddMeta<CF::MetaEditable>(displayValue, yes);
    c.Property<CF::PRT_Float>("BlowForce", &E::GetBlowForce, &E::SetBlowForce, 100.0f)
        .AddMeta<CF::MetaMinMaxFloat>(20.0f, 1000.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:BLOWFORCENAME"))
        .AddMeta<CF::MetaEditable>(displayValue, yes);
    // BlowDelay and RespawnTime are in seconds and are multiplied by 1000 where they are used,
    // while the PoiBoom times below are used as milliseconds.
    c.Property<CF::PRT_Float>("BlowDelay", &E::GetBlowDelay, &E::SetBlowDelay, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 60.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:BLOWDELAYNAME"))
        .AddMeta<CF::MetaEditable>(displayValue, yes);
    // Update reads this flag ahead of both the countdown and the colour's channel, so switching it
    // off disables both and leaves touches.
    c.Property<CF::PRT_Bool>("UseBlowDelay", &E::GetUseBlowDelay, &E::SetUseBlowDelay, true);
    c.Property<CF::PRT_Float>("BlowContactForce", &E::GetBlowContactForce, &E::SetBlowContactForce, 100.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 300.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:BLOWCONTACTFORCE"))
        .AddMeta<CF::MetaEditable>(displayValue, yes);
    c.Property<CF::PRT_Bool>("UseBlowContactForce", &E::GetUseBlowContactForce, &E::SetUseBlowContactForce,
                             false);
    c.Property<CF::PRT_Float>("RespawnTime", &E::GetRespawnTime, &E::SetRespawnTime, 0.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.5f, 10.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:RESPAWNTIME"))
        .AddMeta<CF::MetaEditable>(displayValue, yes);
    c.Property<CF::PRT_Vec2>("VelAdd", &E::GetVelAdd, &E::SetVelAdd, Math::Vec2(0.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2(0.0f, 0.0f), Math::Vec2::Max);
    c.Property<CF::PRT_Vec2>("VelMul", &E::GetVelMul, &E::SetVelMul, Math::Vec2(1.0f, 1.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2(0.0f, 0.0f), Math::Vec2::Max);
    c.Property<CF::PRT_String>("BlowAnim", &E::GetBlowAnim, &E::SetBlowAnim);
    c.Property<CF::PRT_String>("WaitingToBlowAnim", &E::GetWaitingToBlowAnim, &E::SetWaitingToBlowAnim);
    c.Property<CF::PRT_String>("ExplosionEffect", &E::GetExplosionEffect, &E::SetExplosionEffect);
    c.Property<CF::PRT_ManagedPtr>("RadiusMaterial", &E::GetRadiusMaterial, &E::SetRadiusMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Property<CF::PRT_Float>("RadiusGurth", &E::GetRadiusGurth, &E::SetRadiusGurth, 1.25f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("RadiusVInc", &E::GetRadiusVInc, &E::SetRadiusVInc, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("RadiusChronometerScale", &E::GetRadiusChronometerScale,
                              &E::SetRadiusChronometerScale, 0.001f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Float>("RadiusAlpha", &E::GetRadiusAlpha, &E::SetRadiusAlpha, 0.8f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Int>("PoiBoomPriority", &E::GetPoiBoomPriority, &E::SetPoiBoomPriority, 6)
        .AddMeta<CF::MetaMinMaxInt>(1, 100);
    c.Property<CF::PRT_Vec3>("PoiBoomPositionOffset", &E::GetPoiBoomPositionOffset,
                             &E::SetPoiBoomPositionOffset, Math::Vec3(-4.0f, 4.0f, 40.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("PoiBoomLookatOffset", &E::GetPoiBoomLookatOffset, &E::SetPoiBoomLookatOffset,
                             Math::Vec3(0.0f, 0.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Float>("PoiBoomElapseTime", &E::GetPoiBoomElapseTime, &E::SetPoiBoomElapseTime,
                              4000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-1.0f, 20000.0f);
    c.Property<CF::PRT_Float>("PoiBoomPredictTime", &E::GetPoiBoomPredictTime, &E::SetPoiBoomPredictTime,
                              2500.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 4000.0f);
    c.Property<CF::PRT_Float>("PoiBoomZoomFactor", &E::GetPoiBoomZoomFactor, &E::SetPoiBoomZoomFactor, 4.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 10.0f);
    c.Response(SpecialMessage, &E::OnSpecial, "OnSpecial");
    c.Response(Game::StartMiniLevelMessage, &E::OnStartMiniLevel, "OnStartMiniLevel");
    c.Response(TouchEvent, &E::OnTouch, "OnTouch");
}

void Explosive::OnInitialized()
{
    Colored::OnInitialized();
    // A leaf from an earlier initialization is let go before a new one replaces it.
    DeleteLeafUnlessHeld(m_WaitingAnimation);
    if (GetUsesAnimations())
        m_WaitingAnimation =
            new Anim::AnimLeafKeyFramedAnimation(GetAnimGroupPtr(), m_WaitingToBlowAnim, false);
    // Update runs the two timers only while they are above zero, so -1 means not running.
    m_PoiCountdown = -1.0f;
    m_BoomPoi = nullptr;
    m_ZoomStepTimer = -1.0f;
    // The countdown stays frozen until the start message of the bomb's own mini-level arrives.
    m_MiniLevelStarted = false;
}

void Explosive::OnDestructed()
{
    DeleteLeafUnlessHeld(m_WaitingAnimation);
    Colored::OnDestructed();
}

void Explosive::OnGameStart(IPhysicsWorld* world)
{
    Triggerable::OnGameStart(world);
    // Seconds become milliseconds, the unit of dt. A bomb without delay leaves right after this,
    // with neither preview nor waiting animation. The preview's floor of 0.1 below keeps its
    // countdown positive, since Update ignores one that starts at zero.
    m_BlowCountdown = m_BlowDelay * 1000.0f;
    if (!(m_BlowDelay > 0.0f))
        return;
    // The preview's time mixes units: the delay enters in seconds against a prediction in milliseconds.
    if (m_PoiBoomPredictTime * 0.5f <= m_BlowDelay)
        m_PoiCountdown = std::max(m_BlowDelay - m_PoiBoomPredictTime, 0.1f);
    // The waiting leaf is created in OnInitialized under this same condition.
    if (GetUsesAnimations())
        PlayAnimation(m_WaitingAnimation, 1.0f, 1.0f);
}

// A point that is held but has run out does not count, so a new one may be taken in its place.
bool Explosive::HoldsRunningPoi() const
{
    return m_BoomPoi && m_BoomPoi->IsRunning();
}

void Explosive::TakePointOfInterest(float remainingTime, float zoom)
{
    PointOfInterestManager* points = PointOfInterestManager::Inst();
    if (!points)
        return;
    // The manager fills in m_BoomPoi and may leave it null, hence the check that follows.
    points->Add(m_BoomPoi);
    if (!m_BoomPoi)
        return;
    m_BoomPoi->SetPosition(m_PoiBoomPositionOffset, GetId());
    m_BoomPoi->SetLookat(m_PoiBoomLookatOffset, GetId());
    m_BoomPoi->RemainingTime = remainingTime;
    m_BoomPoi->NoBlend = true;
    m_BoomPoi->SetPriority(static_cast<std::uint32_t>(m_PoiBoomPriority));
    m_BoomPoi->Zoom = zoom;
}

void Explosive::Update(float dt)
{
    // The zoom grows from 1 to the full factor in three equal steps. With a factor of 4 the step
    // is 1: the preview starts at 2, goes to 3 after a third of the predict time and to 4 after
    // another third.
    const float zoomStep = (m_PoiBoomZoomFactor - 1.0f) / 3.0f;
    if (m_PoiCountdown > 0.0f)
    {
        m_PoiCountdown -= dt;
        if (IsTimeUp(m_PoiCountdown) && !HoldsRunningPoi())
        {
            // The time covers the prediction and the aftermath, so the same point lasts through
            // the blast.
            TakePointOfInterest(m_PoiBoomElapseTime + m_PoiBoomPredictTime, zoomStep + 1.0f);
            // The first step was given to TakePointOfInterest just above, so the timer goes on
            // with the second.
            m_ZoomStep = 2;
            m_ZoomStepTimer = m_PoiBoomPredictTime / 3.0f;
        }
    }
    if (m_ZoomStepTimer > 0.0f)
    {
        m_ZoomStepTimer -= dt;
        // After the explosion the zoom is left alone, because ApplyBlast sets it back to 1. A step
        // refused here does not restart the timer, which ends the series.
        if (IsTimeUp(m_ZoomStepTimer) && HoldsRunningPoi() && !m_Exploded)
        {
            m_BoomPoi->Zoom = zoomStep * static_cast<float>(m_ZoomStep) + 1.0f;
            ++m_ZoomStep;
            // The timer is restarted for step 3 but not beyond it.
            if (m_ZoomStep <= 3)
                m_ZoomStepTimer = m_PoiBoomPredictTime / 3.0f;
        }
    }
    // A point that has run out is handed back to the manager.
    if (m_BoomPoi && !m_BoomPoi->IsRunning())
    {
        if (PointOfInterestManager* points = PointOfInterestManager::Inst())
            points->Remove(m_BoomPoi);
    }
    if (IsInGame() && m_MiniLevelStarted && m_UseBlowDelay)
    {
        // True just in the update where the countdown runs out. This sets off coloured bombs as
        // well, so one with a delay blows on its time or its channel, whichever comes first.
        bool blowNow = false;
        if (m_BlowCountdown > 0.0f)
        {
            m_BlowCountdown -= dt;
            blowNow = IsTimeUp(m_BlowCountdown);
        }
        if (blowNow && !m_Exploded)
            Blow();
        // Blow sets the flag, so testing it again keeps the second condition from starting another
        // blast in the same update.
        if (!m_Exploded)
        {
            if (GetColorIndex() > 0 ? IsTriggered() : IsTimeUp(m_BlowCountdown))
                Blow();
        }
    }
    Triggerable::Update(dt);
}

bool Explosive::IsTriggered()
{
    return GetColorIndex() > 0 && IsChannelAbove(TriggeredAbove);
}

void Explosive::OnStartMiniLevel(System::EntityId /*sender*/, const Msg::Message& message)
{
    // The message names the mini-level that starts, and others are ignored.
    if (message.GetIntData() == GetMiniLevelId())
        m_MiniLevelStarted = true;
}

// Starts the explosion but applies no force itself. With an animation, its events send the two
// messages and the bomb stays visible while it plays. Without one, both messages are posted at
// once and the bomb is stopped and hidden until the sequence releases it.
void Explosive::Blow()
{
    m_Exploded = true;
    // A preview that is still running is kept with the zoom it has reached. Otherwise the camera
    // goes straight to the full factor.
    if (!HoldsRunningPoi())
        TakePointOfInterest(m_PoiBoomElapseTime, m_PoiBoomZoomFactor);
    auto* sequence = new ScriptedSequence();
    ScriptedActionPlayAnim* blowing = nullptr;
    if (GetUsesAnimations())
    {
        blowing = new ScriptedActionPlayAnim(m_BlowAnim, false, 1.0f);
        sequence->AddAction(blowing);
    }
    // The duplicate is queued ahead of the release, so it is asked for while this entity still
    // exists. A RespawnTime of 0.5 becomes 500 ms.
    if (GetRespawnAfterDestruction())
        sequence->AddAction(new ScriptedActionDuplicateSpawn(m_RespawnTime * 1000.0f));
    sequence->AddAction(new ScriptedActionReleaseEntity());
    // The animation's events can be added only once its action has started.
    SetScriptedAction(sequence, false);
    if (blowing)
    {
        // The last argument is the event name looked for in the animation. The labels are the same
        // ones posted in the branch without animation, so OnSpecial serves both.
        blowing->AddAnimEvent(GetId(), Special("Blow"), 0.0f, System::TString("blow"));
        blowing->AddAnimEvent(GetId(), Special("ApplyForce"), 0.0f, System::TString("applyforce"));
        return;
    }
    SetLinearVelocity(Math::Vec2(0.0f, 0.0f), 0);
    PostToSelf(GetId(), "Blow");
    PostToSelf(GetId(), "ApplyForce");
    // The entity lives on while the sequence waits for the respawn, so its objects, collision and
    // drawing are switched off separately.
    for (VornObject* object : GetObjects())
    {
        if (object)
            object->SetActive(false);
    }
    SetCollisionEnabled(false);
    SetVisible(false);
}

void Explosive::OnSpecial(System::EntityId /*sender*/, const Msg::Message& message)
{
    const System::TString& label = message.GetScriptLabel();
    // Effect, sound and shake are separate from the force, so that an animation can place the two
    // at different moments.
    if (label == "Blow")
    {
        if (!m_ExplosionEffect.empty())
            QueueOneShotEffect(m_ExplosionEffect, EffectTag);
        PlaySound(System::TString("boom"), SG_Last);
        // Force and radius weigh equally, each as a square root of its share. The defaults of 100
        // and 10 give a shake of 0.1, and the second argument is held at its minimum of 0.5. A
        // force of 1000 with a radius of 100 gives 1 and 2.
        const float shake = std::sqrt(m_BlowForce / 1000.0f) * std::sqrt(m_BlowRadius / 100.0f);
        ShakeCamera(shake, std::max(2.0f * shake, 0.5f));
    }
    else if (label == "ApplyForce")
    {
        ApplyBlast();
    }
}

void Explosive::ApplyBlast()
{
    // The piece's own transform is the starting value, so without a model the blast is centred on
    // the piece.
    Math::Mat4 centreFrame = GetConcatTransform();
    if (const New3D::MeshInstance* model = GetModel().Get())
        model->EvaluateTagBeforePrepare(CentreTag, nullptr, GetConcatTransform(), &centreFrame);
    const Math::Vec3 c3 = centreFrame.GetPosition();
    const Math::Vec2 centre(c3.x, c3.y);
    const Math::Vec2 origin = GetBodyOrigin2D();
    // The reach is widened by the distance from the tagged centre to the body's origin: with the
    // centre 2 away and a radius of 10 it is 12.
    const float reach = (centre - origin).Length() + m_BlowRadius;
    // AimThrownBody is passed with this bomb as its context pointer, so it can correct the
    // velocity of a thrown body. The bomb's id goes along as well.
    if (IGame* game = GetGame())
        game->ApplyRadialImpulse(PR_Explosion, centre, origin, reach, m_BlowForce, GetId(),
                                 Math::Vec2(0.0f, 0.0f), true, m_VelAdd, m_VelMul, &Explosive::AimThrownBody,
                                 this);
    // The blast ends the close-up, but the point itself stays until its time runs out.
    if (m_BoomPoi)
        m_BoomPoi->Zoom = 1.0f;
}

// A static callback, so the bomb arrives as an untyped pointer and must be the one ApplyBlast
// passed in.
void Explosive::AimThrownBody(VornObject* object, Math::Vec2* velocity, void* bomb)
{
    auto* self = static_cast<Explosive*>(bomb);
    if (!object || !velocity || !self)
        return;
    // Level gravity that pulls down has a negative y, so the sign is turned to give the helper a
    // positive strength.
    const float gravity = -self->GetLevelGravity().y;
    Math::Vec2 aimed;
    // Without a suitable target the velocity keeps the value the blast gave it.
    if (TargetHelper::FindBestTarget(object->GetPosition(), *velocity, gravity, self->m_Targets, &aimed))
        *velocity = aimed;
}

// The square root of the body's kinetic energy, scaled. A mass of 2 at speed 10 has an energy of
// 100, which gives 0.8 times the damage scale. A bomb without a main object has no impact.
float Explosive::OwnImpact()
{
    VornObject* own = GetMainObject();
    if (!own)
        return 0.0f;
    const float speedSq = own->GetLinearVelocity().LengthSq();
    return std::sqrt(0.5f * own->GetMass() * speedSq) * 0.08f * GetDamageScale();
}

// Handles two kinds of touch. A message with a body pointer is judged by the impact between both
// main objects, and one without it concerns a static piece, judged by the bomb's own motion or by
// whether the piece kills.
void Explosive::OnTouch(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (!m_UseBlowContactForce)
        return;
    // Hidden for its respawn, the bomb keeps a body that must not set it off again.
    if (m_Exploded && !GetVisible())
        return;
    // A negative limit switches the impact test off. A static piece that kills still sets the bomb
    // off.
    const bool impactCounts = !(m_BlowContactForce < 0.0f);
    if (auto* touched = static_cast<RigidBody*>(message.GetVoidData()))
    {
        if (GetUsesObjects() && touched->CanBeTouchedBy(this))
            return;
        VornObject* theirs = touched->GetMainObject();
        VornObject* ours = GetMainObject();
        // Both objects must respond to each other. A pair that ignores contact on either side
        // cannot set off the bomb, however hard it meets.
        if (!theirs || !ours || !theirs->RespondsTo(ours) || !ours->RespondsTo(theirs))
            return;
        if (impactCounts && VornObject::ComputeImpact(ours, theirs) > m_BlowContactForce)
            Blow();
        // A moving body ends here even when the impact was too weak, so it is never taken for a
        // static piece below.
        return;
    }
    // A static piece travels as its entity id, bit for bit in the float.
    const float bits = message.GetVectorData().x;
    // Copying the bytes keeps the id intact. A numeric conversion would lose it: the bits of id 1
    // form a float of about 1.4e-45, which converts to 0.
    std::uint32_t id = 0;
    std::memcpy(&id, &bits, sizeof id);
    RigidBody* owner = id != 0 ? Character::FindRigidBody(static_cast<System::EntityId>(id)) : nullptr;
    // A piece that kills sets the bomb off at any speed, while any other needs an impact above the
    // limit.
    if ((owner && owner->GetKills()) || (impactCounts && OwnImpact() > m_BlowContactForce))
        Blow();
}

void Explosive::OnDuplicateLoaded()
{
    // Blow may have hidden the bomb that the duplicate is made from, so the copy is shown
    // explicitly.
    SetVisible(true);
}

void Explosive::DrawHelpers(Entities::Camera& /*camera*/, unsigned /*cameraUpdateFlags*/, bool /*fromEditor*/)
{
    LevelContext* context = GetContext();
    ColoredDrawBatch* batch = context ? context->ColoredBatch : nullptr;
    if (!batch)
        return;
    const Math::Vec3 origin = GetBodyOrigin();
    Math::Vec3 ring[RingPoints];
    for (unsigned i = 0; i < RingPoints; ++i)
    {
        // The points are spread evenly by angle, 360 / 127 or about 2.83 degrees apart, in the
        // plane of the body's origin.
        const float a = TwoPi * static_cast<float>(i) / static_cast<float>(RingPoints);
        ring[i] = Math::Vec3(origin.x + m_BlowRadius * std::cos(a), origin.y + m_BlowRadius * std::sin(a),
                             origin.z);
    }
    const Math::Color& applied = GetAppliedColor();
    // The mask leaves even values below 2^24, which a float holds exactly, so the texture scrolls
    // without rounding steps however long the clock has run. At a scale of 0.001 a reading of 5000
    // gives -5.
    const float uStart = -m_RadiusChronometerScale * static_cast<float>(TChronometer() & 0xFFFFFEu);
    // The ring's width shows the force as its radius shows the reach: the defaults give 1.25 * 100
    // = 125.
    AddColoredRibbon(*batch, m_RadiusMaterial.GetId(), RingPoints, applied.r, applied.g, applied.b,
                     m_RadiusAlpha, uStart, m_RadiusVInc, ring, 1.0f, m_RadiusGurth * m_BlowForce);
}

} // namespace Vorn
