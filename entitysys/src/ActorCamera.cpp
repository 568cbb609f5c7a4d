// The actor's part of the transform and camera passes: the camera step, the main and shadow
// submissions, the debug drawings, the level of detail, the bind pose and the animation step.
#include "Anim/Skeleton.h"
#include "Entities/Actor.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Math/AABB.h"
#include "Math/Color.h"
#include "Math/Sphere.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/LodContainer.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "Utilities/GizmoDrawer.h"

#include <algorithm>

namespace Entities
{

namespace
{

// Debug bits of the camera pass read by the actor.
enum ActorDebugFlags : unsigned
{
    // These bits share one word with the CPF_ flags of the pass, so a new value must not overlap
    // one of those. DebugNames draws nothing alone: it adds text to what DebugBones and DebugTags
    // show.
    DebugNames = 0x2,
    DebugTags = 0x4,
    DebugAxes = 0x8,
    DebugBones = 0x10,
    DebugWorldBox = 0x80,
    DebugSubMeshBoxes = 0x100,
    DebugLodSphere = 0x200,
    DebugSubMeshSpheres = 0x400
};

const Math::Color Red(1.0f, 0.0f, 0.0f, 1.0f);
const Math::Color Green(0.0f, 1.0f, 0.0f, 1.0f);
const Math::Color Blue(0.0f, 0.0f, 1.0f, 1.0f);
const Math::Color White(1.0f, 1.0f, 1.0f, 1.0f);

// The skeleton comes from the current level of detail, so the answer can change after
// EndCameraUpdate switches levels. An instance without a current level gives null, just like a
// mesh without a skeleton, and both are then placed as rigid models.
const Anim::Skeleton* SkeletonOf(const New3D::MeshInstance& instance)
{
    const New3D::Mesh* level = instance.GetCurrentLod();
    return level ? level->GetSkeleton() : nullptr;
}

// A sphere can't be stretched unevenly, so debug radii grow with the longest axis of the matrix.
// Axes of lengths 1, 2 and 0.5 give 2, and a radius of 3 is drawn as 6.
float LargestScale(const Math::Mat4& matrix)
{
    const Math::Mat3 rotation = matrix.GetRotationMat();
    return std::max(
        {rotation.GetVector(0).Length(), rotation.GetVector(1).Length(), rotation.GetVector(2).Length()});
}

Math::AABB BoxOf(const New3D::BoundingInfo& bounds)
{
    return Math::AABB(Math::Vec3(bounds.Min.x, bounds.Min.y, bounds.Min.z),
                      Math::Vec3(bounds.Max.x, bounds.Max.y, bounds.Max.z));
}

void DrawTripod(const Math::Mat4& frame, float size)
{
    Utilities::GizmoDrawer::Inst().DrawTripod(frame, Red, Green, Blue, White, size, 0.0f);
}

} // namespace

// ---- camera walk

void Actor::RecursCameraUpdate(Camera& camera, unsigned flags)
{
    OwnCameraStep(camera, flags);
}

// Runs the actor's own pass, then hands the children to the manager with the same flags. An actor
// outside the view still takes its step when it casts a shadow, since that shadow may fall inside
// the view.
bool Actor::OwnCameraStep(Camera& camera, unsigned flags)
{
    EntitiesManager& manager = EntitiesManager::Inst();
    const bool outside = (flags & CPF_Culled) != 0;
    const bool visible = GetVisibleForRendering();
    const bool drawn = !outside || GetShadowCast();
    if (drawn && visible)
    {
        CameraUpdate(camera, flags);
        EndCameraUpdate(camera, flags);
    }
    // Children are walked even below an invisible actor.
    for (SceneEntity* child = GetFirstChildPtr(); child; child = child->GetSiblingPtr())
        manager.RecursCameraUpdate(child, &camera, flags);
    // The moved flag is cleared after the steps that read it. An actor that was skipped keeps the
    // flag, so the first pass that draws it still places its instance at the current transform.
    if (drawn && visible)
        SetFlags(GetFlags() & ~FlagMoved);
    return true;
}

// ---- submission

void Actor::PlaceInstance(New3D::MeshInstance& instance, const Anim::Skeleton* skeleton)
{
    // Matrices apply from left to right: the root joint's bind pose comes first, then the actor's
    // world transform. Without a skeleton the world transform is used alone.
    const Math::Mat4& world = GetConcatTransform();
    instance.SetTransform(skeleton ? skeleton->GetBindPoseLocal(0) * world : world, 0);
}

void Actor::CameraUpdate(Camera& camera, unsigned flags)
{
    SceneEntity::CameraUpdate(camera, flags);
    if (New3D::MeshInstance* model = m_Model.Get())
    {
        const bool cast = camera.GetDrawShadows() && GetShadowCast();
        const New3D::ShadowID shadowId = New3D::DX8DisplayManager::GenerateShadowID(cast, GetShadowReceive());
        const float distance = Math::Vec3::Dist(camera.GetWorldPosition(), GetWorldPosition());
        const unsigned passBit = (flags & CPF_NoFurtherTest) ? 1u : 0u;
        const New3D::DX8DisplayList::e_Layer layer =
            m_Background ? New3D::DX8DisplayList::Layer0 : New3D::DX8DisplayList::Layer2;
        // Tells the shadow branch that the main branch has dealt with the placement. A culled
        // caster skips the main branch and must be placed before SubmitShadow, which passes the
        // instance or its transforms on.
        bool placed = false;
        if (!(flags & CPF_Culled))
        {
            if (GetFlags() & FlagMoved)
                PlaceInstance(*model, SkeletonOf(*model));
            placed = true;
            const New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
            if (New3D::DX8DisplayList* list =
                    displays ? displays->GetDisplayList(camera.GetDisplayList()) : nullptr)
                list->AddToLayer(layer, *model, distance, nullptr, GetConcatTransform(),
                                 static_cast<unsigned>(m_RenderFlags) | passBit, shadowId, nullptr,
                                 m_AdditionalScale);
        }
        if (shadowId > 0)
        {
            if (!placed && (GetFlags() & FlagMoved))
                PlaceInstance(*model, SkeletonOf(*model));
            SubmitShadow(*model, distance, shadowId, passBit);
        }
        DrawDebug(*model, flags);
    }
    if (flags & DebugWorldBox)
        Utilities::GizmoDrawer::Inst().DrawBox(GetDynamicBBox(), Blue, 0.0f);
    UpdateAttachedEntitiesMatrices(true);
}

void Actor::SubmitShadow(New3D::MeshInstance& model, float distance, New3D::ShadowID shadowId,
                         unsigned renderFlags)
{
    const New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    New3D::DX8ShadowDisplayList* list = displays ? displays->GetShadowDisplayList() : nullptr;
    if (!list)
        return;
    const New3D::DX8DisplayList::e_Layer layer =
        m_Background ? New3D::DX8DisplayList::Layer0 : New3D::DX8DisplayList::Layer2;
    const Math::Mat4& world = GetConcatTransform();
    New3D::MeshInstance* shadow = m_ShadowModel.Get();
    if (!shadow)
    {
        list->AddToLayer(layer, model, distance, nullptr, world, renderFlags, shadowId, nullptr,
                         Math::Vec3::One);
        return;
    }
    // A skinned shadow model borrows the visible model's transforms as its palette, so it follows
    // the same pose without being animated itself; both must therefore number their bones alike. A
    // rigid one has no palette and is placed through its offset, applied before the world
    // transform.
    Math::Mat4* palette = nullptr;
    if (SkeletonOf(*shadow))
        palette = model.GetTransforms();
    else
        shadow->SetTransform(m_ShadowOffset * world, 0);
    list->AddToLayer(layer, *shadow, distance, nullptr, world, renderFlags, shadowId, palette,
                     Math::Vec3::One);
}

// ---- debug drawings

void Actor::DrawDebug(New3D::MeshInstance& model, unsigned flags)
{
    const New3D::Mesh* level = model.GetCurrentLod();
    if (!level)
        return;
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    const Math::Mat4& world = GetConcatTransform();
    if ((flags & DebugLodSphere) && level->HasBoundingInfo())
    {
        const Math::Sphere& sphere = level->GetBoundingInfo().Sphere;
        drawer.DrawSphere(world.TransformPoint(sphere.center), sphere.radius * LargestScale(world), Red, 8,
                          0.0f);
    }
    const bool subMeshSpheres = (flags & DebugSubMeshSpheres) != 0;
    const bool subMeshBoxes = (flags & DebugSubMeshBoxes) != 0;
    for (unsigned i = 0; (subMeshSpheres || subMeshBoxes) && i < level->GetSubMeshCount(); ++i)
    {
        const New3D::DX8SubMesh* subMesh = level->GetSubMesh(i);
        const unsigned bone = subMesh->GetMatrixIndex();
        // The index comes from the mesh and the count from the instance, so a sub-mesh whose bone
        // the instance doesn't hold is skipped.
        if (bone >= model.GetNumTransforms())
            continue;
        const New3D::BoundingInfo& bounds = subMesh->GetBoundingInfo();
        const Math::Mat4& boneTransform = model.GetTransform(bone);
        if (subMeshSpheres)
            drawer.DrawSphere(world.TransformPoint(bounds.Sphere.center),
                              bounds.Sphere.radius * LargestScale(boneTransform), Red, 8, 0.0f);
        if (subMeshBoxes)
            drawer.DrawBox(BoxOf(bounds).Transformed(boneTransform), Blue, 0.0f);
    }
    if (flags & DebugAxes)
        DrawTripod(world, 0.25f);
    const Anim::Skeleton* skeleton = level->GetSkeleton();
    // Without a skeleton the tags hang on the model's world transform as if it were bone 0. A
    // skinned model flagged SingleTransform is left out, since the bone drawing needs a matrix for
    // each joint.
    if (!skeleton)
    {
        if (flags & DebugTags)
            DrawTags(model, world, 0, flags);
    }
    else if ((flags & (DebugBones | DebugTags)) && !(model.GetFlags() & New3D::MeshInstance::SingleTransform))
        DrawSkeleton(model, *skeleton, flags);
}

void Actor::DrawTags(const New3D::MeshInstance& model, const Math::Mat4& frame, int bone, unsigned flags)
{
    const New3D::LodContainer* container = model.GetLodContainer();
    if (!container)
        return;
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    for (const auto& entry : container->AccessTags())
    {
        if (entry.second.Joint != bone)
            continue;
        const Math::Mat4 tag = entry.second.Matrix * frame;
        if (flags & DebugNames)
            drawer.Draw3DText(tag.GetPosition(), "%s", New3D::FourCCText(entry.first).c_str());
        DrawTripod(tag, 0.25f);
    }
}

// Joints have two numbers here: the index j selects matrices and parents, while Number is what
// tags are matched with and what the text shows. The two must not be exchanged.
void Actor::DrawSkeleton(New3D::MeshInstance& model, const Anim::Skeleton& skeleton, unsigned flags)
{
    // Bones of this pass, so that each line starts at its parent's matrix as computed here.
    static Math::Mat4 bones[Anim::Skeleton::MaxJoints];
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    const Math::Mat4* bindMatrices = skeleton.GetBindPoseModel();
    const unsigned count =
        std::min({skeleton.GetNumJoints(), model.GetNumTransforms(), Anim::Skeleton::MaxJoints});
    for (unsigned j = 0; j < count; ++j)
    {
        // For joints above 0 the instance's transform is relative to the bind pose, so the bind
        // matrix in front gives the bone's placement. Transform 0 is already a placement, as
        // PlaceInstance writes it, and is used as it is.
        bones[j] = (j > 0 && bindMatrices) ? bindMatrices[j] * model.GetTransform(j) : model.GetTransform(j);
        const std::uint32_t number = skeleton.GetJoint(j).Number;
        if (flags & DebugBones)
        {
            DrawTripod(bones[j], 0.5f);
            if (flags & DebugNames)
                drawer.Draw3DText(bones[j].GetPosition(), "%u", number);
            const std::int32_t parent = skeleton.GetParent(j);
            // The parent's index must be lower, because its entry is then already filled in this
            // loop. A higher one would still hold a matrix from an earlier call, since the array
            // is static. A negative parent marks a root, which gets no line.
            if (parent >= 0 && static_cast<unsigned>(parent) < j)
                drawer.DrawLine(bones[parent].GetPosition(), bones[j].GetPosition(), White, White, 0.0f);
        }
        if (flags & DebugTags)
            DrawTags(model, bones[j], static_cast<int>(number), flags);
    }
}

// ---- level of detail

void Actor::EndCameraUpdate(Camera& camera, unsigned flags)
{
    SceneEntity::EndCameraUpdate(camera, flags);
    New3D::MeshInstance* model = m_Model.Get();
    New3D::LodContainer* container = model ? model->GetLodContainer() : nullptr;
    if (!container || container->GetLodCount() < 2)
        return;
    const float distance = Math::Vec3::ManathanDist(camera.GetWorldPosition(), GetWorldPosition());
    const unsigned current = model->GetCurrentLodIndex();
    // Goes from the coarsest level to the finest and takes the first whose display distance is
    // reached. With a bias of 0, current level 0 and level 1 at distance 10, the change to level 1
    // comes at 11, while the way back comes below 10. If no level qualifies, the current one
    // stays.
    for (unsigned i = container->GetLodCount(); i-- > 0;)
    {
        const New3D::Mesh* level = container->GetLod(i);
        // A coarser level needs one unit more than its switch distance: no flicker at the threshold.
        const float threshold = distance - (i > current ? 1.0f : 0.0f) + s_GlobalLodBias;
        if (level && level->GetDisplayDist() <= threshold)
        {
            if (i != current)
            {
                model->SetCurrentLodIndex(i);
                // Read by the next FeedTransform, which then puts a skinned model without an
                // animation callback back in its bind pose.
                SetFlags(GetFlags() | FlagLodChanged);
            }
            return;
        }
    }
}

// ---- transform pass and animation

void Actor::FeedTransform()
{
    // An actor with an animation callback is left out because the callback supplies its pose. The
    // level flag ends here, while the moved flag stays set for the camera pass, which needs it to
    // place the instance.
    const unsigned flags = GetFlags();
    if (m_Model.Get() && !m_AnimationCallback && (flags & FlagSkinned) &&
        (flags & (FlagMoved | FlagLodChanged)))
        SetBind();
    SetFlags(GetFlags() & ~FlagLodChanged);
    SceneEntity::FeedTransform();
}

void Actor::SetBind()
{
    New3D::MeshInstance* model = m_Model.Get();
    if (!model)
        return;
    model->SetBind();
    PlaceInstance(*model, SkeletonOf(*model));
}

void Actor::UpdateAnim(float dt)
{
    New3D::MeshInstance* model = m_Model.Get();
    if (!model || !m_AnimationCallback)
        return;
    // A model without a skeleton is still called back, with System::StartWithOneBitField in place
    // of the skeleton's bones.
    const Anim::Skeleton* skeleton = SkeletonOf(*model);
    m_AnimationCallback(this, skeleton ? skeleton->GetBoneBitField() : System::StartWithOneBitField, dt,
                        m_AnimationCallbackUserData);
}

} // namespace Entities
