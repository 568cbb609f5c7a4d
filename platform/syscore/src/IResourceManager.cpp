/*
 * Makes a blocking call out of the callback-based Load: it queues the request, processes pending
 * loads and instanciates the result.
 */
#include "System/IResourceManager.h"

namespace System
{

namespace
{

void RememberLoadedId(IResourceManager*, EntityId resourceId, const TString&, void* userData, bool success)
{
    *static_cast<EntityId*>(userData) = success ? resourceId : 0;
}

} // namespace

EntityId IResourceManager::LoadAndInstanciateBlocking(const TString& name, unsigned flags, ClassId classId)
{
    EntityId resourceId = 0;
    // The callback writes into the local above, so it has to run before this function returns. On
    // failure the id is 0, and so is the result.
    Load(name, RememberLoadedId, classId, &resourceId, flags);
    ProcessPendingLoads();
    return resourceId ? Instanciate(resourceId) : 0;
}

} // namespace System
