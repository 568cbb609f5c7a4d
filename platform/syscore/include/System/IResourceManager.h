// The interface of every resource manager (meshes, materials, textures, sounds, effects). A manager keeps
// resources (a loaded file, under a resource id and a name) and hands out instances of them (under
// instance ids); callers hold instances through ManagedPointer handles. Ids are 0 for none, and an id
// the manager no longer knows resolves to nothing.
#pragma once

#include "System/ClassId.h"
#include "System/EntityId.h"
#include "System/IManager.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace System
{

// What GetResourceInfos tells about a resource.
struct ResourceInfos
{
    TString Name;
    EntityId Id = 0;
    unsigned RefCount = 0;
    unsigned ReloadCount = 0;
};

class IResourceManager : public IManager
{
public:
    // Called by Load, before it returns, with the resource id (0 and false when the resource could not be
    // had) and the caller's user data.
    using LoadCallback = void (*)(IResourceManager* manager, EntityId resourceId, const TString& name,
                                  void* userData, bool success);

    // Makes the named resource available (loading it when it is new) and reports it through the callback.
    virtual bool Load(const TString& name, LoadCallback callback, ClassId classId, void* userData,
                      unsigned flags) = 0;
    // False for an unknown resource id.
    virtual bool GetResourceInfos(EntityId resourceId, ResourceInfos* infos) const = 0;
    // Appends every resource id, in increasing order.
    virtual bool GetResources(TVector<EntityId>* resourceIds) const = 0;
    // A new instance of the resource (0 for none), owned by the manager until RemoveInstance.
    virtual EntityId Instanciate(EntityId resourceId) = 0;
    virtual void RemoveInstance(EntityId instanceId) = 0;
    // The instance's object, or null for 0 and for an id the manager does not know.
    virtual void* Query(EntityId instanceId) = 0;
    virtual bool Exists(EntityId instanceId) const = 0;
    // The resource an instance was made from; 0 for 0.
    virtual EntityId GetResource(EntityId instanceId) const = 0;
    // The resource filed under exactly that name, or 0.
    virtual EntityId GetResourceIdFromName(const TString& name) const = 0;
    // Appends the file extensions the manager loads.
    virtual void GetFileExts(TVector<TString>* extensions) const = 0;
    // True when callers give names without an extension.
    virtual bool StripOffExtension() const = 0;
    virtual void ReloadAllResources() = 0;
    virtual void ReloadResource(EntityId resourceId) = 0;
    // Finishes the loads asked for so far; nothing for a manager that loads at once.
    virtual void ProcessPendingLoads() = 0;
    // A new instance of the resource of `instanceId`.
    virtual EntityId CloneInstance(EntityId instanceId) = 0;
    // Load and Instanciate in one: an instance id, or 0 when the resource could not be had.
    virtual EntityId LoadAndInstanciateBlocking(const TString& name, unsigned flags, ClassId classId);
    // Told, with its id, just before a resource is destroyed.
    virtual void OnResourceDestroyed(EntityId resourceId) = 0;
};

} // namespace System
