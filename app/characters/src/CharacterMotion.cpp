// The creature's step: the win animation, its points of interest, its facing, its ground states, its
// landing, ejection from the pieces that threw it, the smoke and glow, and where it is drawn.
#include "Effects/EffectInstance.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Math/Constants.h"
#include "Msg/Message.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshInstance.h"
#include "System/Deterministic.h"
#include "System/FourCC.h"
#include "Vorn/Character.h"
#include "Vorn/IGame.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/PointOfInterest.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/VelForcer.h"
#include "Vorn/VornObject.h"
#include "World2D/IShape.h"
#include "World2D/World2DGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorn
{

namespace
{

// The facing spring's largest speed: 100 pi radians per second.
constexpr float MaxYawSpeed = 314.15927f;
// Speeds within this of a threshold count as on its standing side.
constexpr float SpeedTolerance = 0.0001f;

const char* const WinAnimations[] = {"win_laugh", "win_jump", "win_laugh2", "win_dance"};

// The process's next win animation: a counter started from the runtime's own generator, shared by every
// creature.
int NextWinAnimation()
{
    static int counter = std::rand() % 4;
    counter = (counter + 1) % 4;
    return counter;
}

// A released handle is nulled; ended records go back to the manager.
void ReleaseIfEnded(PointOfInterest*& poi)
{
    PointOfInterestManager* pois = PointOfInterestManager::Inst();
    if (poi && pois && (poi->Priority == PointOfInterest::Inactive || poi->RemainingTime == 0.0f))
        pois->Remove(poi);
}

} // namespace

void Character::Update(float dt)
{
    MarkUpdated();
    if (m_WinAnimationCountdown > 0.0f)
    {
        m_WinAnimationCountdown -= dt / 1000.0f;
        if (m_WinAnimationCountdown <= 0.0f)
        {
            m_WinAnimationCountdown = -1.0f;
            PlayWinAnimation();
        }
    }
    UpdatePointsOfInterest();
    RigidBody::Update(dt);
    SetLeftContactTimer(GetLeftContactTimer() - dt);
    SetRightContactTimer(GetRightContactTimer() - dt);
    const bool parented = GetParent() != 0;
    if (parented)
        UpdateWhileParented(dt);
    else
    {
        UpdateYaw(dt);
        if (m_Alive)
        {
            UpdateAvoidedCollisions(dt);
            if (GetAvoidedCollisions().GetEntries().empty() && m_LastEjector)
                CheckEjectedFlight(m_LastEjector);
            m_LastEjector = nullptr;
            if (!GetScriptedAction())
                UpdateGroundState(dt);
        }
    }
    if (!parented || !m_Alive)
        UpdateMoves(dt);
    UpdateSmoke(dt);
    if (Effects::EffectInstance* glow = m_GlowEffect.Get())
        glow->Update(dt);
}

void Character::UpdatePointsOfInterest()
{
    if (m_AttachPoi)
    {
        ReleaseIfEnded(m_AttachPoi);
        if (m_AttachPoi && m_AttachPoi->RemainingTime < 0.0f && GetMoveStateName() != "attached")
            m_AttachPoi->RemainingTime = m_PoiAttachElapseTimeWhenDetached;
    }
    ReleaseIfEnded(m_DiePoi);
    ReleaseIfEnded(m_LaunchPoi);
}

void Character::PlayWinAnimation()
{
    System::TString animation = WinAnimations[NextWinAnimation()];
    LevelContext* context = GetContext();
    if (context && context->CurrentLevel && context->CurrentLevel->GetBackground() == "ice" &&
        std::rand() % 2 == 0)
        animation = "win_skate";
    PlayAnimThenState(animation, false, false, System::TString(), true);
}

void Character::UpdateSmoke(float dt)
{
    Effects::EffectInstance* smoke = m_SmokeEffect.Get();
    if (!smoke)
        return;
    m_SmokeTimer -= dt;
    if (smoke->IsRunning() && m_SmokeTimer <= 0.0f)
        smoke->Stop();
    else if (!smoke->IsRunning() && m_SmokeTimer > 0.0f)
    {
        smoke->Restart();
        smoke->Start();
    }
    if (smoke->GetFollowsOwner())
        if (New3D::MeshInstance* model = GetModel().Get())
        {
            Math::Mat4 tag;
            model->EvaluateTagBeforePrepare(System::FourCC("SMOK"), nullptr, GetConcatTransform(), &tag);
            smoke->SetTransform(tag);
        }
    smoke->Update(dt);
}

void Character::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    Animated::CameraUpdate(camera, flags);
    if (Effects::EffectInstance* smoke = m_SmokeEffect.Get())
        smoke->Draw(camera, flags);
    if (Effects::EffectInstance* glow = m_GlowEffect.Get())
    {
        // The glow grows with the distance so that it stays visible from far away.
        const Math::Vec3 origin = GetBodyOrigin();
        const float distance = (camera.GetWorldPosition() - origin).Length();
        const float scale = std::min(distance * 1.2f / 250.0f + 0.3f, 1.2f);
        Math::Mat4 place = Math::Mat4::GetScaleMat(Math::Vec3(scale, scale, scale));
        place.SetPosition(origin);
        glow->SetTransform(place);
        glow->Draw(camera, flags);
    }
    DrawLostArrow(camera);
}

