/*
 * Drives a camera that scrolls over the ground plane at z = 0 and zooms within the current
 * mini-level zone. Each update takes its motion from targets queued beforehand, from pointers
 * anchored to ground points, or from keys and the mouse wheel. The scroll position and zoom are
 * the main state; UpdateView derives the distance, field of view and visible size from them. It
 * must therefore run after a zoom change and before GetCameraData builds a pose. Soft targets
 * share control with the player, while hard ones take it over for that update.
 */
#include "Vorn/ScrollCameraMode.h"

#include "Cam/CameraData.h"
#include "Input/InputManager.h"
#include "Math/AABB2.h"
#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Math/Vec4.h"
#include "New3D/DX8RenderManager.h"
#include "System/IApplication.h"
#include "System/Log.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Game.h"
#include "Vorn/GameManager.h"
#include "Vorn/IMiniLevelZone.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

constexpr float HalfWideFov = 0.7f; // half the 1.4-radian view the framing is measured with
constexpr float MinDistance = 20.0f;
constexpr float MaxFramedSize = 175.0f;
constexpr float CenterOnZoom = 0.27f;
constexpr float ZoomEpsilon = 0.0001f;
constexpr unsigned char KeyUp = 0xC8;
constexpr unsigned char KeyDown = 0xD0;
// What the interface covers of a zone's edges: across the long side, and added along the short one.
constexpr float InterfaceMargin = 10.5f;
constexpr float InterfaceOverhang = 15.75f;

// The 1 by 1 default stands in when no renderer or no valid size is available, so dividing by
// either side stays defined.
struct Display
{
    float Width = 1.0f;
    float Height = 1.0f;
};

Display ReadDisplay()
{
    Display display;
    if (const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst())
    {
        unsigned width = 0;
        unsigned height = 0;
        renderer->GetDisplayDim(&width, &height);
        if (width > 0 && height > 0)
            display = {static_cast<float>(width), static_cast<float>(height)};
    }
    return display;
}

float AspectRatio()
{
    const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    return renderer ? renderer->GetAspectRatio() : 1.0f;
}

// v turned by angle about the unit axis.
Math::Vec3 RotateAbout(const Math::Vec3& v, const Math::Vec3& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return v * c + axis.Cross(v) * s + axis * (axis.Dot(v) * (1.0f - c));
}

// The pointer's position in -1..1, y up.
Math::Vec2 Normalised(const UI::Pointer& pointer, const Display& display)
{
    // On a display 1000 pixels wide, pixel 250 gives 2 * 250 / 1000 - 1 = -0.5. The y formula is
    // reversed because pixel rows count downward.
    const Math::Vec2& pixel = pointer.GetPixelPosition();
    return {2.0f * pixel.x / display.Width - 1.0f, 1.0f - 2.0f * pixel.y / display.Height};
}

// Per cursor index, for the whole program: the cursor grabbed a piece while its pointer was down.
bool s_BusyCursors[UI::WidgetManager::NumPointers] = {};

// Free pointers take anchors: active, main button held, and not busy. A pointer turns busy once its
// cursor holds a piece and stays so until it is lifted.
bool IsFree(const UI::Pointer* pointer)
{
    if (!pointer)
        return false;
    const int cursor = pointer->GetCursorIndex();
    const bool inRange = cursor >= 0 && cursor < UI::WidgetManager::NumPointers;
    // Lifting the button clears the busy mark, so this must be asked about a pointer regularly,
    // even when it holds no anchor.
    if (!pointer->IsActive() || !pointer->IsButtonDown(0))
    {
        if (inRange)
            s_BusyCursors[cursor] = false;
        return false;
    }
    // A cursor outside the table has no busy mark and counts as free while its button is held.
    if (!inRange)
        return true;
    const Game* game = Game::GetCurrent();
    if (game && game->GetCursorHeldPiece(cursor))
        s_BusyCursors[cursor] = true;
    return !s_BusyCursors[cursor];
}

