// The process-wide registry of points of interest: a fixed pool of 256 records handed out to owners, who
// hold a handle (a pointer into the pool, null when they hold none), and a pool of 16 box trackers kept by
// key. Searches run from the first free record up to the high-water mark, above which every record is
// free.
//
// Made at start-up (CreateInst) and destroyed at shutdown (DestroyInst); cleared when play starts and stops.
#pragma once

#include "System/TMap.h"
#include "System/TVector.h"
#include "Vorn/AABBPointOfInterest.h"
#include "Vorn/PointOfInterest.h"

#include <cstdint>

namespace Vorn
{

class PointOfInterestManager
{
public:
    static constexpr std::uint32_t PoolSize = 256;
    static constexpr std::uint32_t TrackerCount = 16;
    using TrackerMap = System::TMap<std::uint32_t, AABBPointOfInterest*>;

    static PointOfInterestManager& CreateInst();
    static void DestroyInst();
    // Null before CreateInst and after DestroyInst.
    static PointOfInterestManager* Inst() { return s_Instance; }

    virtual ~PointOfInterestManager() = default;

    // A null handle gets a free record (it stays null when the pool is full); the record is then marked in
    // use and reset.
    void Add(PointOfInterest*& handle);
    // Gives the record back and nulls the handle; a null handle does nothing.
    void Remove(PointOfInterest*& handle);
    // Frees every record and tracker at once; handles held by owners are left as they are.
    void Clear();
    // Counts down the remaining time of every record in use, then updates the trackers in key order; a
    // tracker whose record is gone returns to the pool.
    virtual void Update(float dtMs);
    // The tracker filed under the key (callers use their entity id), else a free one filed under it. With
    // all in use, the tracker of the smallest key gives its record back and is handed out as it is, still
    // filed under its old key.
    AABBPointOfInterest* GetAABBPointOfInterest(std::uint32_t key);

    // Logs a record outside the pool or free; false only outside the pool, where nothing may be written.
    bool Validate(const PointOfInterest* record) const;

    const System::TVector<PointOfInterest>& GetPool() const { return m_Pool; }
    System::TVector<PointOfInterest>& GetPool() { return m_Pool; }
    std::uint32_t GetFirstFree() const { return m_FirstFree; }
    std::uint32_t GetHighWater() const { return m_HighWater; }
    const TrackerMap& GetTrackerMap() const { return m_TrackerMap; }
    std::uint32_t GetFirstFreeTracker() const { return m_FirstFreeTracker; }

private:
    PointOfInterestManager();
    // The pool index of the record, PoolSize or more when it lies outside the pool.
    std::uint32_t IndexOf(const PointOfInterest* record) const;

    static PointOfInterestManager* s_Instance;

    System::TVector<PointOfInterest> m_Pool;
    std::uint32_t m_FirstFree = 0;
    std::uint32_t m_HighWater = 0;
    TrackerMap m_TrackerMap;
    System::TVector<AABBPointOfInterest> m_Trackers;
    std::uint32_t m_FirstFreeTracker = 0;
};

} // namespace Vorn
