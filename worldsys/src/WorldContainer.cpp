/*
 * Tears down a loaded world, counts frames, and passes links and callbacks on to the octree. Clear
 * serves both the destructor and a new load, so it leaves the container ready for reuse. The frame
 * counter is static, so all containers share one clock for their fades.
 */
#include "Engine/WorldContainer.h"

#include "New3D/MeshManager.h"
#include "System/RefCountedMemoryStream.h"

namespace Engine
{

std::uint32_t WorldContainer::m_CurrentFrame = 0;

WorldContainer::~WorldContainer()
{
    Clear();
}

void WorldContainer::Update(float)
{
    ++m_CurrentFrame;
}

void WorldContainer::Clear()
{
    // The mesh manager owns the models' containers from their registration on.
    if (New3D::MeshManager* meshes = New3D::MeshManager::Inst())
    {
        for (const Model& model : m_Models)
            meshes->DeleteResource(model.MeshResourceId);
    }
    m_Models.clear();
    m_Visibility.clear();
    m_PreviousVisibility.clear();
    delete m_World;
    m_World = nullptr;
    // The meshes use this stream's block in place, so it is released after they are deleted.
    if (m_Stream)
    {
        m_Stream->Release();
        m_Stream = nullptr;
    }
}

bool WorldContainer::Link(World::IPartitionedObject* object)
{
    return m_World && m_World->Link(object);
}

void WorldContainer::UnLink(World::IPartitionedObject* object)
{
    if (m_World)
        m_World->UnLink(object);
}

void WorldContainer::SetEntitiesCallback(World::EntitiesCallback callback, void* userData)
{
    m_EntitiesCallback = callback;
    m_EntitiesCallbackData = userData;
}

} // namespace Engine
