/*
 * Loads effect files as shared, reference-counted resources and hands out playing instances of
 * them by id. Load registers one description per name, and Instanciate builds an effect from it
 * and takes a reference. RemoveInstance gives that reference back, so a resource lasts at least as
 * long as its instances.
 */
#include "Effects/EffectManager.h"

#include "Effects/EffectFiles.h"
#include "System/LoadersRepository.h"

namespace Effects
{

EffectManager::EffectManager()
{
    System::LoadersRepository::Inst().RegisterLoader(EffectInstance::ResourceClassId, this);
}

EffectManager::~EffectManager()
{
    // Another manager may have registered for this class since, and its entry must stay.
    if (System::LoadersRepository::Inst().GetManager(EffectInstance::ResourceClassId) == this)
        System::LoadersRepository::Inst().UnregisterLoader(EffectInstance::ResourceClassId);
    Clear();
}

void EffectManager::Clear()
{
    // RemoveInstance erases from the map, so the loop takes the first entry afresh instead of
    // keeping an iterator.
    while (!m_Instances.empty())
        RemoveInstance(m_Instances.begin()->first);
}

bool EffectManager::Load(const System::TString& name, LoadCallback callback, System::ClassId, void* userData,
                         unsigned)
{
    System::EntityId resourceId = GetResourceIdFromName(name);
    if (resourceId == 0)
    {
        auto description = std::make_unique<EffectDescription>();
        // The result isn't passed on: a failed read leaves no emitters, yet the description is
        // registered and instances of it can be made.
        ReadEffectFile(name, *description);
        resourceId = AddResource(description.release(), name, 0, 0);
    }
    if (callback)
        callback(this, resourceId, name, userData, true);
    return true;
}

System::EntityId EffectManager::Instanciate(System::EntityId resourceId)
{
    ResourceRecord* record = FindRecord(resourceId);
    if (!record)
        return 0;
    AddReference(resourceId);
    const System::EntityId instanceId = System::IDDispenser::Inst().GetDynamicId(0);
    m_Instances[instanceId] = PlayingInstance{resourceId, std::make_unique<EffectInstance>(*record->Object)};
    return instanceId;
}

void EffectManager::RemoveInstance(System::EntityId instanceId)
{
    auto found = m_Instances.find(instanceId);
    if (found == m_Instances.end())
        return;
    // Copied first, since erasing invalidates the iterator. The instance is destroyed before its
    // reference is released.
    const System::EntityId resourceId = found->second.resource;
    m_Instances.erase(found);
    ReleaseReference(resourceId);
}

EffectInstance* EffectManager::QueryInstance(System::EntityId instanceId) const
{
    auto found = m_Instances.find(instanceId);
    return found == m_Instances.end() ? nullptr : found->second.effect.get();
}

System::EntityId EffectManager::GetResource(System::EntityId instanceId) const
{
    auto found = m_Instances.find(instanceId);
    return found == m_Instances.end() ? 0 : found->second.resource;
}

void EffectManager::GetFileExts(System::TVector<System::TString>* extensions) const
{
    extensions->push_back("emt");
    extensions->push_back("seq");
}

} // namespace Effects
