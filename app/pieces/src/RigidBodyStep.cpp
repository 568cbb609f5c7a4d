// The rigid body's step and camera pass: objects stepped, fades run, the drawn transform following the
// main object, the opacity tint, debug boxes and the trail.
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Anim/AnimationBuffer.h"
#include "Anim/Skeleton.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Angles.h"
#include "Vorn/RigidBody.h"
#include "Vorn/Trail.h"
#include "Vorn/VornObject.h"

namespace Vorn
{

// Negative until the first camera pass looks the layer up; the id is then shared by all rigid
// bodies.
int RigidBody::s_DisabledLayer = -1;

namespace
{

// Seconds after its last restart at which the press timer drops the press.
constexpr float PressDuration = 0.33f;

} // namespace

// dt is in milliseconds, as the divisions by 1000 show; m_AvoidTime is counted down in the same
// unit, whereas the press timer holds seconds.
void RigidBody::Update(float dt)
{
    if (m_AnchorAnimation)
        m_AnchorAnimation->Update(dt);
    m_PressTimer += dt / 1000.0f;
    if (m_Pressed && m_PressTimer > PressDuration)
        m_Pressed = false;
    if (m_InGame && m_FadeSpeed != 0.0f)
        FadeStep(dt);
    if (m_AvoidEntity)
    {
        m_AvoidTime -= dt;
        if (m_AvoidTime <= 0.0f)
            m_AvoidEntity = 0;
    }
    for (VornObject* object : m_Objects)
    {
        object->Update(dt);
        // Steers each object toward the anchor angle at a speed proportional to the angle left,
        // and a ratio of 0 leaves its spin alone. The difference is wrapped so that the turn does
        // not go the long way round when the two angles lie on either side of the wrap point.
        if (m_AnchorConstraintRotationRatio != 0.0f)
            object->SetAngularVelocity(WrapAngle(m_AnchorAngle - GetAngle()) *
                                       m_AnchorConstraintRotationRatio);
    }
    Piece::Update(dt);
}

// A positive speed fades out and a negative one fades in, in alpha per second: speed 2 with dt =
// 100 lowers alpha by 0.2. Reaching 0 or 1 clamps alpha and zeroes the speed, which is what ends
// the fade in Update.
void RigidBody::FadeStep(float dt)
{
    m_Alpha -= m_FadeSpeed * dt / 1000.0f;
    if (m_Alpha <= 0.0f)
    {
        m_Alpha = 0.0f;
        m_FadeSpeed = 0.0f;
    }
    if (m_Alpha >= 1.0f)
    {
        m_Alpha = 1.0f;
        m_FadeSpeed = 0.0f;
    }
    // Only a fade-out that is still running goes on to take the objects out of play.
    if (m_FadeSpeed <= 0.0f)
        return;
    for (VornObject* object : m_Objects)
    {
        object->SetActive(false);
        // Testing the collision flag makes this happen once per object, so the start position
        // recorded is the one held when the fade began and later steps do not overwrite it.
        if (object->IsCollisionEnabled())
        {
            object->SetStartPosition(object->GetPosition());
            object->SetCollisionEnabled(false);
        }
    }
}

void RigidBody::FeedTransform()
{
    Entities::Actor::FeedTransform();
    // A piece parented to another entity is placed by it, relative to it; its body waits inactive.
    if (!m_InGame || GetParent() != 0)
        return;
    // The body moves in the plane, so the depth of the drawn transform is carried over from the
    // current one.
    const float z = GetTransform().GetPosition().z;
    SetTransform(GetModelOffsetMatrix() * m_Residual * GetMainObject()->GetTransform(z));
}

// Gives the two ends of a segment across the direction of travel, each GetTrailSize() away from
// the body origin. Moving along +x with size 2, they lie 2 above and 2 below the origin. m_Objects
// must not be empty, which FeedTrail checks first.
void RigidBody::GetTrailSegment(Math::Vec3& first, Math::Vec3& second)
{
    Math::Vec2 d = m_Objects[0]->GetAverageVelocity();
    d.Normalize();
    const Math::Vec3 o = GetBodyOrigin();
    const float w = GetTrailSize();
    first = Math::Vec3(o.x - d.y * w, o.y + d.x * w, o.z);
    second = Math::Vec3(o.x + d.y * w, o.y - d.x * w, o.z);
}

void RigidBody::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    // Looked up on first use, because the layer is asked for by name from the entities manager.
    if (s_DisabledLayer < 0)
        s_DisabledLayer = entities.GetRenderingLayerId("Disabled", true);
    float factor = 1.0f;
    // A piece with no enabled object is drawn at half opacity while the "Disabled" layer is
    // visible.
    if (!m_Objects.empty() && !IsAnyObjectEnabled() && entities.IsVisible(s_DisabledLayer))
        factor = 0.5f;
    float alpha = m_Alpha * factor;
    // Fading in, the piece blinks four times.
    if (m_FadeSpeed < 0.0f && static_cast<int>(alpha * 8.0f) % 2 == 0)
        alpha = 1.0f;
    // The blend is state of the display manager, so it must be set before the base class draws and
    // stays in force until EndCameraUpdate puts it back to 1.
    if (New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst())
        displays->SetAdditionalAlphaBlend(alpha);
    Entities::Actor::CameraUpdate(camera, flags);
    if (flags & Entities::CPF_DrawAxes)
        DrawDebugBoxes();
    DrawAnchorModel(camera, flags);
    FeedTrail();
}