// The current mini-level zone's rectangle less what the interface covers; false without one.
bool GetZoneBounds(Math::AABB& bounds)
{
    Game* game = Game::GetCurrent();
    if (!game || game->GetCurrentMiniLevelId() < 0)
        return false;
    IMiniLevelZone* zone = game->GetMiniLevelZone(static_cast<unsigned>(game->GetCurrentMiniLevelId()));
    if (!zone)
        return false;
    Math::AABB2 rect;
    zone->GetRect(rect, false);
    bounds = Math::AABB(Math::Vec3(rect.min.x, rect.min.y, 0.0f), Math::Vec3(rect.max.x, rect.max.y, 0.0f));
    unsigned width = 0;
    unsigned height = 0;
    if (const UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        widgets->GetDim(&width, &height);
    // In landscape a 200 by 100 zone becomes 179 by 131.5: 10.5 comes off each side in x and 15.75
    // is added at each side in y. Otherwise y alone shrinks. Equal sizes, including 0 by 0 without
    // a widget manager, take the second branch.
    if (width > height)
    {
        bounds.min.x += InterfaceMargin;
        bounds.max.x -= InterfaceMargin;
        bounds.min.y -= InterfaceOverhang;
        bounds.max.y += InterfaceOverhang;
    }
    else
    {
        bounds.min.y += InterfaceMargin;
        bounds.max.y -= InterfaceMargin;
    }
    return true;
}

UI::Pointer* PointerAt(int index)
{
    const UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    return widgets ? widgets->GetPointer(index) : nullptr;
}

// Moves value toward target by at most step, without passing it.
float Approach(float value, float target, float step)
{
    if (value < target)
        return std::min(value + step, target);
    return std::max(value - step, target);
}

// How fast a soft target pulls along one axis: 0 inside the inner area, up to 10 at the margin's edge.
float SoftScale(float target, float low, float high, float margin)
{
    const float innerLow = low + margin;
    const float innerHigh = high - margin;
    float beyond = 0.0f;
    if (target < innerLow)
        beyond = innerLow - target;
    else if (target > innerHigh)
        beyond = target - innerHigh;
    if (beyond <= 0.0f)
        return 0.0f;
    // Without a margin there is no ramp to divide by, so the pull is at full strength as soon as
    // the target leaves the range.
    if (margin == 0.0f)
        return 10.0f;
    // With a range of 0 to 100 and a margin of 20, a target at 90 is 10 beyond the inner area and
    // gives 5. At 100 or farther the result stays at 10.
    return 10.0f * std::min(beyond, margin) / margin;
}

} // namespace

// Narrows the view as the camera moves out and rewrites distance so that the framed width stays
// the same. At 25 the angle is 1.4 and the distance is unchanged; at 100 the angle is 0.3 and the
// distance grows to about 557. Callers that need the framing distance must use it before this
// call.
float ComputeFovForDistance(float& distance)
{
    const float t = std::clamp((distance - 25.0f) / 75.0f, 0.0f, 1.0f);
    const float fov = 1.4f - 1.1f * t;
    distance = distance * std::tan(HalfWideFov) / std::tan(fov / 2.0f);
    return fov;
}

// Converts a screen point in -1..1 to the place on z = 0 seen under it. The point is taken back
// through the projection and the camera frame, then the line from the camera through it is
// extended to the ground.
Math::Vec2 ScreenToGround(const Math::Vec2& point, const Cam::CameraData& pose, bool rotateWithDevice)
{
    const Math::Mat4 projection = Math::Mat4::MakeProj(pose.FOV, AspectRatio(), 0.1f, 100.0f);
    Math::Vec3 up(0.0f, 1.0f, 0.0f);
    if (rotateWithDevice)
    {
        const float rotation = System::IApplication::GetDeviceRotation();
        if (rotation != 0.0f)
            up = RotateAbout(up, (pose.Lookat - pose.Position).Normalized(), -rotation);
    }
    // The look-at frame is the inverse of the view matrix.
    const Math::Mat4 cameraFrame = Math::Mat4::MakeLookat(pose.Lookat, pose.Position, up);
    const Math::Vec4 world = Math::Vec4(point.x, point.y, 2.0f, 1.0f) * projection.Inversed() * cameraFrame;
    const Math::Vec3 through(world.x / world.w, world.y / world.w, world.z / world.w);
    const Math::Vec3 direction = through - pose.Position;
    // A line parallel to the ground never meets it, so the origin is returned instead of dividing
    // by zero.
    if (direction.z == 0.0f)
        return {0.0f, 0.0f};
    const float t = -pose.Position.z / direction.z;
    return {pose.Position.x + direction.x * t, pose.Position.y + direction.y * t};
}

