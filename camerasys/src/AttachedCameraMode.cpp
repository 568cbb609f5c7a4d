/*
 * Makes a camera mode follow a tag on an actor. Attaching stores the actor's id and a
 * four-character tag; each pose query then looks the actor up again, evaluates the tag, writes the
 * result into the mode's own stored pose and copies that out. When the lookup fails, the stored
 * pose is left alone, so the last one is returned.
 */
#include "Cam/AttachedCameraMode.h"

#include "Entities/Actor.h"
#include "Entities/EntitiesManager.h"
#include "Math/Mat3.h"
#include "Math/Mat4.h"

namespace Cam
{

// A copy takes the properties (the generated copy constructor) but no actor; CopyFrom copies nothing.
CF_IMPLEMENT_CLASS_CUSTOM(AttachedCameraMode, "AttachedCameraMode", 1)
CF_GENERATE_CONSTRUCTORS(AttachedCameraMode)
CF_GENERATE_SERIALIZE(AttachedCameraMode)

void AttachedCameraMode::Describe(CF::ClassBuilder<AttachedCameraMode>& c)
{
    c.Property<CF::PRT_Bool>("KeepDefaultUpVector", &AttachedCameraMode::GetKeepDefaultUpVector,
                             &AttachedCameraMode::SetKeepDefaultUpVector, false);
}

void AttachedCameraMode::CopyFrom(const CF::IPropContainer&) {}

void AttachedCameraMode::AttachTo(Entities::Actor& actor, const System::TString& tag)
{
    // Keeping the id instead of a pointer means a released actor is just not found by the next
    // query.
    m_Actor = actor.GetId();
    actor.SetCullingEnabled(false);
    m_Tag = System::FourCC(tag.c_str());
}

void AttachedCameraMode::GetCameraData(CameraData* out, float /*aspect*/, float /*fov*/)
{
    RefreshPose();
    CopyPose(out);
}

void AttachedCameraMode::RefreshPose()
{
    if (m_Actor == 0 || !Entities::EntitiesManager::IsAlive())
        return;
    auto* actor = dynamic_cast<Entities::Actor*>(Entities::EntitiesManager::Inst().QueryEntity(m_Actor));
    if (!actor)
        return;
    // Outside the view the actor was not animated this frame: pose it now.
    const Entities::SceneEntity* root = actor->GetSceneRootPtr();
    if (!root || !root->GetInView())
        actor->UpdateAnim(0.0f);
    Math::Mat4 tag;
    actor->EvaluateTagAfterPrepare(m_Tag, &tag);
    SetPosition(tag.GetPosition());
    // The look-at point lies 100 units down the tag's negative z axis: an unrotated tag at (7, 8,
    // 9) gives (7, 8, -91).
    SetLookat(tag.TransformPoint(Math::Vec3(0.0f, 0.0f, -100.0f)));
    SetUp(m_KeepDefaultUpVector ? Math::Vec3::Up : Math::Vec3::Up * tag.GetRotationMat());
}

} // namespace Cam
