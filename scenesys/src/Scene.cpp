/*
 * Turns the objects of a scene file, or objects made by type name, into members of a scene.
 * Entities pass through AddEntity, which only queues their registration, so the calls that add
 * them flush the entities manager before returning. Entities are kept as ids and looked up afresh
 * each time, while camera modes are kept as plain pointers that the scene destroys itself.
 * Clearing undoes this in a fixed order: exclusive mode off, entities released, modes destroyed
 * one by one, then a last flush.
 */
#include "Scenes/Scene.h"

#include "CF/ClassFactory.h"
#include "CF/LoadingSession.h"
#include "CF/TemplateFactory.h"
#include "CF/XMLLoader.h"
#include "Cam/CameraManager.h"
#include "Cam/ICameraMode.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "Scripting/ScriptingManager.h"
#include "Scripting/ToluaLastState.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <memory>

namespace Scenes
{

namespace
{

// Scene files and scripts give positions in hundredths of the world unit.
constexpr float FileUnitsPerWorldUnit = 100.0f;

// Asks the class factory about class ids, so derived classes such as FixedCameraMode count too.
// The static_casts to ICameraMode below rest on this answer.
bool IsCameraMode(const CF::IPropContainer& object)
{
    return CF::ClassFactory::Inst().InheritsFrom(object.GetClassId(), Cam::ICameraMode::StaticClassId);
}

// The same test for entities; it must hold before an object is cast to SceneEntity.
bool IsSceneEntity(const CF::IPropContainer& object)
{
    return CF::ClassFactory::Inst().InheritsFrom(object.GetClassId(), Entities::SceneEntity::StaticClassId);
}

const char* ClassName(const CF::IPropContainer& object)
{
    return CF::ClassFactory::Inst().GetClassNameFromId(object.GetClassId());
}

} // namespace

Scene::Scene(Cam::CameraManager* cameraManager) : m_CameraManager(cameraManager) {}

Scene::~Scene()
{
    Clear();
}

void Scene::LoadFile(const System::TString& path)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    // Without a file accessor the stream stays null and takes the same error path as a file that
    // does not open.
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(path, System::FileAccessor::Read)
                                                      : nullptr);
    if (!stream || !stream->IsOpen())
    {
        Tprintf("ERROR> Can't open Scene file '%s'...\n", path.c_str());
        if (stream)
            stream->Close();
        return;
    }
    System::TVector<CF::IPropContainer*> objects;
    // The loader fills the list with raw pointers, so the loop below must file, join or destroy
    // each object.
    CF::XMLLoader(*stream).Load(&objects, 0, CF::LoadingSessionHolder(), true, nullptr);
    stream->Close();

    for (CF::IPropContainer* object : objects)
    {
        if (IsCameraMode(*object))
        {
            auto* mode = static_cast<Cam::ICameraMode*>(object);
            FileCamera(mode);
            // Only modes from a file are scaled: a Position of 250 becomes 2.5. This comes after
            // filing, so a mode kept aside for its taken name is scaled as well.
            mode->SetPosition(mode->GetPosition() / FileUnitsPerWorldUnit);
            mode->SetLookat(mode->GetLookat() / FileUnitsPerWorldUnit);
        }
        else if (IsSceneEntity(*object))
            AddEntity(static_cast<Entities::SceneEntity*>(object));
        else
        {
            Tprintf("ERROR> Scene file '%s': an object of class '%s' is neither a camera mode nor a scene "
                    "entity: destroyed\n",
                    path.c_str(), ClassName(*object));
            object->Destruct(true);
        }
    }
    // One flush serves the whole file, since AddEntity has only queued the entities.
    Entities::EntitiesManager::Inst().Flush();
}

Entities::SceneEntity* Scene::GetSceneEntity(const System::TString& name) const
{
    const auto found = m_Entities.find(name);
    return found == m_Entities.end() ? nullptr : Entities::EntitiesManager::Inst().QueryEntity(found->second);
}

