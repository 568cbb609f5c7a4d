/*
 * Plays a loaded cut-scene: a set of named actors with optional animations and meshes, and a list
 * of events sorted by time. Update advances the position in milliseconds, poses the actors, then
 * fires the events that have come due; CameraUpdate separately hands the meshes to the display
 * list, using the matrices the last update left. An actor's base matrix combines its own offset
 * with the scene's, and its animation is applied on top of that. Clear gives back the animations
 * and mesh instances, and runs before each load and on destruction.
 */
#include "Entities/CutScene.h"

#include "Anim/AnimationBuffer.h"
#include "Anim/AnimationManager.h"
#include "Anim/KeyframedAnimation.h"
#include "Anim/Skeleton.h"
#include "CF/ClassFactory.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "Math/AABB.h"
#include "Math/Vec3.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "New3D/MeshManager.h"
#include "System/BitFieldGeneric.h"
#include "System/Log.h"

#include <algorithm>

namespace Entities
{

namespace
{

// The frame of an animation at a time in milliseconds, held inside its frames.
float FrameAt(const Anim::KeyframedAnimation& animation, float timeMs)
{
    // The upper bound is applied first, so an animation without frames, whose last is -1, still
    // yields 0. At 30 frames a second, 1500 ms is frame 45; with only 40 frames it is held at 39.
    const float last = static_cast<float>(animation.GetNumFrames()) - 1.0f;
    const float frame = animation.GetFrameRate() * timeMs / 1000.0f;
    return std::max(0.0f, std::min(frame, last));
}

// The box around the eight corners of a local box carried through the matrix.
Math::AABB WorldBox(const New3D::BoundingInfo& local, const Math::Mat4& matrix)
{
    Math::AABB box;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Each bit of the counter picks the minimum or maximum on one axis: corner 5 is binary
        // 101, so it takes Max.x, Min.y and Max.z.
        const Math::Vec3 point((corner & 1) ? local.Max.x : local.Min.x,
                               (corner & 2) ? local.Max.y : local.Min.y,
                               (corner & 4) ? local.Max.z : local.Min.z);
        box.Extend(matrix.TransformPoint(point));
    }
    return box;
}

} // namespace

// Orders bytes as signed whatever the platform's char is, so bytes from 0x80 up sort before ASCII.
// This is the order in which actors are updated and drawn.
bool CutScene::NameLess::operator()(const System::TString& a, const System::TString& b) const
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<signed char>(x) < static_cast<signed char>(y); });
}

CutScene::CutScene() = default;

CutScene::~CutScene()
{
    Clear();
}

// The actor stays owned by the map, so the pointer must not be kept beyond Clear.
const CutScene::ActorInfo* CutScene::FindActor(const System::TString& name) const
{
    const auto found = m_Actors.find(name);
    return found == m_Actors.end() ? nullptr : found->second.get();
}

void CutScene::RestartEvents()
{
    // -1 means that no event is left in this pass. Clearing the camera name lets every camera
    // actor drive the attached camera again until a set-camera event picks one.
    m_NextEvent = m_Events.empty() ? -1 : 0;
    m_CurrentCamera.clear();
}

void CutScene::Stop()
{
    m_Position = 0.0f;
    m_PrevPosition = 0.0f;
    m_Playing = false;
    m_LoopCount = 0;
    RestartEvents();
}

// Replaces the scene offset instead of adding to it. The actor's own offset is the left factor, so
// it applies within the scene's space. Animated actors stand at their base matrix until the next
// update poses them.
void CutScene::SetOffset(const Math::Mat4& offset)
{
    m_Offset = offset;
    for (auto& entry : m_Actors)
    {
        ActorInfo& actor = *entry.second;
        actor.m_BaseMatrix = actor.m_Offset * offset;
        actor.m_Matrix = actor.m_BaseMatrix;
    }
}

void CutScene::Update(float stepMs)
{
    if (!m_Playing)
        return;
    m_PrevPosition = m_Position;
    m_Position += m_TimeScale * stepMs;

    if (m_Position >= m_Length)
    {
        // The update that ends a pass fires nothing.
        ++m_LoopCount;
        // With two loops, the first pass brings the count to 1 and restarts, and the second brings
        // it to 2 and stops. A loop count of zero or less still gives one pass. Time beyond the
        // end is dropped, not carried into the next pass.
        if (m_LoopCount >= m_Loops)
        {
            Stop();
        }
        else
        {
            m_Position = 0.0f;
            m_PrevPosition = 0.0f;
            RestartEvents();
        }
        return;
    }

    // Actors move before events fire, so an effect starts at its actor's matrix for this step,
    // while a camera change shows from the next update on.
    for (auto& entry : m_Actors)
        AnimateActor(*entry.second);

    // A negative time never comes due, and holds back the rest of the pass.
    while (m_NextEvent != -1)
    {
        const Event& event = m_Events[m_NextEvent];
        // An event is due when its time lies from the previous position up to, but not including,
        // the current one. A step from 0 to 16 fires an event at 0 and leaves one at 16 to the
        // next update, so none fires twice in a pass.
        if (m_PrevPosition > event.m_Time || m_Position <= event.m_Time)
            break;
        FireEvent(event);
        if (++m_NextEvent >= static_cast<int>(m_Events.size()))
            m_NextEvent = -1;
    }
}

