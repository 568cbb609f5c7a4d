/*
 * Gives a cut-scene a place in the scene: the actor owns it, loads and starts it when the file
 * name is set, and passes on its own updates, drawing and transform changes. The cut-scene is
 * created on the first non-empty name and reused for later ones.
 */
#include "Entities/CutSceneActor.h"

#include "CF/MetaData.h"

namespace Entities
{

CF_IMPLEMENT_CLASS(CutSceneActor, "CutSceneActor", 1)

void CutSceneActor::Describe(CF::ClassBuilder<CutSceneActor>& c)
{
    c.Property<CF::PRT_String>("CSFilename", &CutSceneActor::GetCSFilename, &CutSceneActor::SetCSFilename,
                               System::TString());
    c.ClassMeta<CF::MetaHelp>(System::TString("<HTML> This is the base of all actors. An empty actor can be "
                                              "used simply to display a mesh. </HTML>"));
}

void CutSceneActor::SetCSFilename(const System::TString& path)
{
    m_CSFilename = path;
    OnCSChanged();
}

void CutSceneActor::OnCSChanged()
{
    if (m_CSFilename.empty())
        return;
    if (!m_CutScene)
        m_CutScene = std::make_unique<CutScene>();
    // A file that does not load leaves an empty cut-scene, which its first update ends.
    m_CutScene->LoadFrom(m_CSFilename);
    // Must follow the load, which resets the offset, and comes before playing so that the first
    // pass starts at the actor's place.
    m_CutScene->SetOffset(GetConcatTransform());
    m_CutScene->Play();
}

void CutSceneActor::OnDestructed()
{
    CF::IPropContainer::OnDestructed();
    // Gives back the cut-scene's meshes and animations now, without waiting for the actor's memory
    // to be freed.
    m_CutScene.reset();
}

void CutSceneActor::CameraUpdate(Camera& camera, unsigned flags)
{
    Actor::CameraUpdate(camera, flags);
    if (m_CutScene)
        m_CutScene->CameraUpdate(camera, flags);
}

void CutSceneActor::Update(float dt)
{
    Actor::Update(dt);
    if (m_CutScene)
        m_CutScene->Update(dt);
}

void CutSceneActor::TransformUpdated()
{
    SceneEntity::TransformUpdated();
    if (m_CutScene)
        m_CutScene->SetOffset(GetConcatTransform());
}

} // namespace Entities
