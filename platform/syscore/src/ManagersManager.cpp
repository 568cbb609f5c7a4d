/*
 * Registers managers, updates them in order and destroys them at the end. The same managers are
 * held twice, by id for look-up and in registration order for updates, so both containers must
 * change together. Finalize deletes whatever is still registered, while UnregisterManager only
 * forgets a manager and leaves its deletion to others.
 */
#include "System/ManagersManager.h"

#include "System/IManager.h"
#include "System/Log.h"

#include <algorithm>
#include <cstddef>

namespace System
{

ManagersManager& ManagersManager::Inst()
{
    static ManagersManager instance;
    return instance;
}

bool ManagersManager::RegisterManager(IManager* manager, unsigned /*flags*/)
{
    if (!manager)
        return false;
    // emplace refuses an id already in use, so the first manager keeps it and the ordered list is
    // not touched.
    if (!m_ById.emplace(manager->GetId(), manager).second)
    {
        Tprintf("WARNING> A manager with id 0x%08X is already registered; '%s' is not\n", manager->GetId(),
                manager->GetName());
        return false;
    }
    m_InOrder.push_back(manager);
    return true;
}

bool ManagersManager::UnregisterManager(IManager* manager)
{
    // Searched by pointer, not by id: a manager refused for a duplicate id must not remove the one
    // that holds that id.
    auto found = std::find(m_InOrder.begin(), m_InOrder.end(), manager);
    if (!manager || found == m_InOrder.end())
        return false;
    m_InOrder.erase(found);
    m_ById.erase(manager->GetId());
    return true;
}

IManager* ManagersManager::GetManager(EntityId id) const
{
    auto found = m_ById.find(id);
    return found == m_ById.end() ? nullptr : found->second;
}

void ManagersManager::Update(float dt)
{
    // By index: an update may register a further manager.
    for (std::size_t i = 0; i < m_InOrder.size(); ++i)
    {
        // Asked anew in every pass, so a manager can switch its updates on and off.
        if (m_InOrder[i]->NeedsUpdate())
            m_InOrder[i]->Update(dt);
    }
}

void ManagersManager::Finalize()
{
    // Unlisted before it is destroyed, so a destructor that looks managers up finds only live ones.
    while (!m_InOrder.empty())
    {
        // The newest goes first, so a manager can still use those registered before it while it is
        // destroyed. Its id is read before the delete, as it comes from the object itself.
        IManager* manager = m_InOrder.back();
        m_InOrder.pop_back();
        m_ById.erase(manager->GetId());
        delete manager;
    }
}

} // namespace System