void CutScene::AnimateActor(ActorInfo& actor)
{
    if (!actor.m_Anim)
        return;
    const float frame = FrameAt(*actor.m_Anim, m_Position);
    const float previous = FrameAt(*actor.m_Anim, m_PrevPosition);

    New3D::MeshManager* meshes = New3D::MeshManager::Inst();
    New3D::MeshInstance* instance = meshes ? meshes->QueryInlined(actor.m_MeshInstance) : nullptr;
    if (instance)
    {
        const New3D::Mesh* mesh = instance->GetCurrentLod();
        const Anim::Skeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
        // Without a skeleton to say which bones are needed, the default mask is used.
        const Anim::ChannelMask mask = skeleton ? skeleton->GetBoneBitField() : System::StartWithOneBitField;
        Anim::AnimationBuffer* buffer = Anim::AnimationBuffer::PopBuffer();
        actor.m_Anim->Evaluate(buffer, mask, frame, previous, nullptr);
        // The matrix kept for the actor leaves out the buffer's offset matrix; only the mesh's
        // first transform includes it.
        actor.m_Matrix = buffer->GetMatrixFor(0) * actor.m_BaseMatrix;
        instance->SetAnimation(buffer);
        instance->GetTransforms()[0] = actor.m_Matrix * buffer->GetOffsetMatrix();
        // Both paths give the popped buffer back once they have read its matrices. An actor with a
        // mesh returns here and therefore never drives the camera.
        Anim::AnimationBuffer::PushBuffer();
        return;
    }

    Anim::AnimationBuffer* buffer = Anim::AnimationBuffer::PopBuffer();
    actor.m_Anim->Evaluate(buffer, System::StartWithOneBitField, frame, previous, nullptr);
    actor.m_Matrix = buffer->GetMatrixFor(0) * actor.m_BaseMatrix;
    Anim::AnimationBuffer::PushBuffer();
    // While no camera has been chosen, each camera actor writes to the attached camera in turn,
    // and the last in name order wins.
    if (actor.m_Type == AT_Camera && m_AttachedCamera != 0 &&
        (m_CurrentCamera.empty() || m_CurrentCamera == actor.m_Name))
        DriveCamera(actor);
}

void CutScene::DriveCamera(const ActorInfo& actor) const
{
    SceneEntity* entity = EntitiesManager::Inst().QueryEntity(m_AttachedCamera);
    // The entity is looked up by id each time because it may have been released, and the class
    // test is what makes the cast below valid.
    if (!entity || !CF::ClassFactory::Inst().InheritsFrom(entity->GetClassId(), Camera::StaticClassId))
        return;
    auto* camera = static_cast<Camera*>(entity);
    camera->SetPosition(actor.m_Matrix.GetPosition());
    // The look-at point lies one Forward vector behind the actor's origin in its own space, so the
    // camera faces along the negated Forward axis.
    camera->SetLookat(actor.m_Matrix.TransformPoint(-Math::Vec3::Forward));
}

// Parameter 0 names an actor for both kinds of event; an effect takes its own name from parameter
// 1. Events of an unknown type do nothing, but Update still steps past them.
void CutScene::FireEvent(const Event& event)
{
    switch (event.m_Type)
    {
    case ET_PlayEffect:
        // An effect at an actor the cut-scene lacks has no place to start: it is consumed unplayed.
        if (const ActorInfo* actor = FindActor(event.m_Params[0]))
            PlayEffect(event.m_Params[1], actor->m_Matrix, 0);
        break;
    case ET_SetCam:
        m_CurrentCamera = event.m_Params[0];
        break;
    default:
        break;
    }
}