CF_IMPLEMENT_CLASS_CUSTOM(ScrollCameraMode, "ScrollCameraMode", 1)
CF_GENERATE_SERIALIZE(ScrollCameraMode)
CF_GENERATE_COPY_FROM(ScrollCameraMode)

void ScrollCameraMode::Describe(CF::ClassBuilder<ScrollCameraMode>& c)
{
    c.Property<CF::PRT_Bool>("AddOffset", &ScrollCameraMode::GetAddOffset, &ScrollCameraMode::SetAddOffset,
                             true);
}

ScrollCameraMode::ScrollCameraMode() : Cam::ICameraMode()
{
    CF::ClassLevel<ScrollCameraMode>::ConstructDefaults(*this);
    m_CurrentFOV = GetFOV();
    ResetView();
}

ScrollCameraMode::ScrollCameraMode(const ScrollCameraMode& source) : Cam::ICameraMode(source)
{
    CF::ClassLevel<ScrollCameraMode>::ConstructCopy(*this, source);
    m_CurrentFOV = GetFOV();
    // A copy starts with a fresh scroll position and camera offset, not those of its source.
    ResetView();
}

// Resets the scroll position, offset and bounds, but leaves zoom, velocities, anchors and pending
// targets as they are.
void ScrollCameraMode::ResetView()
{
    m_ScrollPosition = Math::Vec2(0.0f, 0.0f);
    m_CameraOffset = Math::Vec3(0.0f, 0.0f, 100.0f);
    UpdateBounds(1.0f);
}

void ScrollCameraMode::OnInitialized()
{
    Cam::ICameraMode::OnInitialized();
    ResetView();
}

// Targets pile up as sums until the next update averages them. The soft flag comes from the last
// call, while the slowest positive speed wins: 0.5, 0.2 and 0.3 give 0.2. Zero or negative speeds
// leave the choice to the other calls or the default.
void ScrollCameraMode::AddTarget(const Math::Vec2& position, const Math::Vec2& velocity, bool soft,
                                 float speed, const Math::Vec2& margin)
{
    ++m_TargetCount;
    m_TargetPositionSum += position;
    m_TargetVelocitySum += velocity;
    m_TargetMarginSum += margin;
    m_SoftFollow = soft;
    if (speed > 0.0f && (m_FollowSpeed < 0.0f || m_FollowSpeed > speed))
        m_FollowSpeed = speed;
}

void ScrollCameraMode::CenterOn(const Math::Vec2& point)
{
    const float threshold = GameManager::Inst().IsSmallScreen() ? 40.0f : 75.0f;
    // UpdateView returns the distance that frames the whole zone, so zones too large for the
    // screen start closer in. At a threshold of 75, a distance of 90 is cut to 0.73 * 90 = 65.7.
    if (UpdateView() > threshold)
        m_Zoom = CenterOnZoom;
    m_ScrollPosition = point;
    // A placement starts the view at rest: the scroll and zoom still gliding from the last game's swipe
    // (its end panel stopped the camera mid-glide), its anchors and its pending targets would carry it off.
    m_ScrollVelocity = Math::Vec2(0.0f, 0.0f);
    m_ZoomVelocity = 0.0f;
    for (Anchor& anchor : m_Anchors)
        anchor.Pointer = -1;
    m_TargetCount = 0;
    m_TargetPositionSum = m_TargetVelocitySum = m_TargetMarginSum = Math::Vec2(0.0f, 0.0f);
    m_SoftFollow = false;
    m_FollowSpeed = -1.0f;
    // Zero time adds no zoom from input, but it recomputes the bounds and the view and clamps the
    // new position to the zone.
    Update(0.0f);
}

