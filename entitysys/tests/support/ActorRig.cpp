/*
 * Builds a scene in which actors can load models, draw and animate. On top of the base rig it
 * writes small textures and mesh files, then creates the managers that use them. Actors and
 * cameras go through the entities manager and are flushed at once, so the caller gets them already
 * in the scene. What they queue for drawing is read back as entry counts per layer, which add up
 * until ClearLists.
 */
#include "ActorRig.h"

#include "ExampleLevels.h"

#include "Anim/AnimationManager.h"
#include "Entities/AnimatedActor.h"
#include "Entities/MessagesManager.h"
#include "Entities/TimerActor.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshFormat.h"
#include "New3D/MeshManager.h"
#include "New3D/TextureManager.h"
#include "support/MeshRig.h"

namespace EntityTest
{

MeshWriter::LevelDesc RigidLevel(float distance)
{
    MeshWriter::LevelDesc level = MeshWriterTest::MinimalRigidLevel();
    level.displayDistance = distance;
    Math::Mat4 gun;
    gun.SetPosition(Math::Vec3(0.0f, 2.0f, 0.0f));
    level.tags.push_back(New3D::MeshTagRecord{gun, System::FourCC("GUN"), 0});
    return level;
}

MeshWriter::LevelDesc SkinnedLevel(unsigned joints)
{
    MeshWriter::LevelDesc level = MeshWriterTest::SkinnedLevel();
    level.skeleton = RenderTest::SkeletonImage(RenderTest::ChainSkeleton(joints));
    // The skeleton has just been replaced, so no constraint of the base level may stay to refer to
    // its joints.
    level.constraints.clear();
    return level;
}

// ---- ProbeActor

CF_IMPLEMENT_CLASS(ProbeActor, "ProbeActor", 1)

void ProbeActor::Describe(CF::ClassBuilder<ProbeActor>&) {}

void ProbeActor::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    // Noted before the base call, so this line precedes whatever that call notes.
    Note("Draw:" + GetName());
    Actor::CameraUpdate(camera, flags);
}

ActorRig::ActorRig()
{
    Entities::Actor::RegClass();
    Entities::TimerActor::RegClass();
    ProbeActor::RegClass();
    // The base constructor has already built this table, but the three classes above were
    // registered since, so it is built again.
    CF::ClassFactory::Inst().BuildInheritanceTable();
    for (const char* texture : {"rock", "skin", "eyes"})
        m_Data.Write(std::string(texture) + ".tga", RenderTest::Tga(2, 2, 0xFF808080u, false));
    WriteLodSet("rock", {RigidLevel(0.0f)});
    WriteLodSet("lods", {RigidLevel(0.0f), RigidLevel(10.0f), RigidLevel(20.0f)});
    WriteLodSet("hero", {SkinnedLevel(5)});
    New3D::TextureManager::CreateInst();
    New3D::MaterialManager::CreateInst();
    New3D::MeshManager::CreateInst();
    New3D::DX8DisplayManager::CreateInst();
    // Messages go to the manager created by the base constructor, which has to exist by now.
    Anim::AnimationManager::CreateInst().SetPostOffice(&Entities::MessagesManager::Inst());
}

ActorRig::~ActorRig()
{
    // The first Flush lets queued entities join so that ClearScene reaches them, and the second
    // completes their release. The entities manager must still be alive here, as this destructor
    // does not check.
    Manager().Flush();
    Manager().ClearScene(false);
    Manager().Flush();
    Anim::AnimationManager::DestroyInst();
}

void ActorRig::WriteLodSet(const std::string& name, const std::vector<MeshWriter::LevelDesc>& levels) const
{
    for (unsigned level = 0; level < levels.size(); ++level)
        WriteFile(New3D::MeshFileName(name, level), MeshWriter::WriteLevel(levels[level]));
}

void ActorRig::WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) const
{
    // The string is built from a range, so zero bytes in the data are kept.
    m_Data.Write(path, std::string(bytes.begin(), bytes.end()));
}

Entities::SceneEntity* ActorRig::Register(CF::IPropContainer* object, System::EntityId id,
                                          const std::string& model, System::EntityId parent)
{
    auto* actor = static_cast<Entities::Actor*>(object);
    actor->SetId(id);
    actor->SetParent(parent);
    // A new entity counts as a scene root, so the flag must go when it gets a parent.
    if (parent != 0)
        actor->SetFlags(actor->GetFlags() & ~Entities::SceneEntity::FlagSceneRoot);
    // The model is set before registration, so the actor enters the scene with it.
    if (!model.empty())
        actor->SetModel(System::TString(model));
    Manager().Register(actor, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    return actor;
}

Entities::Camera* ActorRig::AddCamera(System::EntityId id)
{
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(id);
    const New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    camera->SetDisplayList(displays->GetDisplayListHandle(displays->GetMainDisplayList()));
    Manager().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    return camera;
}

unsigned ActorRig::MainEntries(New3D::DX8DisplayList::e_Layer layer) const
{
    return static_cast<unsigned>(
        New3D::DX8DisplayManager::Inst()->GetMainDisplayList()->GetKeys(layer).size());
}

unsigned ActorRig::ShadowEntries(New3D::DX8DisplayList::e_Layer layer) const
{
    return static_cast<unsigned>(
        New3D::DX8DisplayManager::Inst()->GetShadowDisplayList()->GetKeys(layer).size());
}

void ActorRig::ClearLists() const
{
    // Clears the global display manager and no member of the rig, which is why the method can be
    // const.
    New3D::DX8DisplayManager::Inst()->Clear();
}

} // namespace EntityTest
