// A point of interest that frames a spawner with what it released, then, once one of them strays farther
// than the follow distance, follows that one (and the next when it is gone). The spawner owns it and
// updates it each frame.
#pragma once

#include "Math/AABB.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "System/TVector.h"

#include <cstdint>

namespace Vorn
{

struct PointOfInterest;

class GroupPointOfInterest
{
public:
    enum State : std::int32_t
    {
        Framing = 0,
        Following = 1
    };

    GroupPointOfInterest() = default;
    ~GroupPointOfInterest() { ReleaseAll(); }
    GroupPointOfInterest(const GroupPointOfInterest&) = delete;
    GroupPointOfInterest& operator=(const GroupPointOfInterest&) = delete;

    // Takes a record framing the spawner; a follow distance below 0 never follows. Nothing without the
    // spawner.
    void Init(std::uint32_t priority, System::EntityId spawner, const Math::Vec3& groupPositionOffset,
              const Math::Vec3& groupLookatOffset, float followDistance,
              const Math::Vec3& followPositionOffset, const Math::Vec3& followLookatOffset);
    // Adds what the spawner released while the record is valid; otherwise gives everything up.
    void AddEntity(System::EntityId entity);
    // Both only while the record runs.
    void SetPriority(std::uint32_t priority);
    void SetRemainingTime(float timeMs);
    // -1 without a record.
    std::int32_t GetPriority() const;
    void ReleaseAll();
    void Update(float dtMs);

    State GetState() const { return m_State; }
    PointOfInterest* GetHandle() const { return m_Handle; }
    const System::TVector<System::EntityId>& GetEntities() const { return m_Entities; }
    System::EntityId GetFollowed() const { return m_Followed; }
    float GetWaitTimer() const { return m_WaitTimer; }
    const Math::AABB& GetGroupBox() const { return m_GroupBox; }

private:
    bool IsRunning() const;
    void Frame();
    void Follow(float dtMs);

    State m_State = Framing;
    PointOfInterest* m_Handle = nullptr;
    System::TVector<System::EntityId> m_Entities;
    System::EntityId m_Spawner = 0;
    Math::AABB m_GroupBox;
    Math::Vec3 m_GroupPositionOffset;
    Math::Vec3 m_GroupLookatOffset;
    float m_FollowDistance = -1.0f;
    System::EntityId m_Followed = 0;
    Math::Vec3 m_FollowPositionOffset;
    Math::Vec3 m_FollowLookatOffset;
    float m_WaitTimer = -1.0f;
};

} // namespace Vorn