void ScrollCameraMode::UpdateBounds(float scale)
{
    // A probe looking straight down at the base look-at point from the base distance.
    Cam::CameraData probe;
    probe.Lookat = GetLookat();
    probe.Position = GetLookat() + Math::Vec3(0.0f, 0.0f, (GetLookat() - GetPosition()).Length());
    probe.Up = GetUp();
    probe.FOV = GetFOV();
    m_Bounds = Math::AABB();
    for (const Math::Vec2& screen :
         {Math::Vec2(-1.0f, 0.0f), Math::Vec2(1.0f, 0.0f), Math::Vec2(0.0f, -1.0f), Math::Vec2(0.0f, 1.0f)})
    {
        const Math::Vec2 ground = ScreenToGround(screen, probe, false);
        m_Bounds.Extend(Math::Vec3(ground.x, ground.y, 0.0f));
    }
    // A zone replaces the probed rectangle entirely; without one, the area seen by the probe
    // remains as the bounds.
    GetZoneBounds(m_Bounds);
    const Math::Vec3 centre = m_Bounds.GetCenter();
    const Math::Vec3 half = m_Bounds.GetHalfSize() * scale;
    m_Bounds = Math::AABB(centre - half, centre + half);
}

// Derives everything that depends on the zoom and clamps the scroll position. The result is the
// distance at zoom 0, before the field of view is narrowed, and callers use it to convert between
// zoom and distance.
float ScrollCameraMode::UpdateView()
{
    // The view is measured against unscaled bounds, and the caller's bounds are put back before
    // clamping.
    const Math::AABB saved = m_Bounds;
    UpdateBounds(1.0f);
    const float w = m_Bounds.max.x - m_Bounds.min.x;
    const float h = m_Bounds.max.y - m_Bounds.min.y;
    // A zone no larger than its margins would make the zoom and the distance NaN.
    const float s = std::max(std::min(w / h < 1.0f ? w : h, MaxFramedSize), 1.0f);
    const Display display = ReadDisplay();
    const bool landscape = display.Width > display.Height;
    // The shorter side, limited to 1..175, has to fill the 1.4-radian view. A side of 100 gives
    // about 59.4; a landscape display with an aspect ratio of 1.5 raises that to about 89.
    float maxDistance = s / (2.0f * std::tan(HalfWideFov));
    if (landscape)
        maxDistance *= display.Width / display.Height;

    float distance = (1.0f - m_Zoom) * maxDistance;
    // The zoom is recalculated along with the distance so that the two stay in step. With a
    // maximum of 80, the zoom stops at (80 - 20) / 80 = 0.75. A maximum below 20 makes the zoom
    // negative.
    if (distance < MinDistance)
    {
        m_Zoom = (maxDistance - MinDistance) / maxDistance;
        distance = MinDistance;
    }
    float viewWidth = 2.0f * std::tan(HalfWideFov) * distance;
    if (landscape)
        viewWidth *= display.Height / display.Width;
    // Limiting the view to the zone's size keeps the lower scroll limit from passing the upper one
    // in ClampScroll.
    m_ViewHeight = std::min(h, viewWidth);
    m_ViewWidth = std::min(w, viewWidth);

    const Math::Vec3 low(m_ScrollPosition.x - m_ViewWidth / 2.0f + 0.1f,
                         m_ScrollPosition.y - m_ViewHeight / 2.0f + 0.1f, 0.0f);
    const Math::Vec3 high(m_ScrollPosition.x + m_ViewWidth / 2.0f - 0.1f,
                          m_ScrollPosition.y + m_ViewHeight / 2.0f - 0.1f, 0.0f);
    Utilities::GizmoDrawer::Inst().DrawBox(Math::AABB(low, high), Math::Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);

    // The sideways offset tilts the camera more at middle distances and vanishes from 100 outward.
    // At 50 it is 50 / 3 * (1 - 0.25) = 12.5.
    if (m_AddOffset)
    {
        const float q = std::clamp(distance / 100.0f, 0.0f, 1.0f);
        m_CameraOffset.y = distance / 3.0f * (1.0f - q * q);
    }
    else
    {
        m_CameraOffset.y = 0.0f;
    }
    // This call lengthens distance, so the tilt above must be worked out first and the camera
    // height stored afterwards.
    m_CurrentFOV = ComputeFovForDistance(distance);
    m_CameraOffset.z = distance;

    m_Bounds = saved;
    ClampScroll();
    return maxDistance;
}

