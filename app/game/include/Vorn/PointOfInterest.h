// A camera pose that a piece asks the automatic camera to show: a position and a look-at point, each an
// offset that is relative to an entity when one is named. Owners take a record from the points of interest
// manager's pool, write its fields directly and give it back when done.
#pragma once

#include "Math/Vec3.h"
#include "System/EntityId.h"

#include <cstdint>

namespace Entities
{
class SceneEntity;
}

namespace Vorn
{

// Where a point of interest placed relative to the entity starts: a rigid body's body origin, any other
// entity's world position.
Math::Vec3 GetEntityOrigin(const Entities::SceneEntity& entity);

struct PointOfInterest
{
    static constexpr std::uint32_t Inactive = 0xFFFFFFFFu;
    // The priority that the automatic camera's exclusive mode looks for.
    static constexpr std::uint32_t ExclusivePriority = 1000;

    // The values of a freshly handed-out record.
    void Reset();
    void SetPosition(const Math::Vec3& offset, System::EntityId entity);
    void SetLookat(const Math::Vec3& offset, System::EntityId entity);
    void SetPriority(std::uint32_t priority);
    // Counts the remaining time down while it is not negative; running out makes the record inactive.
    void Update(float dtMs);
    // Handed out, active and not ended: the camera may show it.
    bool IsValid() const { return !Free && Priority != Inactive && RemainingTime != 0.0f; }
    // Active and not ended, whoever holds it.
    bool IsRunning() const { return Priority != Inactive && RemainingTime != 0.0f; }

    bool Free = true;
    Math::Vec3 PositionOffset{0.0f, 0.0f, 100.0f};
    System::EntityId PositionEntity = 0;
    Math::Vec3 LookatOffset{0.0f, 0.0f, 0.0f};
    System::EntityId LookatEntity = 0;
    std::uint32_t Priority = 0;
    float RemainingTime = -1.0f; // ms; -1 no limit, exactly 0 ended
    bool NoBlend = false;
    float Zoom = 1.0f; // divides the field of view when the automatic camera zooms on points
};

} // namespace Vorn