void Character::DrawLostArrow(const Entities::Camera& camera)
{
    const New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    if (m_LostArrowMaterialLeft.GetId() == 0 || !materials ||
        m_LostArrowMaterialLeft.Get() == materials->QueryInlined(0))
        return;
    // V is the camera's frame (x to the screen's right, y up) scaled so that the screen spans -1 to 1
    // across at depth -1.
    const float t = std::tan(camera.GetFOV() * 0.5f);
    Math::Mat4 view =
        Math::Mat4::MakeLookat(camera.GetLookat(), camera.GetWorldPosition(), camera.GetUpVector());
    view.Scale(Math::Vec3(2.0f * t, 2.0f * t, -2.0f));
    const Math::Vec3 p = view.Inversed().TransformPoint(GetBodyOrigin());
    const float sx = p.x / -p.z;
    const float sy = p.y / -p.z;
    const float a = 1.0f / camera.GetAspect();
    float cx = std::clamp(sx, -1.0f, 1.0f);
    float cy = std::clamp(sy, -a, a);
    if (cx == sx && cy == sy)
    {
        m_SeenOnScreen = true;
        return;
    }
    if (!m_SeenOnScreen)
        return;
    IGame* game = GetGame();
    ColoredDrawBatch* batch = game ? game->GetOverlayBatch() : nullptr;
    if (!batch)
        return;
    cx = std::clamp(cx, -0.8f, 0.8f);
    cy = std::clamp(cy, -0.8f * a, 0.8f * a);
    const Math::Vec2 along = Math::Vec2(sx, sy).Normalized();
    const Math::Vec2 across = Math::Vec2(sy, -sx).Normalized();
    const MaterialHandle& material = cx > 0.0f && m_LostArrowMaterialRight.GetId() != 0
                                         ? m_LostArrowMaterialRight
                                         : m_LostArrowMaterialLeft;
    New3D::DXDefaultVertices::Colored* vertices = batch->AddPrimitives(
        material.GetId(), 6, &view, New3D::PrimitiveType::TriangleList, 0, nullptr, true);
    if (!vertices)
        return;
    static constexpr float Corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : Corners)
    {
        const float u = corner[0];
        const float v = corner[1];
        const Math::Vec2 at =
            Math::Vec2(cx, cy) + (across * (2.0f * u - 1.0f) + along * (2.0f * v - 1.0f)) * 0.1f;
        *vertices++ = {at.x, at.y, -1.0f, 0xFFFFFFFFu, u, 1.0f - v};
    }
}

// ---- facing

void Character::UpdateTargetYaw(const Math::Vec2* velocity)
{
    const Math::Vec2 v = velocity ? *velocity : (GetMainObject() ? GetMoveDirection() : Math::Vec2());
    if (v.x < -m_MinSpeedForYawChange)
        m_TargetYaw = 0.5f * Math::Pi;
    else if (v.x > m_MinSpeedForYawChange)
        m_TargetYaw = -0.5f * Math::Pi;
    else
        m_TargetYaw = 0.0f;
}