// Keeps the edges of the view inside the bounds, not just its centre. With bounds of 0 to 200 and
// a view 80 wide, x may range from 40 to 160.
void ScrollCameraMode::ClampScroll()
{
    if (m_Bounds.IsEmpty())
        return;
    const auto clamp = [](float& value, float low, float high)
    {
        if (low > value)
            value = low;
        else if (high < value)
            value = high;
    };
    clamp(m_ScrollPosition.x, m_Bounds.min.x + m_ViewWidth / 2.0f, m_Bounds.max.x - m_ViewWidth / 2.0f);
    clamp(m_ScrollPosition.y, m_Bounds.min.y + m_ViewHeight / 2.0f, m_Bounds.max.y - m_ViewHeight / 2.0f);
}

void ScrollCameraMode::GetCameraData(Cam::CameraData* out, float /*aspect*/, float /*fov*/)
{
    const Math::Vec3 direction = (GetPosition() - GetLookat()).Normalized();
    // The look-at point moves by a quarter of the tilt offset, and the camera by the full offset
    // on top of that. An offset of 12.5 shifts the look-at point by 3.125.
    Math::Vec3 lookat(m_ScrollPosition.x, m_ScrollPosition.y + 0.25f * m_CameraOffset.y, 0.0f);
    Math::Vec3 position =
        lookat + direction * m_CameraOffset.z + Math::Vec3(m_CameraOffset.x, m_CameraOffset.y, 0.0f);
    if (m_AddOffset)
    {
        lookat.y += m_ViewHeight / 15.0f;
        position.y += m_ViewHeight / 15.0f;
        position.z *= 1.05f;
    }
    out->Position = position;
    out->Lookat = lookat;
    out->Up = GetUp();
    out->FOV = m_CurrentFOV;
    out->Zmax = GetZmax();
    out->Zmin = GetZmin();
}

// Reflects the scroll position as it is now, but the distance, angle and view size of the last
// UpdateView.
Cam::CameraData ScrollCameraMode::CurrentPose()
{
    Cam::CameraData pose;
    GetCameraData(&pose, AspectRatio(), GetFOV());
    return pose;
}

void ScrollCameraMode::Update(float dtMs)
{
    // The floor of 1/60 second keeps h above zero, since UpdateAnchors divides by it. Motion in a
    // shorter frame therefore advances as if 1/60 second had passed.
    const float h = std::max(dtMs / 1000.0f, 1.0f / 60.0f);
    // The zone can change between updates, and the clamping below relies on these bounds.
    UpdateBounds(1.0f);
    float zoomInput = 0.0f;
    bool playerInControl = true;
    if (m_TargetCount > 0)
        playerInControl = FollowTargets(h, zoomInput);
    if (playerInControl)
    {
        UpdateAnchors(h, zoomInput);
        const Input::InputManager& input = Input::InputManager::Inst();
        const unsigned char* keys = input.GetKeyboard().GetKeys();
        if (keys[KeyUp])
            zoomInput += 1.0f;
        if (keys[KeyDown])
            zoomInput -= 1.0f;
        Input::MouseState mouse;
        if (input.GetMouse().GetState(mouse))
            zoomInput += 0.01f * mouse.Motion.z;
    }
    ApplyZoom(dtMs, zoomInput);
}

