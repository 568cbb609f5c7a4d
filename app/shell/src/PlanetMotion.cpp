// The planet's motion: orbit, spin, the camera it drives, the turn towards a selected level, the pointer
// drag with its inertia and the upright constraint.
#include "Cam/ICameraMode.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Math/Mat3.h"
#include "Math/Quat.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Vorn/Planet.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

// Speeds are in radians per second: this one makes a full orbit in about 120 seconds, and
// SpinSpeed a full turn in about 10.
constexpr float SlowOrbitSpeed = 0.05235988f;
constexpr float SpinSpeed = 0.62831855f;
// In radians, about 23 degrees between the planet's pole and the world's up.
constexpr float UprightLimit = 0.4f;

// One smoothing for the whole process: every planet of an update reads the same drag.
struct PointerSmoothing
{
    // The update for which Drag was worked out; a second planet asking in the same update gets the
    // stored Drag.
    unsigned UpdateCount = 0;
    bool WasDown = false;
    Math::Vec2 Smoothed;
    Math::Vec2 TwiceSmoothed;
    Math::Vec2 PreviousTwiceSmoothed;
    Math::Vec2 Drag;
};

PointerSmoothing& Smoothing()
{
    static PointerSmoothing smoothing;
    return smoothing;
}

float Clamped(float value)
{
    // Rounding can push a sine or cosine slightly past 1, for which asin and acos return NaN.
    return std::clamp(value, -1.0f, 1.0f);
}

// Replaces the rotation part with (rotation part x R(axis, angle)): a turn about a world axis.
void Turn(Math::Mat4& transform, const Math::Vec3& axis, float angle)
{
    const Math::Mat3 rotation = Math::Mat3::FromQuat(Math::Quat::FromAxisAngle(axis, angle));
    transform.SetRotationMat(transform.GetRotationMat() * rotation);
}

} // namespace

Math::Vec2 Planet::FilterPointerDrag(const UI::Pointer& pointer)
{
    PointerSmoothing& state = Smoothing();
    const unsigned count =
        Entities::EntitiesManager::IsAlive() ? Entities::EntitiesManager::Inst().GetUpdateCount() : 0;
    // Filtering twice in one update would advance the smoothing twice and leave later planets a
    // different drag. Without a manager the count is 0.
    if (count == state.UpdateCount)
        return state.Drag;
    state.UpdateCount = count;
    const Math::Vec2 position = pointer.GetPixelPosition();
    const bool down = pointer.IsButtonDown(0);
    // A new press restarts all three points at the pointer, so the jump from where the last drag
    // ended does not count as motion.
    if (!state.WasDown && down)
        state.Smoothed = state.TwiceSmoothed = state.PreviousTwiceSmoothed = position;
    state.WasDown = down;
    // Worked from rest: a jump of 100 pixels moves Smoothed by 40, which is more than 10 away, so
    // TwiceSmoothed moves 8 and Drag is 8. A jump of 20 moves Smoothed by 8 and TwiceSmoothed by
    // only 0.08.
    state.Smoothed = position * 0.4f + state.Smoothed * 0.6f;
    // Small motions are damped hard, large ones followed quickly.
    if ((state.TwiceSmoothed - state.Smoothed).Length() <= 10.0f)
        state.TwiceSmoothed = state.Smoothed * 0.01f + state.TwiceSmoothed * 0.99f;
    else
        state.TwiceSmoothed = state.Smoothed * 0.2f + state.TwiceSmoothed * 0.8f;
    state.Drag = state.TwiceSmoothed - state.PreviousTwiceSmoothed;
    state.PreviousTwiceSmoothed = state.TwiceSmoothed;
    return state.Drag;
}

