// A counted record of one batch of loaded or spawned entities, carried with their
// register requests: it counts the entities expected and those registered, calls back
// for each registered scene root and once, when its last holder lets go, for the end of
// the batch. Whoever loads or spawns a batch makes one, sets its callbacks and total, and
// hands a LoadingSessionHolder along with each request; the object loaders take one and
// only release it.
#pragma once

#include "System/EntityId.h"
#include "System/IRefCounted.h"
#include "System/RefCountedHolder.h"
#include "System/TString.h"

namespace CF
{

class LoadingSession : public System::IRefCounted
{
public:
    using EntityLoadedCallback = void (*)(System::EntityId entity, LoadingSession* session);
    using LoadingFinishedCallback = void (*)(LoadingSession* session);

    // Reference count 1, held by the caller; a new dynamic id of range 0.
    LoadingSession();
    LoadingSession(const LoadingSession&) = delete;
    LoadingSession& operator=(const LoadingSession&) = delete;

    System::EntityId GetId() const { return m_Id; }
    // Not owned.
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    int GetNumEntitiesLoaded() const { return m_EntitiesLoaded; }
    void SetNumEntitiesLoaded(int count) { m_EntitiesLoaded = count; }
    int GetTotalEntities() const { return m_TotalEntities; }
    void SetTotalEntities(int total) { m_TotalEntities = total; }
    void IncTotalEntities(int count) { m_TotalEntities += count; }
    const System::TString& GetFilename() const { return m_Filename; }
    void SetFilename(const System::TString& filename) { m_Filename = filename; }
    EntityLoadedCallback GetEntityLoadedCallback() const { return m_EntityLoaded; }
    void SetEntityLoadedCallback(EntityLoadedCallback callback) { m_EntityLoaded = callback; }
    LoadingFinishedCallback GetLoadingFinishedCallback() const { return m_LoadingFinished; }
    void SetLoadingFinishedCallback(LoadingFinishedCallback callback) { m_LoadingFinished = callback; }

    // One more entity registered; tells the entity-loaded callback, when set.
    void IncEntitiesLoaded(System::EntityId entity);

protected:
    // Tells the loading-finished callback, when set, before the fields go.
    ~LoadingSession() override;

private:
    System::EntityId m_Id;
    void* m_UserData = nullptr;
    int m_EntitiesLoaded = 0;
    int m_TotalEntities = 0;
    System::TString m_Filename;
    EntityLoadedCallback m_EntityLoaded = nullptr;
    LoadingFinishedCallback m_LoadingFinished = nullptr;
};

using LoadingSessionHolder = System::RefCountedHolder<LoadingSession>;

} // namespace CF
