// A camera mode that directs itself over the points of interest that pieces register: it picks one by
// priority with some randomness (outside generator 0), cuts or blends to it, holds it, moves on, and falls
// back to the default point, the pool's first record. It points into the manager's pool without owning
// the records; a record given back stays shown until it ends. The candidate list is process-wide.
#pragma once

#include "Cam/CameraData.h"
#include "Cam/ICameraMode.h"
#include "Math/AABB.h"

namespace Vorn
{

struct PointOfInterest;

class AutomaticCameraMode : public Cam::ICameraMode
{
    CF_DECLARE_CLASS(AutomaticCameraMode, Cam::ICameraMode, 0x0A1F0949)
public:
    // No point, no blend, the base pose at (0, 0, 100) over the origin; point zoom and exclusive off.
    void Reset();
    // Only points of priority 1000 are chosen while on; a change makes a new choice.
    void SetExclusiveMode(bool on);
    // A new point is blended to when it is near (MaxBlendDistance camera heights) and allows it, else cut
    // to; null ends the current one and falls back to the default point.
    void SetPointOfInterest(PointOfInterest* point);
    void ChoosePointOfInterest();
    bool CanBlendTo(PointOfInterest* point, const Cam::CameraData& pose, float maxDistance);
    // The current point's pose into `pose`; an ended point leaves it where it was.
    void ApplyPointOfInterest(Cam::CameraData& pose);
    // Lengthens the running blend to at least `timeMs`.
    void ExtendBlend(float timeMs);

    void Update(float dtMs) override;
    // `aspect` and `fov` are not read.
    void GetCameraData(Cam::CameraData* out, float aspect, float fov) override;

    // The look-at point is kept inside; empty bounds keep nothing.
    void SetBounds(const Math::AABB& bounds) { m_Bounds = bounds; }
    const Math::AABB& GetBounds() const { return m_Bounds; }
    void SetPointZoom(bool on) { m_PointZoom = on; }
    bool GetExclusiveMode() const { return m_Exclusive; }
    PointOfInterest* GetCurrentPoint() const { return m_Current; }
    const Cam::CameraData& GetPose() const { return m_Pose; }
    float GetBlendRemaining() const { return m_BlendRemaining; }
    float GetHoldRemaining() const { return m_HoldRemaining; }
    float GetChangeTimer() const { return m_ChangeTimer; }

    // Milliseconds, but MaxBlendDistance (camera heights).
    const float& GetStayTime() const { return m_StayTime; }
    void SetStayTime(const float& time) { m_StayTime = time; }
    const float& GetBlendTime() const { return m_BlendTime; }
    void SetBlendTime(const float& time) { m_BlendTime = time; }
    const float& GetMaxBlendDistance() const { return m_MaxBlendDistance; }
    void SetMaxBlendDistance(const float& distance) { m_MaxBlendDistance = distance; }
    const float& GetMinimumTimeBetweenPoiChange() const { return m_MinimumChangeTime; }
    void SetMinimumTimeBetweenPoiChange(const float& time) { m_MinimumChangeTime = time; }
    const float& GetNormalTimeBetweenPoiChange() const { return m_NormalChangeTime; }
    void SetNormalTimeBetweenPoiChange(const float& time) { m_NormalChangeTime = time; }

private:
    float m_StayTime = 4000.0f;
    float m_BlendTime = 10000.0f;
    float m_MaxBlendDistance = 2.0f;
    float m_MinimumChangeTime = 2000.0f;
    float m_NormalChangeTime = 4000.0f;

    PointOfInterest* m_Current = nullptr;
    Cam::CameraData m_Pose;
    float m_BlendRemaining = 0.0f;
    float m_HoldRemaining = 0.0f;
    float m_BlendPrevious = 0.0f;
    float m_ChangeTimer = 0.0f;
    Math::AABB m_Bounds;
    bool m_PointZoom = false;
    bool m_Exclusive = false;
};

} // namespace Vorn
