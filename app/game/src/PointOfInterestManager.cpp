/*
 * Hands out point of interest records from a fixed pool and keeps a second fixed set of trackers,
 * looked up by key. Callers hold pointers straight into the pool, so records stay in place and are
 * marked free for reuse. Two indices bound the search for free records, and Update must run
 * regularly to expire records and take back trackers that have lost theirs.
 */
#include "Vorn/PointOfInterestManager.h"

#include "System/Log.h"

#include <algorithm>
#include <functional>

namespace Vorn
{

PointOfInterestManager* PointOfInterestManager::s_Instance = nullptr;

PointOfInterestManager& PointOfInterestManager::CreateInst()
{
    if (!s_Instance)
        s_Instance = new PointOfInterestManager;
    return *s_Instance;
}

void PointOfInterestManager::DestroyInst()
{
    delete s_Instance;
    s_Instance = nullptr;
}

PointOfInterestManager::PointOfInterestManager() : m_Pool(PoolSize), m_Trackers(TrackerCount) {}

// Returns PoolSize for a pointer outside the pool, which callers use as the failure value.
std::uint32_t PointOfInterestManager::IndexOf(const PointOfInterest* record) const
{
    const PointOfInterest* first = m_Pool.data();
    // Compared as addresses so that a pointer from elsewhere never counts as inside.
    if (std::less<const PointOfInterest*>()(record, first) ||
        !std::less<const PointOfInterest*>()(record, first + PoolSize))
        return PoolSize;
    return static_cast<std::uint32_t>(record - first);
}

bool PointOfInterestManager::Validate(const PointOfInterest* record) const
{
    // A freed record inside the pool is logged but still accepted; just a pointer from outside
    // gives false.
    const bool inside = IndexOf(record) < PoolSize;
    if (!inside || record->Free)
        Tprintf("Invalid point of interest\n");
    return inside;
}

void PointOfInterestManager::Add(PointOfInterest*& handle)
{
    if (!handle)
    {
        if (m_HighWater == PoolSize)
            Tprintf("FATAL ERROR> Too many points of interest\n");
        // The scan takes in the slot at the high-water mark, so the pool can grow by one. With
        // three slots in use and no gaps, it reaches index 3 and the mark becomes 4.
        const std::uint32_t last = std::min(m_HighWater, PoolSize - 1);
        for (std::uint32_t i = m_FirstFree; i <= last; ++i)
        {
            if (!m_Pool[i].Free)
                continue;
            handle = &m_Pool[i];
            m_FirstFree = i + 1;
            if (i == m_HighWater)
                ++m_HighWater;
            break;
        }
        if (!handle)
            return;
    }
    // A handle that already points into the pool keeps its slot and is merely reset to defaults.
    if (IndexOf(handle) >= PoolSize)
    {
        Validate(handle);
        return;
    }
    handle->Free = false;
    handle->Reset();
}

void PointOfInterestManager::Remove(PointOfInterest*& handle)
{
    if (!handle)
        return;
    if (!Validate(handle))
        return;
    const std::uint32_t index = IndexOf(handle);
    handle->Free = true;
    m_FirstFree = std::min(m_FirstFree, index);
    // The mark drops by one slot at most. After slots 0 to 2 are filled, removing 1 leaves it at
    // 3; removing 2 then lowers it to 2, with slot 1 still free below it.
    if (index + 1 == m_HighWater)
        --m_HighWater;
    handle = nullptr;
}

void PointOfInterestManager::Clear()
{
    Tprintf("Clearing Point of Interest Manager...\n");
    for (AABBPointOfInterest& tracker : m_Trackers)
    {
        tracker.Release();
        tracker.SetFree(true);
    }
    m_TrackerMap.clear();
    m_FirstFreeTracker = 0;
    for (std::uint32_t i = 0; i < m_HighWater; ++i)
        m_Pool[i].Free = true;
    m_FirstFree = 0;
    m_HighWater = 0;
}

void PointOfInterestManager::Update(float dtMs)
{
    for (std::uint32_t i = 0; i < m_HighWater; ++i)
        if (!m_Pool[i].Free)
            m_Pool[i].Update(dtMs);
    // Erasing yields the next entry, so the iterator is advanced by hand just for trackers that
    // stay.
    for (auto entry = m_TrackerMap.begin(); entry != m_TrackerMap.end();)
    {
        AABBPointOfInterest& tracker = *entry->second;
        tracker.Update(dtMs);
        if (tracker.GetHandle())
        {
            ++entry;
            continue;
        }
        tracker.SetFree(true);
        m_FirstFreeTracker =
            std::min(m_FirstFreeTracker, static_cast<std::uint32_t>(&tracker - m_Trackers.data()));
        entry = m_TrackerMap.erase(entry);
    }
}

AABBPointOfInterest* PointOfInterestManager::GetAABBPointOfInterest(std::uint32_t key)
{
    if (auto found = m_TrackerMap.find(key); found != m_TrackerMap.end())
        return found->second;
    for (std::uint32_t i = m_FirstFreeTracker; i < TrackerCount; ++i)
    {
        AABBPointOfInterest& tracker = m_Trackers[i];
        if (!tracker.IsFree())
            continue;
        tracker.SetFree(false);
        m_FirstFreeTracker = i + 1;
        m_TrackerMap[key] = &tracker;
        return &tracker;
    }
    AABBPointOfInterest* oldest = m_TrackerMap.begin()->second;
    oldest->Release();
    return oldest;
}

} // namespace Vorn
