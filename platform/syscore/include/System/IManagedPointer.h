// A handle on a resource instance, seen without its resource type (the reflection's managed-pointer
// properties reach handles through it).
#pragma once

#include "System/ClassId.h"
#include "System/EntityId.h"

namespace System
{

class IResourceManager;

class IManagedPointer
{
public:
    virtual ~IManagedPointer() = default;
    // The resource kind, under which its manager is registered with the LoadersRepository.
    virtual ClassId GetClassId() const = 0;
    virtual IResourceManager* GetManager() const = 0;
    // Changing the manager first gives the instance held back to the old one.
    virtual void SetManager(IResourceManager* manager) = 0;
    virtual EntityId GetId() const = 0;
    // Gives the instance held back to the manager, then holds `id` (0 holds nothing).
    virtual void SetId(EntityId id) = 0;
};

} // namespace System