void Character::UpdateYaw(float dt)
{
    VornObject* body = GetMainObject();
    if (!body || !body->HasBody())
        return;
    const float k = body->GetLinearVelocity().Length() / 10.0f + 1.0f;
    SpringToAngle(m_Yaw, m_TargetYaw, m_YawSpeed, m_YawAcceleration, dt / 1000.0f, m_TurnKS * k, m_TurnKD * k,
                  MaxYawSpeed);
}

// ---- ground states

Math::Vec2 Character::GetBodyVelocity()
{
    VornObject* body = GetMainObject();
    return body && body->HasBody() ? body->GetLinearVelocity() : Math::Vec2();
}

void Character::RecordVelocity()
{
    m_RecordedVelocity = GetBodyVelocity();
}

void Character::TryGrab(bool groundContact, const Math::Vec2& /*normal*/)
{
    if (!groundContact)
        return;
    if (VelForcer* holder = VelForcer::FindHolder(*this))
        holder->OnHeldCharacterGrounded();
    m_GroundContactTimer = m_FallTime;
    if (m_ReportedGroundState == Airborne || m_ReportedGroundState == Undetermined)
        SetGroundState(ContactMade);
    else if (m_ReportedGroundState == ContactMade)
        SetGroundState(Resting);
}

void Character::SetGroundState(std::int32_t state)
{
    m_GroundState = state;
    if (state == ContactMade || state == Resting)
        RecordVelocity();
}

void Character::UpdateGroundState(float dt)
{
    m_GroundContactTimer -= dt;
    if (m_GroundContactTimer <= 0.0f)
        m_GroundState = Airborne;
    if (m_GroundState == m_ReportedGroundState)
        return;
    if (m_ReportedGroundState == ContactMade && m_GroundState == Airborne)
        SetScriptedAction(nullptr, false);
    Msg::Message event(GroundStateChangedEvent);
    event.SetEvent(true);
    event.SetScriptLabel("GroundStateChanged");
    event.SetIntArrayData(System::TVector<int>{m_ReportedGroundState, m_GroundState});
    event.SetVectorData(Math::Vec3(m_RecordedVelocity.x, m_RecordedVelocity.y, 0.0f));
    m_ReportedGroundState = m_GroundState;
    EmitEvent(event, true);
}

void Character::Land(const Math::Vec2& velocity)
{
    const System::TString state =
        std::fabs(velocity.x) > m_IdleEnterSpeed - SpeedTolerance ? "normal" : "idle";
    ChangeMoveState(state, true);
    if (std::fabs(velocity.y) > m_LandMinSpeed)
        PlayAnimThenState("jump_land", false, false, System::TString(), false);
    PlaySound("land", SG_Shouts);
}

// ---- ejection and launches

void Character::OnAvoidCollisionEnded(RigidBody* piece)
{
    m_LastEjector = piece;
    const float attenuation = piece->GetEjectedCharacterVelocityAttenuationCoeff();
    if (attenuation <= 0.0f || !GetMainObject())
        return;
    const Math::Vec2 influence = piece->GetMainObject() ? piece->GetLinearVelocity() : Math::Vec2();
    const Math::Vec2 velocity =
        (GetLinearVelocity() + influence * piece->GetEjectedCharacterVelocityInfluenceCoeff()) * attenuation;
    SetLinearVelocity(velocity, PR_None);
}

void Character::CheckEjectedFlight(RigidBody* piece)
{
    const float limit = m_MinVelocityToFly;
    if (piece->GetCanMakeCharactersFly() && GetMainObject() && GetLinearVelocity().LengthSq() > limit * limit)
        ChangeMoveState("flying", true);
}

void Character::OnVelocitySet(std::int32_t cause)
{
    Animated::OnVelocitySet(cause);
    const Math::Vec2 velocity = GetMainObject() ? GetLinearVelocity() : Math::Vec2();
    if (cause == PR_Explosion)
    {
        if (velocity.Length() > m_DesintegrateSpeed)
        {
            Kill(7, "death_blow", true, velocity.Normalized(), false);
        }
        else if (m_SmokeEffect.Get())
            m_SmokeTimer = m_SmokeTime;
    }
    else if (cause == PR_Flying)
    {
        if (m_ReportedGroundState != Airborne)
            PlaySound("flies", SG_Shouts);
        m_GroundState = Airborne;
    }
    if (m_ReportedGroundState == Airborne || m_GroundState == Airborne)
        UpdateTargetYaw(&velocity);
}

