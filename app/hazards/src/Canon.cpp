/*
 * Catches animated pieces, carries them in its barrel and shoots them out at a set angle and
 * force. A touch makes OnTouchedBy record the piece in m_Held, attach it and start the fire
 * animation, whose events return through OnSpecial. The "Fire" event only raises m_FireRequested;
 * ProcessBones, which blends held pieces onto the barrel's tag, performs the launch once a piece
 * has arrived there. m_CanonAngle is the launch angle, while m_BarrelTarget swings to the caught
 * piece and back. After a launch the same piece is refused for a while.
 */
#include "Vorn/Canon.h"

#include "Anim/AnimationBuffer.h"
#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Math/Constants.h"
#include "New3D/MeshInstance.h"
#include "System/FourCC.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/PointOfInterest.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/Rotations.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/VornObject.h"

#include <cmath>

namespace Vorn
{

namespace
{

// Marks the tutorial name of a canon whose angle the player can change; OnInitialized appends it.
const char OrientSuffix[] = "_orient";

Msg::Message CanonStep(const char* label)
{
    Msg::Message message(Animated::SpecialMessage);
    message.SetScriptLabel(System::TString(label));
    return message;
}

// Gives 0 for 0, so that FrameLaunch keeps a vertical shot vertical instead of tipping it to one
// side.
float CanonSign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

} // namespace

CF_IMPLEMENT_CLASS(Canon, "Canon", 1)

void Canon::Describe(CF::ClassBuilder<Canon>& c)
{
    using C = Canon;
    const System::TString editable("editable");
    // The limits lie just inside a quarter turn either way, so the shot keeps a small part along
    // the canon's local -x axis.
    c.Property<CF::PRT_Float>("CanonAngle", &C::GetCanonAngle, &C::SetCanonAngle, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-1.5706964f, 1.5706964f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:LAUNCHANGLENAME"));
    c.Property<CF::PRT_Bool>("AngleCanBeChanged", &C::GetAngleCanBeChanged, &C::SetAngleCanBeChanged, false)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:CONTROLLABLENAME"));
    c.Property<CF::PRT_Float>("CanonForce", &C::GetCanonForce, &C::SetCanonForce, 100.0f)
        .AddMeta<CF::MetaMinMaxFloat>(10.0f, 150.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:LAUNCHFORCENAME"));
    c.Property<CF::PRT_Float>("MaxUserRadius", &C::GetMaxUserRadius, &C::SetMaxUserRadius, 10.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    // In milliseconds, like dt in Update, which counts it down.
    c.Property<CF::PRT_Float>("ReuseCanonTime", &C::GetReuseCanonTime, &C::SetReuseCanonTime, 1000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_Float>("UserTransLerpTime", &C::GetUserTransLerpTime, &C::SetUserTransLerpTime, 200.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_Float>("SpeedScale", &C::GetSpeedScale, &C::SetSpeedScale, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("CanonAngleKS", &C::GetCanonAngleKS, &C::SetCanonAngleKS, 250.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("CanonAngleKD", &C::GetCanonAngleKD, &C::SetCanonAngleKD, 15.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_String>("FireAnim", &C::GetFireAnim, &C::SetFireAnim, System::TString("fire"));
    c.Property<CF::PRT_String>("UserAnim", &C::GetUserAnim, &C::SetUserAnim, System::TString("enter_canon"));
    c.Property<CF::PRT_String>("SmokeEffect", &C::GetSmokeEffect, &C::SetSmokeEffect,
                               System::TString("entercanon"));
    c.Property<CF::PRT_ManagedPtr>("SparkEffect", &C::GetSparkEffect, &C::SetSparkEffect)
        .AddMeta<CF::MetaSubType>(Effects::EffectInstance::ResourceClassId);
    c.Property<CF::PRT_Float>("AvoidCollisionDuration", &C::GetAvoidCollisionDuration,
                              &C::SetAvoidCollisionDuration, 1000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_ManagedPtr>("ArrowMaterial", &C::GetArrowMaterial, &C::SetArrowMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Property<CF::PRT_Float>("ArrowEndSize", &C::GetArrowEndSize, &C::SetArrowEndSize, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("ArrowGurth", &C::GetArrowGurth, &C::SetArrowGurth, 1.25f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowVInc", &C::GetArrowVInc, &C::SetArrowVInc, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowChronometerScale", &C::GetArrowChronometerScale,
                              &C::SetArrowChronometerScale, 0.001f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Color>("ArrowColor", &C::GetArrowColor, &C::SetArrowColor,
                              Math::Color(0.8f, 0.0f, 0.0f, 1.0f));
    c.Property<CF::PRT_Int>("PoiLaunchPriority", &C::GetPoiLaunchPriority, &C::SetPoiLaunchPriority, 4)
        .AddMeta<CF::MetaMinMaxInt>(1, 100);
    c.Property<CF::PRT_Vec3>("PoiLaunchPositionOffset", &C::GetPoiLaunchPositionOffset,
                             &C::SetPoiLaunchPositionOffset, Math::Vec3(8.0f, -4.0f, 12.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("PoiLaunchLookatOffset", &C::GetPoiLaunchLookatOffset,
                             &C::SetPoiLaunchLookatOffset, Math::Vec3(0.0f, 0.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Float>("PoiLaunchElapseTime", &C::GetPoiLaunchElapseTime, &C::SetPoiLaunchElapseTime,
                              6000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-1.0f, 20000.0f);
    c.Property<CF::PRT_Float>("PoiLaunchZoomFactor", &C::GetPoiLaunchZoomFactor, &C::SetPoiLaunchZoomFactor,
                              1.6f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 10.0f);
    // When this is empty the placed model is kept even if the angle can be changed.
    c.Property<CF::PRT_String>("ModelNameWhenControllable", &C::GetModelNameWhenControllable,
                               &C::SetModelNameWhenControllable, System::TString());
    c.Response(SpecialMessage, &C::OnSpecial, "OnSpecial");
}

// The model depends on this flag, so it is chosen again on each change.
void Canon::SetAngleCanBeChanged(const bool& on)
{
    m_AngleCanBeChanged = on;
    ApplyControllableModel();
}

void Canon::ApplyControllableModel()
{
    // The placed name is first stored in OnInitialized; until then there is no model to fall back
    // on, and a flag set earlier takes effect when OnInitialized calls this again.
    if (m_PlacedModelName.empty())
        return;
    const bool controllableModel = m_AngleCanBeChanged && !m_ModelNameWhenControllable.empty();
    SetModel(controllableModel ? m_ModelNameWhenControllable : m_PlacedModelName);
}

void Canon::OnInitialized()
{
    m_ArrowPoints.fill(Math::Vec3(0.0f, 0.0f, 0.0f));
    m_StaticBox = GetStaticBBox();
    if (m_AngleCanBeChanged)
    {
        // The name is cut at the first suffix before the suffix is added, so initializing twice
        // does not double it: "canon" and "canon_orient" both end as "canon_orient".
        const System::TString& name = GetTutorialName();
        const std::size_t at = name.find(OrientSuffix);
        System::TString head = name;
        if (at != System::TString::npos)
            head.resize(at);
        SetTutorialName(head + OrientSuffix);
    }
    Animated::OnInitialized();
    System::TString model;
    // Keeps the model the canon was placed with before ApplyControllableModel can replace it, so
    // that switching the flag off can restore it.
    if (GetProperty(System::TString("Model"), &model))
        m_PlacedModelName = model;
    ApplyControllableModel();
}

void Canon::OnGameStart(IPhysicsWorld* world)
{
    Animated::OnGameStart(world);
    Math::Mat4 base = GetResidual();
    // A negative entry here means that the canon is turned to face away in depth. Negating both
    // the x and z rows undoes this without changing handedness, and the angle is mirrored to keep
    // the same shot. An angle of 0.5 becomes 2.64, so the local direction goes from (-0.88, 0.48)
    // to (0.88, 0.48), which the negated x axis maps back to the same world direction.
    if (base(2, 2) < 0.0f && m_AngleCanBeChanged)
    {
        for (int row : {0, 2})
            for (int col = 0; col < 4; ++col)
                base(row, col) = col < 3 ? -base(row, col) : 0.0f;
        SetResidual(base);
        // Shown unmirrored from now on, so the launch velocity below is taken in the new frame.
        FeedTransform();
        m_CanonAngle = Math::Pi - m_CanonAngle;
    }
    m_OwnPoi = nullptr;
    for (VornObject* object : GetObjects())
        object->SetResponseCallback(&PieceCollisionFilter, object);
    // Copied only after the mirroring above, so that barrel and aim start at rest on the final
    // angle.
    m_BarrelAngle = m_CanonAngle;
    m_BarrelTarget = m_CanonAngle;
    m_AimTarget = m_CanonAngle;
    m_LaunchVelocity = ComputeLaunchVelocity();
    SetTrailActive(true);
    m_Held.reserve(2);
    UpdateArrowPath();
}

// The angle is measured from the local -x axis towards +y: 0 gives (-force, 0) and a quarter turn
// gives (0, force), before the transform takes the vector to world space.
Math::Vec2 Canon::ComputeLaunchVelocity() const
{
    const float a = Math::Pi - m_CanonAngle;
    const Math::Vec3 local(m_CanonForce * std::cos(a), m_CanonForce * std::sin(a), 0.0f);
    const Math::Vec3 world = GetConcatTransform().TransformVector(local);
    return Math::Vec2(world.x, world.y);
}

// Places the negated arrow tag, model offset included, at the launch angle and then takes the
// offset out again. With no offset, a tag at (2, 0, 0) and angle 0 give (-2, 0, 0), on the side
// the shot leaves from.
Math::Vec3 Canon::ComputeLaunchPoint()
{
    const Math::Vec3 t = GetStaticTagMatrix(System::FourCC("ARRO")).GetPosition();
    const Math::Vec3 o = GetModelOffset();
    const Math::Mat4 r = Math::Mat4::MakeRotation(Math::Vec3(0.0f, 0.0f, m_CanonAngle));
    const Math::Vec3 local = r.TransformVector((t + o) * -1.0f) - o;
    return GetTransform().TransformPoint(local);
}

void Canon::Update(float dt)
{
    UpdateAim(dt);
    Animated::Update(dt);
    // Only a point of interest kept by the canon itself is cleaned up here; one held in a piece's
    // own slot is left alone.
    if (IsInGame() && m_OwnPoi && !m_OwnPoi->IsRunning())
    {
        if (PointOfInterestManager* pois = PointOfInterestManager::Inst())
            pois->Remove(m_OwnPoi);
    }
    // An id of 0 means that no piece is blocked, so the timer runs only after a launch.
    if (m_ReuseBlockedId != 0)
    {
        m_ReuseTime -= dt;
        if (m_ReuseTime <= 0.0f)
            m_ReuseBlockedId = 0;
    }
    DropVanishedRecords();
    if (Effects::EffectInstance* spark = m_SparkEffect.Get())
        spark->Update(dt);
}

// The answer is inverted: a piece that can be launched makes no contact and so passes into the
// canon, while others hit it as a solid. With the default limit, a radius of 12 collides and one
// of 3 passes. The argument must not be null.
bool Canon::AcceptsContactWith(RigidBody* other)
{
    const bool passes =
        CF::ClassFactory::Inst().InheritsFrom(other->GetClassId(), DynamicBody::StaticClassId) &&
        other->IsInGame() && other->GetRadius() <= m_MaxUserRadius && other->CanBeLaunched() &&
        !other->IsGrabbed();
    return !passes;
}

bool Canon::CanBeTouchedBy(Piece* piece)
{
    if (!piece || piece->IsGrabbed())
        return false;
    CF::ClassFactory& classes = CF::ClassFactory::Inst();
    // Only animated pieces can be held in the barrel and sent on.
    if (!classes.InheritsFrom(piece->GetClassId(), Animated::StaticClassId))
        return false;
    // Solid contact and capture exclude each other. A dynamic body that is not animated passes
    // through without being caught, as the class test above has already refused it.
    if (AcceptsContactWith(static_cast<RigidBody*>(piece)))
        return false;
    return piece->GetId() != m_ReuseBlockedId;
}

// Sets up the camera's point of interest for the coming shot. A piece with its own slot has it
// reconfigured on each catch; the canon's own slot is configured only when a point has just been
// added.
void Canon::FrameLaunch(Animated& other)
{
    PointOfInterestManager* pois = PointOfInterestManager::Inst();
    PointOfInterest** slot = other.GetLaunchParams();
    bool reconfigure = true;
    if (!slot)
    {
        slot = &m_OwnPoi;
        reconfigure = false;
    }
    PointOfInterest*& handle = *slot;
    const std::uint32_t wanted = static_cast<std::uint32_t>(m_PoiLaunchPriority) +
                                 static_cast<std::uint32_t>(other.GetPoiCanonAddPriority());
    // An existing point is replaced only by a strictly higher priority: with the default 4 and a
    // piece adding 0, one already at 4 stays. Add may leave the handle null, hence the tests that
    // follow.
    if (pois && (!handle || handle->Priority < wanted))
    {
        pois->Add(handle);
        if (handle)
        {
            handle->NoBlend = true;
            handle->SetPriority(wanted);
            handle->Zoom = m_PoiLaunchZoomFactor;
        }
        reconfigure = true;
    }
    if (handle && handle->IsRunning())
        handle->RemainingTime = m_PoiLaunchElapseTime;
    if (!reconfigure || !handle)
        return;
    Math::Vec2 d = m_LaunchVelocity.Normalized();
    // Steep shots are framed along a simpler diagonal that never points down: (0.5, 0.87) becomes
    // (0.71, 0.71), while (0.5, -0.87) first becomes (1, 0.2) and then about (0.98, 0.2).
    if (std::fabs(d.y) > 0.6f)
    {
        d = Math::Vec2(CanonSign(d.x), CanonSign(d.y));
        d.y = std::fmin(std::fmax(d.y, 0.2f), 1.0f);
        d = d.Normalized();
    }
    const Math::Vec3 f(d.x, d.y, 0.0f);
    Math::Vec3 u(-d.y, d.x, 0.0f);
    // Turning the perpendicular round for shots to the left keeps it pointing up, so the offsets'
    // y means the same on both sides.
    if (d.x < 0.0f)
        u = u * -1.0f;
    const Math::Vec3 depth(0.0f, 0.0f, 1.0f);
    const Math::Vec3& at = m_PoiLaunchPositionOffset;
    const Math::Vec3& look = m_PoiLaunchLookatOffset;
    handle->SetPosition(f * at.x + u * at.y + depth * at.z, other.GetId());
    handle->SetLookat(f * look.x + u * look.y + depth * look.z, other.GetId());
}

void Canon::OnTouchedBy(Piece* piece, const Msg::Message& /*touch*/)
{
    if (!piece || !CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), Animated::StaticClassId))
        return;
    auto& other = *static_cast<Animated*>(piece);
    FrameLaunch(other);

    ControlledEntity record;
    record.Id = other.GetId();
    record.RemainingTime = m_UserTransLerpTime;
    // The piece's pose relative to the canon, taken before attaching; ProcessBones blends from it
    // to a tag in the same frame.
    record.Start = other.GetTransform() * GetTransform().InversedRotTrans();
    m_Held.push_back(record);

    other.ClearAvoidedCollisions();
    other.AttachToParent(GetId(), true);
    other.SetTrailActive(false);
    if (other.GetUsesAnimations())
        other.SetScriptedAction(new ScriptedActionPlayAnim(m_UserAnim, false, 1.0f), false);
    TurnToFrontEntity();
}

// Starts the fire sequence for the piece at the front of the queue. It runs after each catch and
// again after each launch, which is how waiting pieces get their turn.
void Canon::TurnToFrontEntity()
{
    if (m_Held.empty())
        return;
    Entities::SceneEntity* first = Entities::EntitiesManager::Inst().QueryEntity(m_Held.front().Id);
    if (!first)
        return;
    PlayFireSequence();
    if (Effects::EffectInstance* spark = m_SparkEffect.Get())
        spark->Restart();
    PlaySound(System::TString("rotates"), SG_Last);
    const Math::Vec3 w = (first->GetPosition() - GetPosition()).Normalized();
    // Multiplying by the transposed rotation takes the direction into the canon's frame. The angle
    // then follows the launch convention: a piece at local -x gives 0 and one straight above gives
    // half of Pi.
    const Math::Vec3 l = w * GetConcatTransform().GetRotationMat().Transposed();
    m_BarrelTarget = Math::Pi - std::atan2(l.y, l.x);
}

void Canon::PlayFireSequence()
{
    auto* action = new ScriptedActionPlayAnim(m_FireAnim, false, m_SpeedScale);
    SetScriptedAction(action, false);
    const System::EntityId self = GetId();
    action->AddAnimEvent(self, CanonStep("Lookback"), 0.0f, System::TString("lookback"));
    action->AddAnimEvent(self, CanonStep("Stopspark"), 0.0f, System::TString("stopspark"));
    action->AddAnimEvent(self, CanonStep("Fire"), 0.0f, System::TString("fire"));
    // Built separately because it also carries the effect's name, which OnSpecial reads from the
    // string data.
    Msg::Message smoke = CanonStep("Smoke");
    smoke.SetStringData(m_SmokeEffect);
    action->AddAnimEvent(self, smoke, 0.0f, System::TString("smoke"));
}

void Canon::OnSpecial(System::EntityId /*sender*/, const Msg::Message& message)
{
    const System::TString& label = message.GetScriptLabel();
    // Only a request: if the event arrives 100 ms into a 200 ms blend, the shot waits in
    // ProcessBones until the piece has reached the tag.
    if (label == "Fire")
        m_FireRequested = true;
    else if (label == "Smoke")
        QueueOneShotEffect(message.GetStringData(), System::FourCC("SMOK"));
    else if (label == "Lookback")
        m_BarrelTarget = m_CanonAngle;
    else if (label == "Stopspark")
    {
        if (Effects::EffectInstance* spark = m_SparkEffect.Get())
            spark->Stop();
    }
}

void Canon::DropVanishedRecords()
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (std::size_t i = 0; i < m_Held.size();)
    {
        // The index moves on only when nothing is erased, since erasing brings the next record
        // into the same place.
        if (entities.QueryEntity(m_Held[i].Id))
            ++i;
        else
            m_Held.erase(m_Held.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Expects an animated piece, which OnTouchedBy guarantees for what it puts in m_Held. Clearing the
// request makes each "Fire" event send one piece only.
void Canon::Launch(Piece& piece)
{
    auto& other = static_cast<Animated&>(piece);
    PlaySound(System::TString("fire"), SG_Last);
    m_FireRequested = false;
    m_ReuseTime = m_ReuseCanonTime;
    // The piece leaves from right beside the canon, so without this block it could be caught again
    // at once.
    m_ReuseBlockedId = other.GetId();
    const Math::Vec2 at(m_LaunchPoint.x, m_LaunchPoint.y);
    other.Teleport(&at, nullptr);
    other.AttachToParent(0, false);
    other.SetAvoidCollision(GetId(), GetId() != 0 ? m_AvoidCollisionDuration : 0.0f);
    other.SetLinearVelocity(m_LaunchVelocity, 1);
}

void Canon::ProcessBones(Anim::AnimationBuffer* pose, const JointMask& /*mask*/, float dt)
{
    // The barrel is turned first, so that the tags evaluated from the pose below follow it.
    UpdateBarrel(pose, dt);
    DropVanishedRecords();
    New3D::MeshInstance* model = GetModel().Get();
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (std::size_t i = 0; i < m_Held.size();)
    {
        ControlledEntity& record = m_Held[i];
        auto* piece = static_cast<Piece*>(entities.QueryEntity(record.Id));
        if (!piece)
        {
            m_Held.erase(m_Held.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Evaluated against the identity, the tag is relative to the canon, as the attached piece
        // needs. Without a model it stays the identity and the piece sits at the canon's origin.
        Math::Mat4 tag = Math::Mat4::Identity;
        if (model)
            model->EvaluateTagBeforePrepare(System::FourCC("ATTA"), pose, Math::Mat4::Identity, &tag);
        record.RemainingTime -= dt;
        if (record.RemainingTime > 0.0f)
        {
            // With 200 ms in total and 150 left, s is 0.25. A blend time of 0 never reaches this
            // division, because the remaining time is then not above zero.
            const float s = 1.0f - record.RemainingTime / m_UserTransLerpTime;
            Math::Mat4 blended;
            piece->SetTransform(InterpolateTransform(blended, record.Start, tag, s));
            ++i;
            continue;
        }
        piece->SetTransform(tag);
        if (!m_FireRequested)
        {
            ++i;
            continue;
        }
        Launch(*piece);
        // The record goes before TurnToFrontEntity runs, so that the front is the next waiting
        // piece. The index stays put, and as the request is cleared the following piece is not
        // launched in the same pass.
        m_Held.erase(m_Held.begin() + static_cast<std::ptrdiff_t>(i));
        TurnToFrontEntity();
    }
    if (Effects::EffectInstance* spark = m_SparkEffect.Get(); spark && spark->IsRunning() && model)
    {
        Math::Mat4 at;
        // Unlike the attachment tag, this one is evaluated with the canon's full transform,
        // because the spark is not attached to the canon and needs a world position.
        model->EvaluateTagBeforePrepare(System::FourCC("SPAR"), pose, GetConcatTransform(), &at);
        spark->SetTransform(at);
    }
}

} // namespace Vorn
