/*
 * Holds one camera point of interest: where to view from, what to look at, and how long it lasts.
 * Changes to the priority first ask the manager, if there is one, whether the record lies in its
 * pool. The manager's update drives the countdown here.
 */
#include "Vorn/PointOfInterest.h"

#include "Entities/SceneEntity.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/RigidBody.h"

namespace Vorn
{

namespace
{

bool ValidateRecord(const PointOfInterest* record)
{
    const PointOfInterestManager* manager = PointOfInterestManager::Inst();
    return !manager || manager->Validate(record);
}

} // namespace

Math::Vec3 GetEntityOrigin(const Entities::SceneEntity& entity)
{
    if (const auto* body = dynamic_cast<const RigidBody*>(&entity))
        return body->GetBodyOrigin();
    return entity.GetWorldPosition();
}

void PointOfInterest::Reset()
{
    Free = false;
    PositionOffset = Math::Vec3(0.0f, 0.0f, 100.0f);
    PositionEntity = 0;
    LookatOffset = Math::Vec3(0.0f, 0.0f, 0.0f);
    LookatEntity = 0;
    Priority = 0;
    // Negative means no time limit, so Update leaves the record alone.
    RemainingTime = -1.0f;
    NoBlend = false;
    Zoom = 1.0f;
}

void PointOfInterest::SetPosition(const Math::Vec3& offset, System::EntityId entity)
{
    PositionOffset = offset;
    PositionEntity = entity;
}

void PointOfInterest::SetLookat(const Math::Vec3& offset, System::EntityId entity)
{
    LookatOffset = offset;
    LookatEntity = entity;
}

void PointOfInterest::SetPriority(std::uint32_t priority)
{
    if (!ValidateRecord(this))
        return;
    Priority = priority;
}

void PointOfInterest::Update(float dtMs)
{
    if (RemainingTime < 0.0f)
        return;
    RemainingTime -= dtMs;
    // Reaching exactly zero does not expire the record; the time must drop below it. Restoring -1
    // stops the countdown from running again.
    if (RemainingTime < 0.0f && ValidateRecord(this))
    {
        Priority = Inactive;
        RemainingTime = -1.0f;
    }
}

} // namespace Vorn