void Planet::UpdateMotion(float dt)
{
    // dt arrives in milliseconds, while the speeds and the transition time are in seconds.
    const float dtS = dt / 1000.0f;
    const UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    const UI::Pointer* pointer = widgets ? widgets->GetPointer(0) : nullptr;
    // The filter runs even when nothing is dragged, so that it sees the button go up and can
    // recognise the next press.
    const Math::Vec2 drag = pointer ? FilterPointerDrag(*pointer) : Math::Vec2();
    if (!pointer || !pointer->IsButtonDown(0))
        m_Dragging = false;
    // Leaving the planet cancels the press for good; coming back with the button still down does
    // not restore it.
    if (m_PressedOver && IsCursorOver() < 0.0f)
        m_PressedOver = false;

    float speed = m_OrbitSpeed;
    // While one planet is active, planets with the same orbit speed slow down along with it. The
    // exact comparison works because SetActive copies m_OrbitSpeed unchanged.
    if (m_CameraDist > 0.0f && (m_Active || m_OrbitSpeed == s_ActiveOrbitSpeed))
        speed = SlowOrbitSpeed;
    m_OrbitAngle += speed * dtS;
    SetPosition(Math::Vec3(std::cos(m_OrbitAngle), 0.0f, std::sin(m_OrbitAngle)) * m_OrbitRadius);

    Math::Vec3 cameraPoint;
    // The camera is placed after the planet has moved, since its point is measured from the new
    // position, and before the turn, which aims at that point.
    const bool drivesCamera = PlaceCamera(cameraPoint);
    const float spin = drivesCamera ? speed : SpinSpeed;

    Math::Mat4 transform = GetTransform();
    // The row lengths are saved because KeepUpright leaves unit rows; the scale is put back once
    // all turns are done.
    const Math::Vec3 scale(transform.GetVector(0).Length(), transform.GetVector(1).Length(),
                           transform.GetVector(2).Length());
    // The range test protects the index into m_Levels, and a time of 0 or less means no turn is
    // running.
    if (m_TransitionTime > 0.0f && m_SelectedLevel >= 1 && m_SelectedLevel <= GetNumLevels())
        TurnTowardsSelectedLevel(transform, cameraPoint, dtS);
    DragOrSpin(transform, drag);
    Turn(transform, Math::Vec3::Up, spin * dtS);
    KeepUpright(transform);
    transform.Scale(scale);
    SetTransform(transform);
}

bool Planet::PlaceCamera(Math::Vec3& cameraPoint)
{
    cameraPoint = Math::Vec3();
    if (!m_Active || !m_ControlledCamera)
        return false;
    const Math::Vec3 position = GetPosition();
    const Math::Vec3 towardsCentre = (-position).Normalized();
    const Math::Vec3 side = Math::Vec3::Up.Cross(towardsCentre).Normalized();
    // The sum is normalized before it is multiplied, so the camera stands exactly m_CameraDist
    // from the planet, on the side facing the orbit's centre, a little aside and above.
    const Math::Vec3 offset =
        (towardsCentre - side * 0.2f + Math::Vec3::Up * 0.2f).Normalized() * m_CameraDist;
    cameraPoint = position + offset;
    m_ControlledCamera->SetPosition(cameraPoint);
    m_ControlledCamera->SetLookat(position);
    return true;
}

void Planet::TurnTowardsSelectedLevel(Math::Mat4& transform, const Math::Vec3& cameraPoint, float dtS)
{
    m_TransitionTime -= dtS;
    const Math::Vec3 spot = transform.TransformPoint(m_Levels[m_SelectedLevel - 1].Position);
    const Math::Vec3 target = cameraPoint + Math::Vec3(0.0f, 10.0f, 0.0f);
    const Math::Vec3 centre = transform.GetPosition();
    const Math::Vec3 from = (spot - centre).Normalized();
    const Math::Vec3 to = (target - centre).Normalized();
    const Math::Vec3 cross = to.Cross(from);
    // For unit vectors the length of the cross product is the sine of the angle between them. At 0
    // there is no axis to divide by, and the angle is 0 too.
    const float length = cross.Length();
    const Math::Vec3 axis = length > 0.0f ? cross / length : cross;
    float angle = std::asin(Clamped(length));
    // Eased steps; the last one covers whatever is left, so the level arrives.
    if (m_TransitionTime > dtS)
    {
        // The time runs down from 1, so u is the share already done. At 0.5 seconds left with
        // steps of 0.02, the factor is 6 * 0.5 - 5 * 0.25 = 1.75 and the step takes 0.02 / 0.49 *
        // 1.75, about 7 percent of the remaining angle.
        const float u = 1.0f - m_TransitionTime;
        angle = angle * dtS / (m_TransitionTime - 0.5f * dtS) * (6.0f * u - 5.0f * u * u);
    }
    // Kept so that selectLevel_ can hand the current step to the free spin when another choice
    // interrupts the turn.
    m_TransitionStep = axis * angle;
    Turn(transform, axis, angle);
    if (m_TransitionTime <= 0.0f)
    {
        // On arrival both are cleared, or leftover spin would carry the level away again.
        m_AngularVelocity = Math::Vec3();
        m_TransitionStep = Math::Vec3();
    }
}