// Moves the scroll position toward the averaged targets and uses them up, so a target must be
// added again for each update that should follow it. Returns true when the player keeps control,
// which is the case for soft targets.
bool ScrollCameraMode::FollowTargets(float h, float& zoomInput)
{
    const float maxDistance = UpdateView();
    const float distance = (1.0f - m_Zoom) * maxDistance;
    // Speed is a share of the camera distance per second, so following looks alike at each zoom.
    // The default at distance 50 is 5 units per second.
    const float baseSpeed = m_FollowSpeed > 0.0f ? m_FollowSpeed * distance : 0.1f * distance;
    const float count = static_cast<float>(m_TargetCount);
    const Math::Vec2 target = m_TargetPositionSum / count;
    const Math::Vec2 velocity = m_TargetVelocitySum / count;
    const Math::Vec2 margin = m_TargetMarginSum / count;
    const bool soft = m_SoftFollow;
    m_TargetCount = 0;
    m_TargetPositionSum = m_TargetVelocitySum = m_TargetMarginSum = Math::Vec2(0.0f, 0.0f);
    m_SoftFollow = false;
    m_FollowSpeed = -1.0f;

    Math::Vec2 scale(1.0f, 1.0f);
    // A hard target pulls at scale 1 on both axes. A soft one pulls just when it nears the edge of
    // the visible ground, measured separately for each axis.
    if (soft)
    {
        const Cam::CameraData pose = CurrentPose();
        const Math::Vec2 a = ScreenToGround(Math::Vec2(-1.0f, -1.0f), pose, true);
        const Math::Vec2 b = ScreenToGround(Math::Vec2(1.0f, 1.0f), pose, true);
        for (int axis = 0; axis < 2; ++axis)
            scale[axis] =
                SoftScale(target[axis], std::min(a[axis], b[axis]), std::max(a[axis], b[axis]), margin[axis]);
    }

    Math::Vec2 step = velocity * h;
    for (int axis = 0; axis < 2; ++axis)
    {
        const float gap = target[axis] - m_ScrollPosition[axis];
        // Target velocity that points away from the target is damped when the gap is large. With a
        // gap of 20 at distance 50 it is divided by 10 * 20 / 50 = 4; up to a gap of 5 it is kept
        // whole.
        if (step[axis] * gap < 0.0f)
            step[axis] /= std::max(1.0f, 10.0f * std::fabs(gap) / distance);
        m_ScrollPosition[axis] += step[axis] * scale[axis];
        m_ScrollPosition[axis] = Approach(m_ScrollPosition[axis], target[axis], h * baseSpeed * scale[axis]);
    }

    // Hard targets steer the zoom toward a distance of 100. With a maximum of 125 the goal is 1 -
    // 100 / 125 = 0.2, approached at no more than 0.05 per second.
    const float closeZoom = 1.0f - 100.0f / maxDistance;
    zoomInput = soft ? 0.0f : std::clamp(closeZoom - m_Zoom, -0.05f, 0.05f);
    UpdateView();
    // Clearing both velocities stops an earlier swipe or pinch from gliding on once the targets
    // are gone.
    m_ZoomVelocity = 0.0f;
    m_ScrollVelocity = Math::Vec2(0.0f, 0.0f);
    return soft;
}

