#include "Scenes/ScenesManager.h"

#include "Scenes/Scene.h"
#include "System/Log.h"

namespace Scenes
{

ScenesManager::ScenesManager() = default;

ScenesManager::~ScenesManager()
{
    Clear();
    m_Unfiled.clear();
}

Scene* ScenesManager::CreateEmptyScene(const System::TString& name)
{
    auto scene = std::make_unique<Scene>(m_CameraManager);
    scene->m_Name = name;
    Scene* made = scene.get();
    // try_emplace leaves the scene alone when the name is taken.
    if (!m_Scenes.try_emplace(name, std::move(scene)).second)
    {
        Tprintf("WARNING> A scene named '%s' exists: the new one is not filed and stays until the scenes "
                "manager goes\n",
                name.c_str());
        m_Unfiled.push_back(std::move(scene));
    }
    return made;
}

Scene* ScenesManager::Load(const System::TString& file, const System::TString& name)
{
    Scene* scene = CreateEmptyScene(name);
    scene->LoadFile(file);
    return scene;
}

Scene* ScenesManager::GetScene(const System::TString& name) const
{
    const auto found = m_Scenes.find(name);
    return found == m_Scenes.end() ? nullptr : found->second.get();
}

void ScenesManager::Unload(const System::TString& name)
{
    const auto found = m_Scenes.find(name);
    if (found == m_Scenes.end())
        return;
    // Out of the map before its clearing runs, so that nothing reached from the clearing (a camera
    // delegate's script) finds a half-cleared scene.
    std::unique_ptr<Scene> scene = std::move(found->second);
    m_Scenes.erase(found);
    scene.reset();
}

void ScenesManager::Clear()
{
    while (!m_Scenes.empty())
    {
        const System::TString first = m_Scenes.begin()->first;
        Unload(first);
    }
}

} // namespace Scenes
