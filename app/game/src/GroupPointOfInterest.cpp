/*
 * Steers one camera point of interest, held through m_Handle, for a spawner and the entities added
 * to it. It begins by framing the whole group and changes over to following a single entity once
 * one is farther from the spawner than the follow distance; Update never goes back to framing.
 * Entities are kept as ids and looked up anew on each update, since any of them may be gone by
 * then. Init has to succeed before AddEntity, which otherwise empties the group.
 */
#include "Vorn/GroupPointOfInterest.h"

#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "Vorn/PointOfInterestManager.h"

#include <algorithm>

namespace Vorn
{

namespace
{

constexpr float LostWaitMs = 600.0f;
constexpr float FollowZoom = 2.0f;

Entities::SceneEntity* Find(System::EntityId id)
{
    return Entities::EntitiesManager::Inst().QueryEntity(id);
}

} // namespace

void GroupPointOfInterest::Init(std::uint32_t priority, System::EntityId spawner,
                                const Math::Vec3& groupPositionOffset, const Math::Vec3& groupLookatOffset,
                                float followDistance, const Math::Vec3& followPositionOffset,
                                const Math::Vec3& followLookatOffset)
{
    m_Entities.reserve(4);
    const Entities::SceneEntity* found = Find(spawner);
    if (!found)
        return;
    PointOfInterestManager::Inst()->Add(m_Handle);
    if (!m_Handle)
        return;
    m_Spawner = spawner;
    m_GroupPositionOffset = groupPositionOffset;
    m_GroupLookatOffset = groupLookatOffset;
    m_FollowDistance = followDistance;
    m_FollowPositionOffset = followPositionOffset;
    m_FollowLookatOffset = followLookatOffset;
    m_State = Framing;
    m_Handle->SetPosition(groupPositionOffset, spawner);
    m_Handle->SetLookat(groupLookatOffset, spawner);
    m_Handle->SetPriority(priority);
    const Math::Vec3 origin = GetEntityOrigin(*found);
    // The box starts as a point and Frame only ever extends it, so the framed area never shrinks
    // when entities die or come closer.
    m_GroupBox = Math::AABB(origin, origin);
    m_WaitTimer = -1.0f;
}

void GroupPointOfInterest::AddEntity(System::EntityId entity)
{
    if (m_Handle && m_Handle->IsValid())
        m_Entities.push_back(entity);
    else
        ReleaseAll();
}

bool GroupPointOfInterest::IsRunning() const
{
    return m_Handle && m_Handle->IsRunning();
}

void GroupPointOfInterest::SetPriority(std::uint32_t priority)
{
    if (IsRunning())
        m_Handle->SetPriority(priority);
}

void GroupPointOfInterest::SetRemainingTime(float timeMs)
{
    if (IsRunning())
        m_Handle->RemainingTime = timeMs;
}

std::int32_t GroupPointOfInterest::GetPriority() const
{
    return m_Handle ? static_cast<std::int32_t>(m_Handle->Priority) : -1;
}

void GroupPointOfInterest::ReleaseAll()
{
    m_Entities.clear();
    if (m_Handle)
        if (PointOfInterestManager* manager = PointOfInterestManager::Inst())
            manager->Remove(m_Handle);
}

void GroupPointOfInterest::Update(float dtMs)
{
    if (!m_Handle)
        return;
    // Frame uses the spawner without a null check and relies on this test having run just before.
    // Losing the spawner also ends the following of an entity that is still alive.
    if (!Find(m_Spawner) || !m_Handle->IsValid())
    {
        ReleaseAll();
        return;
    }
    if (m_State == Framing)
        Frame();
    else
        Follow(dtMs);
}

void GroupPointOfInterest::Frame()
{
    const Math::Vec3 spawner = Find(m_Spawner)->GetWorldPosition();
    Math::AABB box(spawner, spawner);
    float farthest = -1.0f;
    System::EntityId farthestId = 0;
    for (auto id = m_Entities.begin(); id != m_Entities.end();)
    {
        const Entities::SceneEntity* entity = Find(*id);
        if (!entity)
        {
            id = m_Entities.erase(id);
            // Release happens only when the last id is erased here; a group that has had no entity
            // yet goes on framing the spawner.
            if (m_Entities.empty())
            {
                ReleaseAll();
                return;
            }
            continue;
        }
        const Math::Vec3 position = entity->GetWorldPosition();
        box.Extend(position);
        const float distance = (position - spawner).Length();
        if (distance > farthest)
        {
            farthest = distance;
            farthestId = *id;
        }
        ++id;
    }
    // A negative follow distance turns following off. With no entities farthest stays -1, so the
    // test fails and farthestId is a found entity whenever the branch is taken.
    if (m_FollowDistance >= 0.0f && m_FollowDistance < farthest)
    {
        m_State = Following;
        m_Followed = farthestId;
        const Math::Vec3 origin = GetEntityOrigin(*Find(farthestId));
        m_Handle->SetPosition(origin + m_FollowPositionOffset, 0);
        m_Handle->SetLookat(origin + m_FollowLookatOffset, 0);
        m_Handle->Zoom = FollowZoom;
        return;
    }
    m_GroupBox.Extend(box);
    const Math::Vec3 centre = m_GroupBox.GetCenter();
    const Math::Vec3 half = m_GroupBox.GetHalfSize();
    // The camera rises by the larger half side: a group box of 10 x 6 adds 5 to z.
    const float r = std::max(half.x, half.y);
    m_Handle->SetPosition(centre + m_GroupPositionOffset + Math::Vec3(0.0f, 0.0f, r), 0);
    m_Handle->SetLookat(centre + m_GroupLookatOffset, 0);
}

void GroupPointOfInterest::Follow(float dtMs)
{
    // Each pass either ends with a living entity or removes a dead id from the front, so the loop
    // ends. The id just lost may itself be at the front and is then dropped the same way.
    while (!Find(m_Followed))
    {
        m_WaitTimer = LostWaitMs;
        if (m_Entities.empty())
        {
            ReleaseAll();
            return;
        }
        m_Followed = m_Entities.front();
        if (!Find(m_Followed))
            m_Entities.erase(m_Entities.begin());
    }
    // After a switch the view rests where it was: at 16 ms a step, 600 ms takes 38 updates, and
    // the one after moves to the new entity.
    if (m_WaitTimer > 0.0f)
    {
        m_WaitTimer -= dtMs;
        return;
    }
    const Math::Vec3 origin = GetEntityOrigin(*Find(m_Followed));
    m_Handle->SetPosition(origin + m_FollowPositionOffset, 0);
    m_Handle->SetLookat(origin + m_FollowLookatOffset, 0);
}

} // namespace Vorn
