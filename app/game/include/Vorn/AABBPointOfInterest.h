// A point of interest that frames a moving rigid body: a box around the body and a point ahead of it,
// which grows at once and shrinks slowly (a side shrinks only once it held still for 2 s). The points of
// interest manager keeps a pool of these by key; they return to it when their record is gone.
#pragma once

#include "Math/AABB.h"
#include "Math/Vec2.h"
#include "System/EntityId.h"

#include <cstdint>

namespace Vorn
{

struct PointOfInterest;

class AABBPointOfInterest
{
public:
    // The sides of the box, in the order of the hold timers.
    enum Side
    {
        MinX,
        MaxX,
        MaxY,
        MinY,
        SideCount
    };

    AABBPointOfInterest() = default;
    ~AABBPointOfInterest() { Release(); }
    AABBPointOfInterest(const AABBPointOfInterest&) = delete;
    AABBPointOfInterest& operator=(const AABBPointOfInterest&) = delete;

    // Takes a record and frames the entity (of that size) at that priority; without the entity the record
    // goes back at once.
    void Init(std::uint32_t priority, System::EntityId entity, const Math::Vec2& size);
    void Release();
    // Only while the record runs.
    void SetRemainingTime(float timeMs);
    // Follows the entity; gives the record back when the entity or the record has ended.
    void Update(float dtMs);

    PointOfInterest* GetHandle() const { return m_Handle; }
    System::EntityId GetEntity() const { return m_Entity; }
    const Math::AABB& GetBox() const { return m_Box; }
    const Math::Vec2& GetLeadPoint() const { return m_Lead; }
    float GetHoldTimer(Side side) const { return m_HoldTimers[side]; }
    bool IsFree() const { return m_Free; }
    void SetFree(bool free) { m_Free = free; }

private:
    PointOfInterest* m_Handle = nullptr;
    System::EntityId m_Entity = 0;
    Math::AABB m_Box;
    bool m_Free = true;
    Math::Vec2 m_Size;
    float m_HoldTimers[SideCount] = {};
    Math::Vec2 m_Lead;
};

} // namespace Vorn
