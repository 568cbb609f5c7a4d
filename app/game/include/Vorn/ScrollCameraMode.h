// The camera mode of a playing level: it looks down on the ground plane (z = 0) and lets the player
// scroll and zoom with up to two pointers (drag with one, pinch with two), the arrow keys and the mouse
// wheel, keeps the view inside its bounds, and follows the targets that pieces add each frame.
//
// The zoom runs from 0 (the whole bounds in view) to 1 (closest, the distance never below 20); far views
// use a narrow field of view. Update runs once per frame, then GetCameraData; targets are summed between
// two updates. The pointers are the interface's four; one whose game cursor holds a piece is busy until
// it is lifted, and these busy marks are process-wide.
#pragma once

#include "Cam/ICameraMode.h"
#include "Math/AABB.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"

#include <cstdint>

namespace Cam
{
struct CameraData;
}

namespace Vorn
{

// The field of view (radians) that frames at `distance` what a 1.4-radian view frames; the distance is
// rewritten to keep the framed size: 1.4 up to 25, narrowing to 0.3 from 100.
float ComputeFovForDistance(float& distance);
// The ground point (z = 0) under a screen point given in -1..1 (y up); (0, 0) when the ray runs parallel
// to the ground.
Math::Vec2 ScreenToGround(const Math::Vec2& point, const Cam::CameraData& pose, bool rotateWithDevice);

class ScrollCameraMode : public Cam::ICameraMode
{
    CF_DECLARE_CLASS(ScrollCameraMode, Cam::ICameraMode, 0x52AC618B)
public:
    static constexpr int MaxAnchors = 2;

    // A pointer holding the view: its pointer index (-1 free) and the ground point it grabbed.
    struct Anchor
    {
        std::int32_t Pointer = -1;
        Math::Vec2 Ground;
    };

    // Asks the view to keep the point in sight at the next Update. A soft target moves the view only near
    // the edge of the box shrunk by the margin and leaves the player in control; a strict one is chased
    // and takes scrolling and zooming away for that frame. speed > 0 caps the chase speed (the smallest
    // wins), in distances per second.
    void AddTarget(const Math::Vec2& position, const Math::Vec2& velocity, bool soft, float speed,
                   const Math::Vec2& margin);
    // Moves the view onto the point, at zoom 0.27 on a level larger than a close view.
    void CenterOn(const Math::Vec2& point);
    // Distance, view size, offsets and field of view from the zoom; returns the distance at zoom 0.
    float UpdateView();
    // The area the view must stay in, scaled about its centre: the current mini-level's zone (less what the
    // interface covers) while a game plays one, else what the base pose shows of the ground.
    void UpdateBounds(float scale);
    // Keeps the view inside the bounds; the low side wins when the view is larger.
    void ClampScroll();

    void OnInitialized() override;
    // dt in milliseconds.
    void Update(float dtMs) override;
    // The pose of the scroll position at the zoom; `aspect` and `fov` are not read.
    void GetCameraData(Cam::CameraData* out, float aspect, float fov) override;

    const bool& GetAddOffset() const { return m_AddOffset; }
    void SetAddOffset(const bool& addOffset) { m_AddOffset = addOffset; }

    // (x, y) added to the camera position, z the distance from the look-at point.
    const Math::Vec3& GetCameraOffset() const { return m_CameraOffset; }
    const Math::Vec2& GetScrollPosition() const { return m_ScrollPosition; }
    void SetScrollPosition(const Math::Vec2& position) { m_ScrollPosition = position; }
    float GetZoom() const { return m_Zoom; }
    void SetZoom(float zoom) { m_Zoom = zoom; }
    float GetCurrentFOV() const { return m_CurrentFOV; }
    const Math::AABB& GetBounds() const { return m_Bounds; }
    float GetViewWidth() const { return m_ViewWidth; }
    float GetViewHeight() const { return m_ViewHeight; }
    const Anchor& GetAnchor(int index) const { return m_Anchors[index]; }
    const Math::Vec2& GetScrollVelocity() const { return m_ScrollVelocity; }
    void SetScrollVelocity(const Math::Vec2& velocity) { m_ScrollVelocity = velocity; }
    float GetZoomVelocity() const { return m_ZoomVelocity; }
    void SetZoomVelocity(float velocity) { m_ZoomVelocity = velocity; }

private:
    // Scroll position, camera offset and bounds as a new mode starts.
    void ResetView();
    // Follows the summed targets; returns the zoom input (per second) they ask for, and whether the player
    // keeps control.
    bool FollowTargets(float h, float& zoomInput);
    void UpdateAnchors(float h, float& zoomInput);
    void ApplyZoom(float dtMs, float zoomInput);
    Cam::CameraData CurrentPose();

    Math::Vec3 m_CameraOffset{0.0f, 0.0f, 100.0f};
    Math::Vec2 m_ScrollPosition;
    Anchor m_Anchors[MaxAnchors];
    Math::Vec2 m_ScrollVelocity;
    float m_ZoomVelocity = 0.0f;
    Math::AABB m_Bounds;
    float m_ViewWidth = 0.0f;
    float m_ViewHeight = 0.0f;
    float m_Zoom = 0.0f;
    float m_CurrentFOV = 0.0f;
    bool m_AddOffset = true;
    std::uint32_t m_TargetCount = 0;
    Math::Vec2 m_TargetPositionSum;
    Math::Vec2 m_TargetVelocitySum;
    Math::Vec2 m_TargetMarginSum;
    bool m_SoftFollow = false;
    float m_FollowSpeed = -1.0f;
};

} // namespace Vorn