void CutScene::PlayEffect(const System::TString& effect, const Math::Mat4& matrix,
                          System::EntityId parent) const
{
    if (effect.empty())
        return;
    const CF::ClassFactory& factory = CF::ClassFactory::Inst();
    const System::ClassId id = factory.GetClassId("EffectActor");
    // Checked before creation, so that the result can be cast to a scene entity.
    if (id == 0 || !factory.InheritsFrom(id, SceneEntity::StaticClassId))
    {
        Tprintf("WARNING> CutScene: no scene entity class \"EffectActor\" to play the effect '%s'\n",
                effect.c_str());
        return;
    }
    auto* entity = static_cast<SceneEntity*>(factory.Create(id));
    if (!entity)
        return;
    entity->SetParent(parent);
    const unsigned flags = entity->GetFlags();
    // An effect without a parent must be a scene root, because the manager puts only roots in its
    // root lists.
    entity->SetFlags(parent == 0 ? (flags | SceneEntity::FlagSceneRoot)
                                 : (flags & ~SceneEntity::FlagSceneRoot));
    entity->SetSceneRootPtr(entity);
    entity->SetTransform(matrix);
    entity->SetProperty("Effect", effect);
    EntitiesManager& manager = EntitiesManager::Inst();
    // The id is set before registration, as the manager files the entity under it. Registration is
    // only queued: the entity joins the scene when the requests are next executed, and belongs to
    // the manager from then on.
    entity->SetId(manager.GenerateUniqueEntityId(1));
    manager.Register(entity, true, CF::LoadingSessionHolder(), true, 0);
}

void CutScene::CameraUpdate(Camera& camera, unsigned /*flags*/)
{
    if (!m_Visible)
        return;
    for (const auto& entry : m_Actors)
        DrawActor(*entry.second, camera);
}

void CutScene::DrawActor(const ActorInfo& actor, const Camera& camera) const
{
    New3D::MeshManager* meshes = New3D::MeshManager::Inst();
    New3D::MeshInstance* instance = meshes ? meshes->QueryInlined(actor.m_MeshInstance) : nullptr;
    New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::Inst();
    if (!instance || !display)
        return;
    New3D::DX8DisplayList& list = *display->GetMainDisplayList();
    const float distance = (camera.GetTransform().GetPosition() - actor.m_Matrix.GetPosition()).Length();
    const auto layer = actor.m_Background ? New3D::DX8DisplayList::Layer0 : New3D::DX8DisplayList::Layer2;
    const New3D::ShadowID shadow = New3D::DX8DisplayManager::GenerateShadowID(false, false);

    // With nothing to hide, the whole instance goes in as one entry; otherwise the sub-meshes are
    // added one by one, so that the hidden materials can be left out.
    if (actor.m_HiddenMaterials.empty())
    {
        list.AddToLayer(layer, *instance, distance, nullptr, actor.m_Matrix, 0, shadow, nullptr,
                        Math::Vec3::One);
        return;
    }

    const New3D::Mesh* mesh = instance->GetCurrentLod();
    if (!mesh)
        return;
    instance->Prepare();
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    for (unsigned i = 0; i < mesh->GetSubMeshCount(); ++i)
    {
        const New3D::DX8SubMesh* subMesh = mesh->GetSubMesh(i);
        if (actor.m_HiddenMaterials.count(subMesh->GetMatFourCC()) != 0)
            continue;
        const System::EntityId material =
            instance->GetMaterialOverride(subMesh->GetMatFourCC(), subMesh->GetMaterial());
        // The sub-mesh form reads its matrices unchecked: a skinned one reads one a bone from its index on.
        const unsigned available = instance->GetNumTransforms();
        // The index is tested first, so the subtraction cannot wrap below zero. With 4 transforms,
        // index 2 and a count of 3, only 2 remain and the sub-mesh is skipped.
        if (material == 0 || !materials || subMesh->GetMatrixIndex() >= available ||
            subMesh->GetTransformCount() > available - subMesh->GetMatrixIndex())
            continue;
        const Math::AABB box = WorldBox(subMesh->GetBoundingInfo(), actor.m_Matrix);
        list.AddToLayer(layer, subMesh, instance->GetTransforms(), &box,
                        static_cast<int>(subMesh->GetMatrixIndex()), distance, true,
                        materials->QueryInlined(material), 0, shadow, Math::Vec3::One);
    }
}

void CutScene::Clear()
{
    // The block was loaded under the name, an empty one too.
    if (m_AnimGroup && Anim::AnimationManager::IsAlive())
        Anim::AnimationManager::Inst().UnloadBinaryFile(m_Name);
    New3D::MeshManager* meshes = New3D::MeshManager::Inst();
    for (auto& entry : m_Actors)
    {
        ActorInfo& actor = *entry.second;
        if (actor.m_MeshInstance != 0 && meshes)
            meshes->RemoveInstance(actor.m_MeshInstance);
        // Balances the reference taken in AddActor, which keeps the animation alive through the
        // unloading of its block above.
        if (actor.m_Anim)
            actor.m_Anim->Release();
    }
    m_Actors.clear();
    m_Events.clear();
    m_Name.clear();
    m_Soundtrack.clear();
    m_AnimBlock.clear();
    m_AnimGroup = nullptr;
    m_LoopCount = 0;
    m_Length = 0.0f;
    m_Loops = 1;
    m_NextEvent = -1;
    // Loading relies on this identity: matrix values that the file leaves out keep it.
    m_Offset = Math::Mat4::Identity;
    m_Position = 0.0f;
    m_Playing = false;
    m_CurrentCamera.clear();
}

} // namespace Entities
