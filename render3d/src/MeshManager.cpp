/*
 * Keeps the loaded level-of-detail containers as counted resources and hands out mesh instances
 * that refer to them. Load finds or registers a container by name, Instanciate adds an instance
 * that holds a reference to it, and RemoveInstance gives that reference back. A name whose files
 * fail to load gets a record that borrows the default mesh's container, marked KeepObject and
 * UsesDefaultMesh. Reloading therefore has a fixed order: replace the containers, repoint the
 * borrowers, reattach the instances, and only then delete the old containers.
 */
#include "New3D/MeshManager.h"

#include "New3D/Loading.h"
#include "New3D/MeshFormat.h"
#include "New3D/MeshInstance.h"
#include "System/FileAccessor.h"
#include "System/LoadersRepository.h"
#include "System/Log.h"

#include <algorithm>

namespace New3D
{

using System::EntityId;

namespace
{

void StoreDefaultMesh(System::IResourceManager*, EntityId id, const System::TString&, void* userData,
                      bool success)
{
    *static_cast<EntityId*>(userData) = success ? id : 0;
}

} // namespace

// The reserve is a starting capacity, not a limit; AddInstance fails only when the slot table
// returns 0.
MeshManager::MeshManager()
{
    m_Instances.reserve(1024);
    System::LoadersRepository::Inst().RegisterLoader(MeshInstanceClassId, this);
}

// The loop ends because each id in m_Instances has a live slot, so every RemoveInstance call
// shortens the list.
MeshManager::~MeshManager()
{
    System::LoadersRepository::Inst().UnregisterLoader(MeshInstanceClassId);
    // Instances first: they give their skins back to containers that must still be there.
    while (!m_Instances.empty())
        RemoveInstance(m_Instances.front());
    if (m_DefaultMesh != 0)
        ReleaseReference(m_DefaultMesh);
}

// Returns true even when the files fail: the record then shows the default mesh under the
// requested name. Later loads of that name find the record and do not try the files again; only a
// reload does.
bool MeshManager::Load(const System::TString& name, LoadCallback callback, System::ClassId, void* userData,
                       unsigned)
{
    System::TString key = name;
    const System::FileAccessor* files = System::FileAccessor::Inst();
    if (m_UpdateMeshName)
    {
        const System::TString mapped = m_UpdateMeshName(name);
        // The mapped name is taken only if its level 0 file exists; otherwise the original name
        // stays the key.
        if (files && files->Exists(MeshFileName(mapped, 0)))
            key = mapped;
    }
    EntityId id = GetResourceIdFromName(key);
    if (id == 0)
    {
        LodContainer* container = Loading::LoadLods(key);
        unsigned flags = 0;
        if (!container)
        {
            // The container belongs to the default mesh's record, so KeepObject marks it as not
            // owned here. It is null while no default mesh is loaded.
            container = QueryResource(m_DefaultMesh);
            flags = KeepObject | UsesDefaultMesh;
            if (!container)
                Tprintf("ERROR> No default mesh to show for '%s'\n", key.c_str());
        }
        id = RegisterResource(container, key, 0, flags);
    }
    if (callback)
        callback(this, id, key, userData, true);
    return true;
}

EntityId MeshManager::RegisterResource(LodContainer* container, const System::TString& name, EntityId id,
                                       unsigned flags)
{
    id = AddResource(container, name, id, flags);
    AddReference(id);
    return id;
}

LodContainer* MeshManager::QueryResource(EntityId resourceId) const
{
    auto found = m_Resources.find(resourceId);
    return found == m_Resources.end() ? nullptr : found->second.Object;
}

// An id without a record still gets an instance, with a null container; only id 0 is turned down.
EntityId MeshManager::Instanciate(EntityId resourceId)
{
    if (resourceId == 0)
        return 0;
    LodContainer* container = QueryResource(resourceId);
    if (container)
        container->SetResourceId(resourceId);
    return AddInstance(resourceId, container, 0, NoMaterialName);
}

// SingleTransform makes the instance ignore its skeleton, so it is placed as one rigid piece.
EntityId MeshManager::InstanciateWithOneTransform(EntityId resourceId, System::FourCC filter)
{
    return AddInstance(resourceId, QueryResource(resourceId), MeshInstance::SingleTransform, filter);
}

EntityId MeshManager::AddInstance(EntityId resourceId, LodContainer* container, std::uint32_t flags,
                                  System::FourCC filter)
{
    auto* instance = new MeshInstance(resourceId);
    const EntityId id = m_Slots.Add(instance);
    // No reference has been taken yet, so deleting the instance is all the cleanup needed.
    if (id == 0)
    {
        Tprintf("ERROR> No room for another mesh instance\n");
        delete instance;
        return 0;
    }
    AddReference(resourceId);
    instance->SetFlags(flags);
    instance->SetFourCCFilter(filter);
    instance->SetLodContainer(container);
    m_Instances.push_back(id);
    return id;
}

void MeshManager::RemoveInstance(EntityId instanceId)
{
    MeshInstance* instance = m_Slots.Remove(instanceId);
    if (!instance)
        return;
    // The erase relies on AddInstance having listed every id that has a slot.
    m_Instances.erase(std::find(m_Instances.begin(), m_Instances.end(), instanceId));
    // Read before the delete, because the reference can only be released once the instance is
    // gone.
    const EntityId resourceId = instance->GetResource();
    // The instance goes first: it gives its skin back to the container.
    delete instance;
    ReleaseReference(resourceId);
}

EntityId MeshManager::GetResource(EntityId instanceId) const
{
    const MeshInstance* instance = m_Slots.Get(instanceId);
    return instance ? instance->GetResource() : 0;
}

void MeshManager::GetFileExts(System::TVector<System::TString>* extensions) const
{
    extensions->push_back(MeshFileExtension);
}

void MeshManager::LoadDefaultMesh(const System::TString& name)
{
    // Load runs the callback before it returns, so m_DefaultMesh is already set when the extra
    // reference is taken.
    Load(name, &StoreDefaultMesh, 0, &m_DefaultMesh, 0);
    AddReference(m_DefaultMesh);
}

void MeshManager::DeleteResource(EntityId resourceId)
{
    const ResourceRecord* record = FindRecord(resourceId);
    if (!record)
        return;
    // The default mesh lives as long as the manager, which holds its load's references: the records
    // whose files failed show its container.
    if (resourceId == m_DefaultMesh)
        return;
    RemoveReference(resourceId);
    // A record that borrows its container loses a reference but stays registered.
    if (!(record->Flags & KeepObject))
        DestroyResource(resourceId);
}

// A count of 1 means no instance holds the resource. The default mesh stays above that through the
// extra reference from LoadDefaultMesh.
void MeshManager::DeleteUnusedResources()
{
    // Ids are collected first because destroying a record inside the loop would change the map
    // being walked.
    System::TVector<EntityId> unused;
    for (const auto& entry : m_Resources)
    {
        if (entry.second.RefCount == 1 && !(entry.second.Flags & KeepObject))
            unused.push_back(entry.first);
    }
    for (EntityId resourceId : unused)
        DestroyResource(resourceId);
    DestroyPendingResources();
}

// Loads the record's files again and returns the container the caller must delete, or null if
// there is none. The id must have a record. Deletion is left to the caller because instances may
// still point at the old container.
LodContainer* MeshManager::Reload(EntityId resourceId)
{
    ResourceRecord& record = *FindRecord(resourceId);
    LodContainer* old = record.Object;
    // Taken before the flags change below: it tells whether the old container was this record's
    // own or borrowed.
    const bool owned = !(record.Flags & KeepObject);
    ++record.ReloadCount;
    if (LodContainer* fresh = Loading::LoadLods(record.Name))
    {
        record.Object = fresh;
        record.Flags &= ~(KeepObject | UsesDefaultMesh);
    }
    else if (resourceId != m_DefaultMesh)
    {
        record.Object = QueryResource(m_DefaultMesh);
        record.Flags |= KeepObject | UsesDefaultMesh;
    }
    // A default mesh whose files are gone keeps the container it had.
    return owned && old != record.Object ? old : nullptr;
}

// Must follow every reload of the default mesh, or the borrowing records would keep a pointer to a
// container about to be deleted.
void MeshManager::RepointFallbacks()
{
    LodContainer* fallback = QueryResource(m_DefaultMesh);
    for (auto& entry : m_Resources)
    {
        if (entry.first != m_DefaultMesh && (entry.second.Flags & UsesDefaultMesh))
            entry.second.Object = fallback;
    }
}

void MeshManager::ReattachInstances()
{
    for (EntityId id : m_Instances)
    {
        MeshInstance* instance = m_Slots.Get(id);
        LodContainer* container = QueryResource(instance->GetResource());
        // The old containers are still alive here, so a new one cannot have the same address and
        // the comparison catches every replacement.
        if (instance->GetLodContainer() != container)
            instance->SetLodContainer(container);
    }
}

void MeshManager::ReloadAllResources()
{
    // Old containers go only once no instance or record points at them.
    System::TVector<LodContainer*> unused;
    // The default mesh goes first, so that records failing later in this pass borrow its new
    // container.
    if (FindRecord(m_DefaultMesh))
    {
        unused.push_back(Reload(m_DefaultMesh));
        RepointFallbacks();
    }
    System::TVector<EntityId> ids;
    GetResources(&ids);
    for (EntityId resourceId : ids)
    {
        if (resourceId != m_DefaultMesh)
            unused.push_back(Reload(resourceId));
    }
    ReattachInstances();
    // The list may hold nulls from Reload, which delete ignores.
    for (LodContainer* container : unused)
        delete container;
}

void MeshManager::ReloadResource(EntityId resourceId)
{
    if (!FindRecord(resourceId))
        return;
    LodContainer* unused = Reload(resourceId);
    if (resourceId == m_DefaultMesh)
        RepointFallbacks();
    ReattachInstances();
    delete unused;
}

} // namespace New3D
