// The common part of the resource managers: a record per resource id (name, object, reference count,
// reload count, flags), an index from name to id and a list of resources waiting for destruction. Each
// manager decides what an instance is and when a resource goes (Instanciate, RemoveInstance, Query...);
// this template keeps the records and answers the questions that only need them.
#pragma once

#include "System/IDDispenser.h"
#include "System/IResourceManager.h"
#include "System/Log.h"
#include "System/TMap.h"

#include <algorithm>

namespace System
{

template <typename T> class TResourceManager : public IResourceManager
{
public:
    enum RecordFlags
    {
        // The object belongs to someone else (another record, or whoever registered it): never deleted here.
        KeepObject = 1,
    };

    struct ResourceRecord
    {
        TString Name;
        T* Object = nullptr;
        unsigned RefCount = 0;
        unsigned ReloadCount = 0;
        unsigned Flags = 0;
    };

    // Destroys what is pending (logging that it was left), then every record.
    ~TResourceManager() override
    {
        if (!m_Pending.empty())
        {
            Tprintf("ERROR> Manager has pending resources to destruct\n");
            DestroyPendingResources();
        }
        while (!m_Resources.empty())
            DestroyResource(m_Resources.begin()->first);
    }

    bool NeedsUpdate() const override { return true; }

    bool GetResourceInfos(EntityId resourceId, ResourceInfos* infos) const override
    {
        auto found = m_Resources.find(resourceId);
        if (found == m_Resources.end())
            return false;
        infos->Name = found->second.Name;
        infos->Id = resourceId;
        infos->RefCount = found->second.RefCount;
        infos->ReloadCount = found->second.ReloadCount;
        return true;
    }

    bool GetResources(TVector<EntityId>* resourceIds) const override
    {
        for (const auto& entry : m_Resources)
            resourceIds->push_back(entry.first);
        return true;
    }

    EntityId GetResourceIdFromName(const TString& name) const override
    {
        auto found = m_Names.find(name);
        return found == m_Names.end() ? 0 : found->second;
    }

    // The id of the first record (in id order) that holds the object, or 0.
    virtual EntityId FindResourceId(const T* object) const
    {
        for (const auto& entry : m_Resources)
        {
            if (entry.second.Object == object)
                return entry.first;
        }
        return 0;
    }

    EntityId CloneInstance(EntityId instanceId) override { return Instanciate(GetResource(instanceId)); }

    // Destroys the resources waiting for destruction and empties the list; the frame's drawing calls it
    // at a point where nothing draws with them.
    void DestroyPendingResources()
    {
        TVector<EntityId> pending;
        pending.swap(m_Pending);
        for (EntityId resourceId : pending)
            DestroyResource(resourceId);
    }
    void ProcessPendingLoads() override {}
    void OnResourceDestroyed(EntityId) override {}

protected:
    // Files the object under the name with no reference yet; an id of 0 takes a fresh id from range 0 of
    // the IDDispenser. A record of that id is replaced. Returns the id.
    EntityId AddResource(T* object, const TString& name, EntityId resourceId, unsigned flags)
    {
        if (resourceId == 0)
            resourceId = IDDispenser::Inst().GetDynamicId(0);
        ResourceRecord& record = m_Resources[resourceId];
        ForgetName(record.Name, resourceId);
        record = ResourceRecord{name, object, 0, 0, flags};
        m_Names[name] = resourceId;
        return resourceId;
    }

    ResourceRecord* FindRecord(EntityId resourceId)
    {
        auto found = m_Resources.find(resourceId);
        return found == m_Resources.end() ? nullptr : &found->second;
    }

    // One more reference; a resource that gets its first one is no longer pending.
    void AddReference(EntityId resourceId)
    {
        ResourceRecord* record = FindRecord(resourceId);
        if (record && ++record->RefCount == 1)
            m_Pending.erase(std::remove(m_Pending.begin(), m_Pending.end(), resourceId), m_Pending.end());
    }

    // One reference less; returns the count left (0 for an unknown id). What happens at 0 is the manager's.
    unsigned RemoveReference(EntityId resourceId)
    {
        ResourceRecord* record = FindRecord(resourceId);
        if (!record)
            return 0;
        if (record->RefCount > 0)
            --record->RefCount;
        return record->RefCount;
    }

    // One reference less; at 0 the resource is destroyed, unless it is flagged KeepObject: a kept
    // resource stays registered by name and id with a count of 0. An unknown id changes nothing.
    void ReleaseReference(EntityId resourceId)
    {
        ResourceRecord* record = FindRecord(resourceId);
        if (record && RemoveReference(resourceId) == 0 && !(record->Flags & KeepObject))
            DestroyResource(resourceId);
    }

    // Drops the name, tells OnResourceDestroyed, deletes the object unless it is kept, drops the record.
    void DestroyResource(EntityId resourceId)
    {
        auto found = m_Resources.find(resourceId);
        if (found == m_Resources.end())
            return;
        ForgetName(found->second.Name, resourceId);
        OnResourceDestroyed(resourceId);
        if (!(found->second.Flags & KeepObject))
            delete found->second.Object;
        m_Resources.erase(found);
        m_Pending.erase(std::remove(m_Pending.begin(), m_Pending.end(), resourceId), m_Pending.end());
    }

    void ForgetName(const TString& name, EntityId resourceId)
    {
        auto found = m_Names.find(name);
        if (found != m_Names.end() && found->second == resourceId)
            m_Names.erase(found);
    }

    TMap<EntityId, ResourceRecord> m_Resources;
    TMap<TString, EntityId> m_Names;
    TVector<EntityId> m_Pending;
};

} // namespace System