Cam::ICameraMode* Scene::GetCamera(const System::TString& name) const
{
    const auto found = m_Cameras.find(name);
    return found == m_Cameras.end() ? nullptr : found->second;
}

Entities::Camera* Scene::GetFirstCameraEntity() const
{
    return Entities::EntitiesManager::Inst().GetFirstCamera();
}

Entities::SceneEntity* Scene::CreateEntity(const System::TString& typeName, const System::TString& name)
{
    CF::IPropContainer* object = MakeObject(typeName);
    if (!object)
        return nullptr;
    // A type name can make any class the factories know, so the object is checked before the cast
    // and destroyed here if it does not fit.
    if (!IsSceneEntity(*object))
    {
        Tprintf("ERROR> CreateEntity: '%s' makes an object of class '%s', not a scene entity: destroyed\n",
                typeName.c_str(), ClassName(*object));
        object->Destruct(true);
        return nullptr;
    }
    auto* entity = static_cast<Entities::SceneEntity*>(object);
    // The name must be set before AddEntity, which files the entity under whatever GetName
    // returns.
    entity->SetName(name);
    AddEntity(entity);
    Entities::EntitiesManager::Inst().Flush();
    // The entity is returned even when its name was taken, and this pointer is then the caller's
    // way to reach it.
    return entity;
}

Cam::ICameraMode* Scene::CreateCamera(const System::TString& typeName, const System::TString& name)
{
    CF::IPropContainer* object = MakeObject(typeName);
    if (!object)
        return nullptr;
    if (!IsCameraMode(*object))
    {
        Tprintf("ERROR> CreateCamera: '%s' makes an object of class '%s', not a camera mode: destroyed\n",
                typeName.c_str(), ClassName(*object));
        object->Destruct(true);
        return nullptr;
    }
    auto* mode = static_cast<Cam::ICameraMode*>(object);
    // Naming follows initialisation and precedes filing, so the mode is filed under the name given
    // here. No flush is needed, as modes do not go through the entities manager.
    mode->OnInitialized();
    mode->SetName(name);
    FileCamera(mode);
    return mode;
}

void Scene::SetActiveCamera(const System::TString& name, float blendTime, bool fromCurrentCamera,
                            float easeRatio, const DoneDelegate& onDone)
{
    // This path returns without calling `onDone`.
    if (!m_CameraManager)
    {
        Tprintf("WARNING> Scene '%s' has no camera manager: camera '%s' not set\n", m_Name.c_str(),
                name.c_str());
        return;
    }
    // A mode filed under the empty name is not reached: the empty name asks for no mode.
    Cam::ICameraMode* mode = name.empty() ? nullptr : GetCamera(name);
    // An unknown name also gives null, which is passed on: it asks for no mode instead of keeping
    // the current one.
    m_CameraManager->SetMode(mode, blendTime, fromCurrentCamera, easeRatio, onDone);
}

void Scene::luahelper_SetActiveCamera(const System::TString& name, float blendTime, bool fromCurrentCamera,
                                      float easeRatio, int luaIndex)
{
    DoneDelegate onDone;
    // Null when no binding call has recorded a state; `onDone` then stays empty, as it does for
    // index 0.
    lua_State* caller = tolua_getLastLuaState();
    if (luaIndex != 0 && caller)
    {
        // The function may come from a coroutine; the delegate calls it on the host's main state.
        const Scripting::ScriptingManager* scripting = Scripting::ScriptingManager::Inst();
        onDone.bindLua_(caller, luaIndex, scripting ? scripting->GetLuaState() : nullptr);
    }
    SetActiveCamera(name, blendTime, fromCurrentCamera, easeRatio, onDone);
}

