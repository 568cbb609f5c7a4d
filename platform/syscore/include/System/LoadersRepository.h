// Finds the resource manager of a resource kind: managers register under the class id of the resources
// they load, and managed-pointer properties look their manager up by that id.
#pragma once

#include "System/ClassId.h"
#include "System/Singleton.h"
#include "System/TMap.h"

namespace System
{

class IResourceManager;

class LoadersRepository : public Singleton<LoadersRepository>
{
public:
    // Both make the repository on the first call.
    static LoadersRepository& CreateInst() { return CreateInstance(); }
    static LoadersRepository& Inst() { return CreateInstance(); }

    // The manager (not owned) answers for the kind from now on, replacing any other.
    void RegisterLoader(ClassId resourceClassId, IResourceManager* manager);
    void UnregisterLoader(ClassId resourceClassId);
    // The manager of the kind, or null.
    IResourceManager* GetManager(ClassId resourceClassId) const;

private:
    friend class Singleton<LoadersRepository>;
    LoadersRepository() = default;

    TMap<ClassId, IResourceManager*> m_Loaders;
};

} // namespace System
