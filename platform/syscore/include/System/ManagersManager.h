// The registry of process-wide managers: it keeps them by id, updates them each step in registration order
// and owns them: Finalize destroys them, the last registered first.
#pragma once

#include "System/EntityId.h"
#include "System/TMap.h"
#include "System/TVector.h"

namespace System
{

class IManager;

class ManagersManager
{
public:
    static ManagersManager& Inst();

    // Takes ownership of the manager. `flags` is reserved: callers pass 0. False, with a warning, when a
    // manager of that id is already registered (the new one stays the caller's).
    bool RegisterManager(IManager* manager, unsigned flags);
    // Drops the manager without destroying it: ownership goes back to the caller. False when it is not
    // registered.
    bool UnregisterManager(IManager* manager);
    // The manager of the id, or null.
    IManager* GetManager(EntityId id) const;
    const TMap<EntityId, IManager*>& GetManagers() const { return m_ById; }

    // Calls Update(dt) of every manager whose NeedsUpdate is true; dt in milliseconds.
    void Update(float dt);
    // Destroys every registered manager, the last registered first, and empties the registry.
    void Finalize();

private:
    ManagersManager() = default;

    TMap<EntityId, IManager*> m_ById;
    TVector<IManager*> m_InOrder;
};

} // namespace System