void Character::SetWalkDirection(float direction)
{
    if (direction > 0.0f)
        SetLeftContactTimer(SideContactTime);
    else
        SetRightContactTimer(SideContactTime);
    SetLinearVelocity(Math::Vec2(0.0f, GetMainObject() ? GetLinearVelocity().y : 0.0f), PR_None);
}

// ---- crowds

float Character::GetCrowdSpeedFactor()
{
    if (!IsGoodCreature() || !GetGame() || !GetMainObject())
        return 1.0f;
    const Math::Vec3 position = GetWorldPosition();
    World2D::ShapeList shapes;
    const Math::AABB2 box(Math::Vec2(position.x - 5.0f, position.y - 1.25f),
                          Math::Vec2(position.x + 5.0f, position.y + 2.5f));
    GetGame()->GetWorld2D().GetCloseShapes(box, shapes);
    const float ownX = GetMainObject()->GetPosition().x;
    const bool movingRight = GetLinearVelocity().x > 0.0f;
    float sum = 0.0f;
    for (World2D::IShape* shape : shapes)
    {
        auto* object = static_cast<VornObject*>(shape->GetUserData());
        if (!object || object->IsStatic())
            continue;
        RigidBody* piece = object->GetOwner();
        auto* other = piece != this ? dynamic_cast<Character*>(piece) : nullptr;
        if (!other || !other->IsGoodCreature() || !other->GetMainObject() ||
            other->m_ReportedGroundState != Resting)
            continue;
        const bool otherMovingRight = other->GetLinearVelocity().x > 0.0f;
        if (otherMovingRight != movingRight)
            continue;
        const float otherX = other->GetMainObject()->GetPosition().x;
        if (otherX == ownX)
        {
            sum += System::Deterministic::RandFloat() > 0.5f ? 1.0f : -1.0f;
            continue;
        }
        const float w = 1.0f - std::min(std::fabs(otherX - ownX) / 5.0f, 1.0f);
        const bool ahead = (otherX > ownX && otherMovingRight) || (otherX < ownX && !otherMovingRight);
        sum += ahead ? -w : w;
    }
    const float sign = sum > 0.0f ? 1.0f : (sum < 0.0f ? -1.0f : 0.0f);
    return 1.0f + sign * std::sqrt(std::fabs(sum)) / 3.0f;
}

// ---- parenting and placement

void Character::AttachToParent(System::EntityId parent, bool switchState)
{
    Animated::AttachToParent(parent, switchState);
    m_GroundState = Undetermined;
    m_ReportedGroundState = Undetermined;
    if (parent == 0)
    {
        m_Yaw = 0.0f;
        m_TargetYaw = 0.0f;
    }
}

void Character::FeedTransform()
{
    Animated::FeedTransform();
    // Between animation passes the body's upright frame would drop the yaw that the bad guy looks along.
    if (IsInGame() && GetParent() == 0)
        AfterAnimation();
}

void Character::AfterAnimation()
{
    VornObject* body = GetMainObject();
    if (!body)
        return;
    if (GetHolder() != 0)
    {
        // Riding a trolley, the creature turns with its yaw inside the held placement.
        if (GetMoveStateName() == "attached_trolley")
        {
            const float z = GetTransform().GetPosition().z;
            const Math::Mat4 yaw = Math::Mat4::MakeRotation(Math::Vec3(0.0f, m_Yaw, 0.0f));
            SetTransform(GetRootMotion() * GetModelOffsetMatrix() * m_Residual * yaw * body->GetTransform(z));
        }
        else
            Animated::AfterAnimation();
        return;
    }
    const Math::Vec3& offset = GetModelOffset();
    Math::Mat4 translation;
    translation.SetPosition(offset);
    Math::Mat4 yaw = Math::Mat4::MakeRotation(Math::Vec3(0.0f, m_Yaw, 0.0f));
    const Math::Vec2& at = body->GetPosition();
    yaw.SetPosition(Math::Vec3(at.x, at.y, GetTransform().GetPosition().z));
    SetTransform(translation * m_Residual * yaw);
}

} // namespace Vorn