// Places, poses and queues the anchor's model at the point GetGrabOffset gives. Nothing is drawn
// for an unanchored piece or one parented to another entity.
void RigidBody::DrawAnchorModel(Entities::Camera& camera, unsigned flags)
{
    New3D::MeshInstance* model = m_AnchorModel.Get();
    if (!model || !m_IsAnchored || GetParentPtr())
        return;
    Math::Mat4 placement;
    // Without m_RotateAnchor the placement keeps its default rotation and the model does not turn
    // with the piece.
    if (m_RotateAnchor)
        placement.SetRotationMat(GetConcatTransform().GetRotationMat());
    placement.SetPosition(GetGrabOffset());
    model->SetTransform(placement, 0);
    const New3D::Mesh* level = model->GetCurrentLod();
    if (const Anim::Skeleton* skeleton = level ? level->GetSkeleton() : nullptr)
    {
        if (!m_AnchorAnimation)
            model->SetBind();
        else
        {
            // Restricts the evaluation to channels this skeleton has, so the animation's other
            // channels are not asked for.
            Anim::ChannelMask channelsOfSkeleton;
            for (unsigned joint = 0; joint < skeleton->GetNumJoints(); ++joint)
                channelsOfSkeleton.Set(skeleton->GetChannel(joint));
            // The buffer is borrowed: PopBuffer and PushBuffer must stay paired, and the pose has
            // to reach the model before the buffer is handed back.
            Anim::AnimationBuffer* buffer = Anim::AnimationBuffer::PopBuffer();
            m_AnchorAnimation->Evaluate(buffer, buffer, channelsOfSkeleton, 0);
            // The first node keeps its bind pose.
            for (Anim::ChannelMask* channels :
                 {&buffer->GetQuatsBitField(), &buffer->GetTransBitField(), &buffer->GetScalesBitField()})
                channels->Clear(0);
            model->SetAnimation(buffer);
            model->SetTransform(placement, 0);
            Anim::AnimationBuffer::PushBuffer();
        }
    }
    // Tested only after posing, so a culled model still has its transform and pose kept up to
    // date.
    if (flags & Entities::CPF_Culled)
        return;
    const New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    if (New3D::DX8DisplayList* list = displays ? displays->GetDisplayList(camera.GetDisplayList()) : nullptr)
        list->AddToLayer(New3D::DX8DisplayList::Layer3, *model, 0.0f, nullptr, placement, 0,
                         New3D::ShadowNone, nullptr, Math::Vec3(1.0f, 1.0f, 1.0f));
}

void RigidBody::DrawDebugBoxes()
{
    Utilities::GizmoDrawer& gizmos = Utilities::GizmoDrawer::Inst();
    const float z = GetPosition().z;
    for (VornObject* object : m_Objects)
    {
        // Blue boxes show the bounds of each object that has geometry, flattened to the piece's
        // depth; the green one is the dynamic box of the whole piece.
        const Flatland::Geometry* geometry = object->GetGeometry();
        if (!geometry)
            continue;
        Math::AABB box;
        box.Extend(Math::Vec3(geometry->GetBoundsMin().x, geometry->GetBoundsMin().y, z));
        box.Extend(Math::Vec3(geometry->GetBoundsMax().x, geometry->GetBoundsMax().y, z));
        gizmos.DrawBox(box, Math::Color(0.0f, 0.0f, 1.0f, 1.0f), 0.0f);
    }
    gizmos.DrawBox(GetDynamicBBox(), Math::Color(0.0f, 1.0f, 0.0f, 1.0f), 0.0f);
}

void RigidBody::FeedTrail()
{
    Trail* trail = GetTrail();
    if (!trail || !GetTrailActive() || m_Objects.empty())
        return;
    const unsigned step = Entities::EntitiesManager::Inst().GetUpdateCount();
    // Several camera passes can fall within one update, and the trail must grow by only one
    // segment for it.
    if (step == m_TrailFedStep)
        return;
    const float minSpeed = GetMinSpeedForTrail();
    // Squared values are compared to spare a root. A step that is too slow returns before being
    // recorded as fed.
    if (m_Objects[0]->GetAverageVelocity().LengthSq() < minSpeed * minSpeed)
        return;
    m_TrailFedStep = step;
    Math::Vec3 first;
    Math::Vec3 second;
    GetTrailSegment(first, second);
    trail->Update(first, second, 1.0f);
}

void RigidBody::EndCameraUpdate(Entities::Camera& camera, unsigned flags)
{
    Entities::Actor::EndCameraUpdate(camera, flags);
    // Without this reset, whatever is drawn next would inherit this piece's opacity.
    if (New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst())
        displays->SetAdditionalAlphaBlend(1.0f);
}

} // namespace Vorn
