/*
 * Maps resource class ids to the managers that load them, as plain pointers that are not deleted
 * here.
 */
#include "System/LoadersRepository.h"

namespace System
{

void LoadersRepository::RegisterLoader(ClassId resourceClassId, IResourceManager* manager)
{
    // A later registration for the same id replaces the earlier one.
    m_Loaders[resourceClassId] = manager;
}

void LoadersRepository::UnregisterLoader(ClassId resourceClassId)
{
    m_Loaders.erase(resourceClassId);
}

IResourceManager* LoadersRepository::GetManager(ClassId resourceClassId) const
{
    auto found = m_Loaders.find(resourceClassId);
    // Null tells the caller that no manager is registered for this id.
    return found == m_Loaders.end() ? nullptr : found->second;
}

} // namespace System