// Pulls the view so that the ground points grabbed by the pointers come back under them. Two
// anchors also control the zoom; with none, the remaining velocity glides on and fades. Releases
// come before assignments so that a freed anchor can be taken in the same update.
void ScrollCameraMode::UpdateAnchors(float h, float& zoomInput)
{
    const Display display = ReadDisplay();
    int previous = 0;
    for (const Anchor& anchor : m_Anchors)
        previous += anchor.Pointer >= 0 ? 1 : 0;
    bool changed = false;
    for (int i = 0; i < MaxAnchors; ++i)
    {
        Anchor& anchor = m_Anchors[i];
        if (anchor.Pointer >= 0 && !IsFree(PointerAt(anchor.Pointer)))
        {
            Tprintf("Releasing zoom/scroll anchor %d (was assigned to cursor %d)\n", i, anchor.Pointer);
            anchor.Pointer = -1;
            changed = true;
        }
    }
    Math::Vec2 screen[UI::WidgetManager::NumPointers];
    for (int p = 0; p < UI::WidgetManager::NumPointers; ++p)
    {
        const UI::Pointer* pointer = PointerAt(p);
        if (!pointer)
            continue;
        screen[p] = Normalised(*pointer, display);
        if (!IsFree(pointer) || m_Anchors[0].Pointer == p || m_Anchors[1].Pointer == p)
            continue;
        for (int i = 0; i < MaxAnchors; ++i)
        {
            if (m_Anchors[i].Pointer >= 0)
                continue;
            Tprintf("Assigning zoom/scroll anchor %d to cursor %d\n", i, p);
            m_Anchors[i].Pointer = p;
            changed = true;
            break;
        }
    }

    const Cam::CameraData pose = CurrentPose();
    int assigned = 0;
    Math::Vec2 under[MaxAnchors];
    for (int i = 0; i < MaxAnchors; ++i)
    {
        Anchor& anchor = m_Anchors[i];
        if (anchor.Pointer < 0)
            continue;
        ++assigned;
        under[i] = ScreenToGround(screen[anchor.Pointer], pose, true);
        // Any change in the set of pointers grabs all ground points anew. Otherwise lifting one of
        // two fingers would make the view jump to the remaining finger's old point.
        if (changed)
            anchor.Ground = under[i];
    }
    // A new touch stops the glide, while a lifted pointer leaves the velocity alone so that a
    // swipe can carry on.
    if (assigned > previous)
    {
        m_ZoomVelocity = 0.0f;
        m_ScrollVelocity = Math::Vec2(0.0f, 0.0f);
    }

    // The smoothing share stays below 1 however long the step is, so the view cannot overshoot. At
    // h = 1/60 it is 1/7.
    const float alpha = 10.0f * h / (1.0f + 10.0f * h);
    Math::Vec2 move(0.0f, 0.0f);
    if (assigned == 2)
    {
        zoomInput = 0.0f;
        // Both lengths are at least 1, which prevents a division by zero when the pointers meet.
        const float anchored = std::max((m_Anchors[0].Ground - m_Anchors[1].Ground).Length(), 1.0f);
        const float now = std::max((under[0] - under[1]).Length(), 1.0f);
        // The distance scales with the inverse of the finger spread. At zoom 0.5, spreading from
        // 20 to 40 ground units gives 1 - 0.5 * 20 / 40 = 0.75.
        const float zoomTarget = 1.0f - (1.0f - m_Zoom) * anchored / now;
        const float delta = alpha * (zoomTarget - m_Zoom);
        m_Zoom += delta;
        m_ZoomVelocity = (1.0f - alpha) * m_ZoomVelocity + alpha * delta / h;
        move = (m_Anchors[0].Ground + m_Anchors[1].Ground) * 0.5f - (under[0] + under[1]) * 0.5f;
    }
    else
    {
        m_ZoomVelocity *= 1.0f - 0.8f * alpha;
        m_Zoom += m_ZoomVelocity * h;
        for (int i = 0; i < MaxAnchors; ++i)
            if (m_Anchors[i].Pointer >= 0)
                move = m_Anchors[i].Ground - under[i];
    }
    if (assigned > 0)
    {
        const Math::Vec2 step = move * alpha;
        // Dividing the step by h gives a speed per second, blended into the old one so that a
        // single jerky frame does not set the glide.
        m_ScrollVelocity = m_ScrollVelocity * (1.0f - alpha) + step * (alpha / h);
        m_ScrollPosition += step;
    }
    else
    {
        // Friction depends on alpha: at 1/7, about 94 percent of the speed is left after one
        // update.
        m_ScrollVelocity *= 1.0f - 0.4f * alpha;
        m_ScrollPosition += m_ScrollVelocity * h;
    }
}

void ScrollCameraMode::ApplyZoom(float dtMs, float zoomInput)
{
    // The input is a rate per second, and this clamp also catches zoom values that the anchors
    // pushed outside 0..1.
    m_Zoom = std::clamp(m_Zoom + zoomInput * dtMs / 1000.0f, 0.0f, 1.0f);
    const UI::Pointer* mouse = PointerAt(0);
    if (mouse && mouse->GetTracksMouse() && dtMs > 0.0f)
    {
        // Zooms about the mouse: the ground point under it stays put.
        const Math::Vec2 screen = Normalised(*mouse, ReadDisplay());
        const bool zoomed = m_Zoom > ZoomEpsilon;
        const Math::Vec2 before =
            zoomed ? ScreenToGround(screen, CurrentPose(), true) : Math::Vec2(0.0f, 0.0f);
        UpdateView();
        if (zoomed && m_Zoom > ZoomEpsilon)
        {
            // The ground point must be measured before and after UpdateView; the difference is the
            // scroll that brings it back. That shift can leave the zone, so the position is
            // clamped again, and at an edge the zone takes precedence.
            m_ScrollPosition += before - ScreenToGround(screen, CurrentPose(), true);
            ClampScroll();
        }
        return;
    }
    UpdateView();
    if (m_Zoom > ZoomEpsilon)
        ClampScroll();
}

} // namespace Vorn
