// The owner of the LOD sets and their mesh instances. A mesh is loaded once by name, filed as a
// resource (a LodContainer) under an id, counted, instanced, reloaded and destroyed here. A name whose
// files cannot be loaded still becomes a resource: it shows the default mesh's container, which it
// keeps without owning, and every reload retries its files.
//
// Instance ids are slots of the manager's table: Query turns one into its MeshInstance without a
// search, and a stale id gives null. Resource ids and instance ids are different sets.
//
// Reference counts: 1 for the registering load, one per instance and one for the default mesh. The
// world container registers its own sets (RegisterResource) and deletes them (DeleteResource) when
// no instance uses them.
#pragma once

#include "New3D/LodContainer.h"
#include "New3D/MeshInstance.h"
#include "System/FourCC.h"
#include "System/Singleton.h"
#include "System/SlotTable.h"
#include "System/TResourceManager.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace New3D
{

class MeshManager : public System::TResourceManager<LodContainer>, public System::Singleton<MeshManager>
{
public:
    static constexpr System::EntityId ManagerId = 0xD0E7C28E;
    // The resource class id of mesh instances, under which the manager registers as their loader.
    static constexpr System::ClassId MeshInstanceClassId = MeshInstance::ResourceClassId;

    // Maps a mesh name to the one to load instead, when a file of that name exists.
    using UpdateMeshNameCallBack = System::TString (*)(const System::TString& name);

    // The manager, made and registered with the managers registry on the first call.
    static MeshManager* CreateInst() { return &CreateInstance(); }
    // Null before CreateInst and after the registry destroyed the manager.
    static MeshManager* Inst() { return Instance(); }
    // Ends the manager ahead of the managers registry, which otherwise ends it; nothing when there is none.
    static void DestroyInst() { DestroyInstance(); }

    // Removes the instances, then the resources (the default mesh's extra reference first).
    ~MeshManager() override;
    const char* GetName() const override { return "MeshManager"; }
    System::EntityId GetId() const override { return ManagerId; }

    // Makes the named mesh a resource: the one filed under the name, else the files loaded now, else
    // the default mesh's container (kept, not owned). Never fails: the callback is told success.
    bool Load(const System::TString& name, LoadCallback callback, System::ClassId classId, void* userData,
              unsigned flags) override;
    // A new instance of the resource; 0 for 0 or when the instance table is full.
    System::EntityId Instanciate(System::EntityId resourceId) override;
    // Deletes the instance and drops its reference; the resource goes with its last one unless kept.
    // An unknown id does nothing.
    void RemoveInstance(System::EntityId instanceId) override;
    // The MeshInstance of the id, or null.
    void* Query(System::EntityId instanceId) override { return QueryInlined(instanceId); }
    MeshInstance* QueryInlined(System::EntityId instanceId) const { return m_Slots.Get(instanceId); }
    bool Exists(System::EntityId instanceId) const override { return m_Slots.Get(instanceId) != nullptr; }
    // The instance's resource id; 0 for 0 and unknown ids.
    System::EntityId GetResource(System::EntityId instanceId) const override;
    // "meshdx".
    void GetFileExts(System::TVector<System::TString>* extensions) const override;
    bool StripOffExtension() const override { return true; }
    // Reloads every resource from its files: the default mesh first, then the others, each falling
    // back on the default mesh when its files fail. Instances are re-attached by resource id and keep
    // their skins.
    void ReloadAllResources() override;
    // Reloads one resource as ReloadAllResources does; unknown ids do nothing.
    void ReloadResource(System::EntityId resourceId) override;

    // An instance with one transform that draws only the sub-meshes named `filter`.
    System::EntityId InstanciateWithOneTransform(System::EntityId resourceId, System::FourCC filter);
    // Loads the mesh that names resources whose files are missing; it keeps one more reference.
    void LoadDefaultMesh(const System::TString& name);
    System::EntityId GetDefaultMesh() const { return m_DefaultMesh; }

    // Files a container (owned unless flags has KeepObject) under the name with one reference; an id
    // of 0 takes a fresh one. Returns the id.
    System::EntityId RegisterResource(LodContainer* container, const System::TString& name,
                                      System::EntityId id, unsigned flags);
    // The resource's container, or null; the count does not change.
    LodContainer* QueryResource(System::EntityId resourceId) const;
    // Drops one reference and destroys the resource (unless kept) whatever is left; unknown ids do
    // nothing. For resources that no instance uses. The default mesh is left as it is: it lives as long
    // as the manager.
    void DeleteResource(System::EntityId resourceId);
    // Destroys every resource that only its registering reference holds, then the pending ones.
    void DeleteUnusedResources();
    void RegisterUpdateMeshNameCallBack(UpdateMeshNameCallBack callback) { m_UpdateMeshName = callback; }

private:
    // Marks a record that shows the default mesh because its own files failed.
    static constexpr unsigned UsesDefaultMesh = 2;

    friend class System::Singleton<MeshManager>;
    MeshManager();

    System::EntityId AddInstance(System::EntityId resourceId, LodContainer* container, std::uint32_t flags,
                                 System::FourCC filter);
    // Loads the record's files again, or falls back on the default mesh; returns the old container
    // when it is now unused, for the caller to delete once the instances have moved.
    LodContainer* Reload(System::EntityId resourceId);
    // Attaches each instance to its resource's current container.
    void ReattachInstances();
    // Points every record that falls back on the default mesh at its current container.
    void RepointFallbacks();

    System::EntityId m_DefaultMesh = 0;
    System::TVector<System::EntityId> m_Instances; // in creation order
    System::SlotTable<MeshInstance> m_Slots;
    UpdateMeshNameCallBack m_UpdateMeshName = nullptr;
};

} // namespace New3D
