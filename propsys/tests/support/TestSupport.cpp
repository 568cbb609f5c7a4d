/*
 * Keeps a fake mesh manager entirely in memory, registered as the loader for FakeMesh while it
 * lives. Load turns a name into a resource id, Instanciate turns that into an instance id, and
 * GetResource leads back; 0 means none throughout. Both kinds of id come from one counter.
 */
#include "TestSupport.h"

#include "System/LoadersRepository.h"

namespace PropTest
{

FakeMeshManager::FakeMeshManager()
{
    System::LoadersRepository::Inst().RegisterLoader(FakeMesh::ResourceClassId, this);
}

FakeMeshManager::~FakeMeshManager()
{
    System::LoadersRepository::Inst().UnregisterLoader(FakeMesh::ResourceClassId);
}

bool FakeMeshManager::Load(const System::TString& name, LoadCallback callback, System::ClassId,
                           void* userData, unsigned)
{
    // Recorded before the lookup, so repeated and failed requests count too.
    LoadRequests.push_back(name);
    System::EntityId id = GetResourceIdFromName(name);
    // "missing" fails only while nobody has added it through AddResource.
    if (id == 0 && name != "missing")
        id = AddResource(name);
    // Runs before Load returns, on failure as well, then with id 0.
    callback(this, id, name, userData, id != 0);
    return id != 0;
}

bool FakeMeshManager::GetResourceInfos(System::EntityId resourceId, System::ResourceInfos* infos) const
{
    auto found = m_Resources.find(resourceId);
    if (found == m_Resources.end())
        return false;
    infos->Name = found->second;
    infos->Id = resourceId;
    return true;
}

bool FakeMeshManager::GetResources(System::TVector<System::EntityId>* resourceIds) const
{
    for (const auto& entry : m_Resources)
        resourceIds->push_back(entry.first);
    return true;
}

System::EntityId FakeMeshManager::Instanciate(System::EntityId resourceId)
{
    if (m_Resources.count(resourceId) == 0)
        return 0;
    // After one AddResource (id 1), the first instance is 1002.
    const System::EntityId id = 1000 + m_NextId++;
    m_Instances[id] = resourceId;
    return id;
}

void* FakeMeshManager::Query(System::EntityId instanceId)
{
    // No mesh object exists; the manager's address merely serves as a non-null answer.
    return m_Instances.count(instanceId) ? this : nullptr;
}

System::EntityId FakeMeshManager::GetResource(System::EntityId instanceId) const
{
    auto found = m_Instances.find(instanceId);
    return found == m_Instances.end() ? 0 : found->second;
}

System::EntityId FakeMeshManager::GetResourceIdFromName(const System::TString& name) const
{
    for (const auto& entry : m_Resources)
    {
        if (entry.second == name)
            return entry.first;
    }
    return 0;
}

System::EntityId FakeMeshManager::AddResource(const System::TString& name)
{
    // Names are not checked for duplicates: adding one twice makes two resources.
    const System::EntityId id = m_NextId++;
    m_Resources[id] = name;
    return id;
}

} // namespace PropTest
