/*
 * Keeps a countdown for each entity id and reports entities through a callback as their time runs
 * low and again when it ends. Adding an id that is present restarts its countdown and returns
 * false.
 */
#include "Vorn/TimedEntitySet.h"

#include "Entities/EntitiesManager.h"
#include "System/TVector.h"

namespace Vorn
{

namespace
{

constexpr float DefaultTimeMs = 120.0f;
constexpr float WarningTimeMs = 100.0f;

} // namespace

bool TimedEntitySet::Add(System::EntityId id, float timeMs)
{
    if (timeMs < 0.0f)
        timeMs = DefaultTimeMs;
    auto found = m_Entries.find(id);
    if (found != m_Entries.end())
    {
        found->second = timeMs;
        return false;
    }
    m_Entries.emplace(id, timeMs);
    return true;
}

void TimedEntitySet::Update(float dtMs, Callback callback, void* data)
{
    // Ids are collected first and reported after the loop, so a callback that adds entries cannot
    // disturb the iteration.
    System::TVector<System::EntityId> due;
    for (auto entry = m_Entries.begin(); entry != m_Entries.end();)
    {
        const float before = entry->second;
        entry->second -= dtMs;
        const float after = entry->second;
        const System::EntityId id = entry->first;
        if (after <= 0.0f)
            entry = m_Entries.erase(entry);
        else
            ++entry;
        // From 120, a step of 30 passes 100 and reports once; the next report comes at zero. A
        // step that passes both reports once.
        if (callback && id != 0 && ((before > WarningTimeMs && after <= WarningTimeMs) || after <= 0.0f))
            due.push_back(id);
    }
    const Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (System::EntityId id : due)
        if (Entities::SceneEntity* entity = entities.QueryEntity(id))
            callback(entity, data);
}

} // namespace Vorn
