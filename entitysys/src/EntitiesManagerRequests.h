// The queued changes of the entities manager: small objects made when a change is asked for and
// destroyed right after they run.
#pragma once

#include "Entities/EntitiesManager.h"

namespace Entities
{

class EntitiesManager::Request
{
public:
    virtual void Execute(EntitiesManager& manager) = 0;
    // Virtual so that destroying a request through a base pointer also destroys the members of the
    // derived one, such as the session holder of a registration.
    virtual ~Request() = default;
    // The id of the entity a queued registration brings in; 0 for other requests.
    virtual System::EntityId GetEntityId() const { return 0; }
    virtual bool IsRelease() const { return false; }
};

// Holds the entity by pointer, so the entity has to stay alive until the request has run.
class EntitiesManager::RegisterRequest : public Request
{
public:
    RegisterRequest(SceneEntity* entity, bool link, CF::LoadingSessionHolder session, bool notify,
                    System::EntityId sibling)
        : m_Entity(entity), m_Link(link), m_Session(std::move(session)), m_Notify(notify), m_Sibling(sibling)
    {
    }
    void Execute(EntitiesManager& manager) override;
    System::EntityId GetEntityId() const override;

private:
    SceneEntity* m_Entity;
    bool m_Link;
    CF::LoadingSessionHolder m_Session;
    bool m_Notify;
    System::EntityId m_Sibling;
};

// Keeps an id and not a pointer, so nothing here dangles if the entity is gone before the request
// runs.
class EntitiesManager::ReleaseRequest : public Request
{
public:
    // The subtree's own releases, when asked for, are queued after this one.
    explicit ReleaseRequest(System::EntityId id) : m_Id(id) {}
    void Execute(EntitiesManager& manager) override;
    bool IsRelease() const override { return true; }

private:
    System::EntityId m_Id;
};

// Both orders are fixed when the request is made; the entity's list may have changed by the time
// it runs.
class EntitiesManager::MoveRequest : public Request
{
public:
    MoveRequest(System::EntityId id, ClassOrder newOrder, ClassOrder expectedOrder)
        : m_Id(id), m_NewOrder(newOrder), m_ExpectedOrder(expectedOrder)
    {
    }
    void Execute(EntitiesManager& manager) override;

private:
    System::EntityId m_Id;
    ClassOrder m_NewOrder;
    ClassOrder m_ExpectedOrder;
};

// Entity, new parent and sibling are all kept as ids, so the request owns none of them and keeps
// none alive.
class EntitiesManager::SetParentRequest : public Request
{
public:
    SetParentRequest(System::EntityId id, System::EntityId newParent, System::EntityId sibling)
        : m_Id(id), m_NewParent(newParent), m_Sibling(sibling)
    {
    }
    void Execute(EntitiesManager& manager) override;

private:
    System::EntityId m_Id;
    System::EntityId m_NewParent;
    System::EntityId m_Sibling;
};

// Unlike the removal below, this keeps a raw pointer that Execute passes straight to
// AddTreeToLists, so the entity must outlive the wait in the queue.
class EntitiesManager::AddToListsRequest : public Request
{
public:
    explicit AddToListsRequest(SceneEntity* entity) : m_Entity(entity) {}
    void Execute(EntitiesManager& manager) override { manager.AddTreeToLists(m_Entity); }

private:
    SceneEntity* m_Entity;
};

class EntitiesManager::RemoveFromListsRequest : public Request
{
public:
    explicit RemoveFromListsRequest(System::EntityId id) : m_Id(id) {}
    void Execute(EntitiesManager& manager) override;

private:
    System::EntityId m_Id;
};

} // namespace Entities