void Scene::SetExclusive(bool exclusive)
{
    // Keeps the manager's count balanced: a second SetExclusive(true) adds no request, so the
    // single false in Clear takes back exactly what this scene added.
    if (exclusive == m_Exclusive)
        return;
    m_Exclusive = exclusive;
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (const auto& [name, id] : m_Entities)
    {
        if (Entities::SceneEntity* entity = entities.QueryEntity(id))
            entity->SetExclusive(exclusive);
    }
    entities.SetExclusiveMode(exclusive);
}

void Scene::Dump() const
{
    for (const auto& [name, id] : m_Entities)
        Tprintf("%s %u\n", name.c_str(), static_cast<unsigned>(id));
}

// The id comes before Register and the filing, because both the name map and the list of those
// aside store it.
void Scene::AddEntity(Entities::SceneEntity* entity)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entity->SetId(entities.GenerateUniqueEntityId(1));
    // A position of (500, 0, 250) joins as (5, 0, 2.5). This holds for entities from CreateEntity
    // too, including a position set by their template.
    entity->SetPosition(entity->GetPosition() / FileUnitsPerWorldUnit);
    entities.Register(entity, true, CF::LoadingSessionHolder(), true, 0);
    // emplace leaves the existing entry untouched when the name is taken, so the first entity
    // keeps it.
    if (!m_Entities.emplace(entity->GetName(), entity->GetId()).second)
    {
        Tprintf("WARNING> Scene '%s': an entity named '%s' exists: the new one is not reachable by name\n",
                m_Name.c_str(), entity->GetName().c_str());
        m_EntitiesAside.push_back(entity->GetId());
    }
    // An entity that joins while the scene is exclusive takes the flag here, since SetExclusive
    // has already run.
    entity->SetExclusive(m_Exclusive);
}

void Scene::FileCamera(Cam::ICameraMode* mode)
{
    if (m_Cameras.emplace(mode->GetName(), mode).second)
        return;
    Tprintf("WARNING> Scene '%s': a camera named '%s' exists: the new one is not reachable by name\n",
            m_Name.c_str(), mode->GetName().c_str());
    m_CamerasAside.push_back(mode);
}

CF::IPropContainer* Scene::MakeObject(const System::TString& typeName)
{
    // A template wins over a class of the same name.
    if (CF::IPropContainer* object = CF::TemplateFactory::Inst().Create(typeName))
        return object;
    CF::ClassFactory& classes = CF::ClassFactory::Inst();
    return classes.Create(classes.GetClassId(typeName));
}

void Scene::Clear()
{
    // Must come while the ids are still filed, as SetExclusive walks them to reset the entities'
    // flags.
    SetExclusive(false);
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (const auto& [name, id] : m_Entities)
        entities.Release(id, true);
    for (System::EntityId id : m_EntitiesAside)
        entities.Release(id, true);
    m_Entities.clear();
    m_EntitiesAside.clear();
    // One at a time, out of the lists first: taking the manager off a mode runs its blend's delegate,
    // whose script may reach this scene.
    while (!m_Cameras.empty())
    {
        Cam::ICameraMode* mode = m_Cameras.begin()->second;
        m_Cameras.erase(m_Cameras.begin());
        DestroyCamera(mode);
    }
    while (!m_CamerasAside.empty())
    {
        Cam::ICameraMode* mode = m_CamerasAside.back();
        m_CamerasAside.pop_back();
        DestroyCamera(mode);
    }
    // Last, so that the releases queued above are carried out before the scene is gone.
    entities.Flush();
}

void Scene::DestroyCamera(Cam::ICameraMode* mode)
{
    // A pending mode counts as well as the current one: the manager holds a pointer to either,
    // which would dangle after the Destruct below.
    if (m_CameraManager &&
        (m_CameraManager->GetCurrentMode() == mode || m_CameraManager->GetPendingMode() == mode))
        m_CameraManager->SetMode(nullptr, 0.0f, false, 1.0f, DoneDelegate());
    mode->Destruct(true);
}

} // namespace Scenes
