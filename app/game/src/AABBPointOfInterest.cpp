/*
 * Keeps a camera point on a moving entity by framing a box around it. The box grows at once to
 * take in the entity and a lead point running ahead of it, and each side creeps back after a quiet
 * spell. Init takes a record from the manager and poses it, then Update refreshes it each step. A
 * null handle means the tracker holds no record, and Update gives the record back once the entity
 * is gone or the record stops being valid.
 */
#include "Vorn/AABBPointOfInterest.h"

#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/RigidBody.h"

#include <algorithm>

namespace Vorn
{

namespace
{

constexpr float HoldTimeMs = 2000.0f;
// How much of the way to the point one second ahead the lead point covers each update.
constexpr float LeadBlend = 0.01f;
// Units a side moves inward per millisecond once it may shrink.
constexpr float ShrinkSpeed = 0.01f;

Entities::SceneEntity* Find(System::EntityId id)
{
    return Entities::EntitiesManager::Inst().QueryEntity(id);
}

} // namespace

void AABBPointOfInterest::Init(std::uint32_t priority, System::EntityId entity, const Math::Vec2& size)
{
    PointOfInterestManager& manager = *PointOfInterestManager::Inst();
    manager.Add(m_Handle);
    if (!m_Handle)
        return;
    m_Entity = entity;
    const Entities::SceneEntity* found = Find(entity);
    if (!found)
    {
        manager.Remove(m_Handle);
        return;
    }
    m_Size = size;
    const Math::Vec3 p = found->GetWorldPosition();
    const Math::Vec3 half(size.x / 2.0f, size.y / 2.0f, 1.0f);
    m_Box = Math::AABB(p - half, p + half);
    m_Lead = Math::Vec2(p.x, p.y);
    std::fill(std::begin(m_HoldTimers), std::end(m_HoldTimers), HoldTimeMs);
    // A zero step poses the record before its priority is set. It can also give the record back,
    // hence the second null check.
    Update(0.0f);
    if (m_Handle)
        m_Handle->SetPriority(priority);
}

void AABBPointOfInterest::Release()
{
    if (m_Handle)
        if (PointOfInterestManager* manager = PointOfInterestManager::Inst())
            manager->Remove(m_Handle);
}

void AABBPointOfInterest::SetRemainingTime(float timeMs)
{
    // An ended record stays ended: a new time is taken only while it still runs.
    if (m_Handle && m_Handle->IsRunning())
        m_Handle->RemainingTime = timeMs;
}

void AABBPointOfInterest::Update(float dtMs)
{
    if (!m_Handle)
        return;
    Entities::SceneEntity* entity = Find(m_Entity);
    if (!entity || !m_Handle->IsValid())
    {
        PointOfInterestManager::Inst()->Remove(m_Handle);
        return;
    }
    const Math::Vec3 p = entity->GetWorldPosition();
    auto* body = dynamic_cast<RigidBody*>(entity);
    const Math::Vec2 v = body ? body->GetLinearVelocity() : Math::Vec2(0.0f, 0.0f);

    // The lead point travels with the body, then closes 1% of the gap to where the body would be
    // in a second. From rest on a body moving at 10, a zero step moves it 0.1.
    m_Lead += v * (dtMs / 1000.0f);
    const Math::Vec2 ahead = Math::Vec2(p.x, p.y) + v;
    m_Lead += (ahead - m_Lead) * LeadBlend;

    const Math::Vec3 lead(m_Lead.x, m_Lead.y, 0.0f);
    if (!m_Box.Contains(p) || !m_Box.Contains(lead))
    {
        // The old box shows which sides were pushed out, so only those restart their hold.
        const Math::AABB before = m_Box;
        m_Box.Extend(p);
        m_Box.Extend(lead);
        if (m_Box.min.x != before.min.x)
            m_HoldTimers[MinX] = HoldTimeMs;
        if (m_Box.max.x != before.max.x)
            m_HoldTimers[MaxX] = HoldTimeMs;
        if (m_Box.max.y != before.max.y)
            m_HoldTimers[MaxY] = HoldTimeMs;
        if (m_Box.min.y != before.min.y)
            m_HoldTimers[MinY] = HoldTimeMs;
    }

    for (float& timer : m_HoldTimers)
        timer -= dtMs;
    // A 16 ms step gives 0.16. With min.x 0, p.x 10 and size 4 the limit is 6, so the side moves
    // to 0.16. At min.x 8 the inner max keeps it at 8, so shrinking never pushes a side outward.
    const float k = ShrinkSpeed * dtMs;
    // A side never shrinks past the body's extent.
    if (m_HoldTimers[MinX] <= 0.0f)
        m_Box.min.x = std::min(m_Box.min.x + k, std::max(m_Box.min.x, p.x - m_Size.x));
    if (m_HoldTimers[MaxX] <= 0.0f)
        m_Box.max.x = std::max(m_Box.max.x - k, std::min(m_Box.max.x, p.x + m_Size.x));
    if (m_HoldTimers[MaxY] <= 0.0f)
        m_Box.max.y = std::max(m_Box.max.y - k, std::min(m_Box.max.y, p.y + m_Size.y));
    if (m_HoldTimers[MinY] <= 0.0f)
        m_Box.min.y = std::min(m_Box.min.y + k, std::max(m_Box.min.y, p.y - m_Size.y));

    const Math::Vec3 centre = m_Box.GetCenter();
    const Math::Vec3 half = m_Box.GetHalfSize();
    const float r = std::max(half.x, half.y);
    // Entity 0 makes both offsets world positions. A larger half side of 10 puts the camera 25
    // above the centre.
    m_Handle->SetPosition(centre + Math::Vec3(0.0f, 0.0f, 1.5f * r + 10.0f), 0);
    m_Handle->SetLookat(centre, 0);
}

} // namespace Vorn