void Planet::DragOrSpin(Math::Mat4& transform, const Math::Vec2& drag)
{
    if (m_Active && m_Dragging && m_CanRotate && !(m_TransitionTime > 0.0f))
    {
        // A sideways drag turns about the camera's y axis, an up or down drag about its x axis.
        Math::Vec3 direction(-drag.y, -drag.x, 0.0f);
        // From camera space to the world: the inverse of the view's rotation is its transpose.
        if (const Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera())
            direction = direction * camera->GetViewMatrix().GetRotationMat().Transposed();
        const float length = direction.Length();
        Math::Vec3 axis = direction;
        float angle = length;
        // 300 pixels make one radian, so a drag of 30 turns by 0.1. Shorter than 0.0001 the vector
        // is left as it is, to avoid dividing by almost nothing.
        if (length > 0.0001f)
        {
            axis = direction / length;
            angle = length / 300.0f;
        }
        Turn(transform, axis, angle);
        // The velocity is an angle per update, not per second. It blends in 0.4 of the newest
        // step, and below 0.01 it is dropped, so a drag that has nearly stopped leaves no creeping
        // spin.
        m_AngularVelocity = axis * angle * 0.4f + m_AngularVelocity * 0.6f;
        if (m_AngularVelocity.Length() < 0.01f)
            m_AngularVelocity = Math::Vec3();
        return;
    }
    // Friction takes a larger share from slow spins: at length 0.1 the factor is about 0.955, at
    // length 1 it is 0.975.
    m_AngularVelocity *= 1.0f - 0.05f / (m_AngularVelocity.Length() + 1.0f);
    const float length = m_AngularVelocity.Length();
    if (length > 0.0f)
        Turn(transform, m_AngularVelocity / length, length);
}

void Planet::KeepUpright(Math::Mat4& transform) const
{
    Math::Vec3 x = transform.GetVector(0);
    Math::Vec3 y = transform.GetVector(1);
    Math::Vec3 z = transform.GetVector(2);
    // The scaled row is read: exact for a planet of scale 1.
    if (y.y < 0.0f || std::acos(Clamped(y.y)) > UprightLimit)
    {
        // Keeps the direction of the lean but sets its size to the limit: a flat part of sin 0.4,
        // about 0.39, and a height of cos 0.4, about 0.92, which together have length 1.
        y.y = 0.0f;
        y = y.Normalized() * std::sin(UprightLimit);
        y.y = std::cos(UprightLimit);
    }
    // The pole may lean towards or away from the camera, never sideways.
    if (m_ControlledCamera)
    {
        const Math::Vec3 towardsCamera = m_ControlledCamera->GetPosition() - transform.GetPosition();
        const Math::Vec3 side = Math::Vec3::Up.Cross(towardsCamera).Normalized();
        y -= side * side.Dot(y);
    }
    y.Normalize();
    // The pole stays as corrected and z only hints at the heading. Crossing twice gives three unit
    // rows at right angles, whatever scale came in.
    x = y.Cross(z).Normalized();
    z = x.Cross(y).Normalized();
    transform.SetVector(0, x);
    transform.SetVector(1, y);
    transform.SetVector(2, z);
}

} // namespace Vorn
