// How a cursor acts on a rigid body: a spring toward the cursor with damping and gravity compensation, its
// constants scaled by the grab object's mass so that light and heavy pieces feel alike.
#include "UI/WidgetManager.h"
#include "Vorn/Game.h"
#include "Vorn/RigidBody.h"
#include "Vorn/VornObject.h"

#include <algorithm>

namespace Vorn
{

namespace
{

// Both constants are multiplied by the mass before use, so the acceleration from a given pull does
// not depend on the piece's weight.
constexpr float SpringStiffness = 220.0f;
constexpr float SpringDamping = 37.5f;
// Distances beyond which the pull stops growing, and within which the cursor's own motion fades out.
constexpr float MaxPullDistance = 10.0f;
constexpr float MotionFadeDistance = 5.0f;
constexpr float DragForceLimit = 6000.0f;

} // namespace

// Reads the grab object without a null test, so DragTo and ComputeDragMove, which start here, may
// run only while there is one.
RigidBody::GrabState RigidBody::GetGrabState()
{
    VornObject* grab = GetGrabObject();
    return {grab->GetPosition(), grab->GetLinearVelocity(), grab->GetMass()};
}

// 0 means no anchor, 1 an anchor that only takes clicks, 2 an anchor of the other kind.
int RigidBody::GetInteractionType()
{
    if (!m_IsAnchored)
        return 0;
    return IsClickOnly() ? 1 : 2;
}

// Turns the anchor offset by the piece's rotation and takes it from the grab object's position, or
// from the body origin when there is no grab object. In the first case z comes out as -offset.z,
// since a 2D position has no depth.
Math::Vec3 RigidBody::GetGrabOffset()
{
    const Math::Vec3 offset = m_AnchorOffset * GetConcatTransform().GetRotationMat();
    if (VornObject* grab = GetGrabObject())
    {
        const Math::Vec2& position = grab->GetPosition();
        return Math::Vec3(position.x, position.y, 0.0f) - offset;
    }
    return GetBodyOrigin() - offset;
}

void RigidBody::BeginDrag()
{
    m_GrabStart = GetGrabObject()->GetPosition();
    m_DragVelocity = Math::Vec2(0.0f, 0.0f);
}

void RigidBody::DragTo(const Math::Vec2& cursorDelta)
{
    const GrabState grab = GetGrabState();
    const float s = m_AnchorSpringCoeff;
    // A running average whose memory shrinks as s grows: s = 1 keeps 0.8 of the old value and
    // takes 0.2 of the new delta, while s = 1.6 takes half of each.
    m_DragVelocity = cursorDelta * (1.0f - 0.8f / s) + m_DragVelocity * (0.8f / s);
    // A step longer than one unit that still opposes the average replaces it at once, so a sharp
    // reversal does not have to wear the old motion down.
    if (cursorDelta.Length() > 1.0f && m_DragVelocity.Dot(cursorDelta) < 0.0f)
        m_DragVelocity = cursorDelta;
    Math::Vec2 moved = grab.Position - m_GrabStart;
    if (moved.x != 0.0f || moved.y != 0.0f)
        moved.Normalize();
    const float along = std::max(0.0f, moved.Dot(m_DragVelocity));
    const float m = grab.Mass;
    Math::Vec2 force = cursorDelta * (m * SpringStiffness * m_AnchorForceCoeff);
    // The smoothed cursor motion is measured along the way the piece has gone since m_GrabStart.
    // Below 0.2 the piece is also sprung back to that point; otherwise the point moves up to the
    // piece, and the next call measures from there.
    if (along < 0.2f)
    {
        force += (m_GrabStart - grab.Position) * (s * m * SpringStiffness);
        force -= grab.Velocity * (m * SpringDamping * s * 0.5f);
    }
    else
    {
        force -= grab.Velocity * ((0.69783f - 0.003261f * m) * m * SpringDamping);
        m_GrabStart = grab.Position;
    }
    if (force.Length() > m * DragForceLimit)
        force = force.Normalized() * (m * DragForceLimit);
    // Gravity is cancelled after the limit, so a capped pull still carries the piece's weight.
    force -= GetLevelGravity() * m;
    GetGrabObject()->AddForce(force);
}

Math::Vec2 RigidBody::ComputeDragMove(const Math::Vec2& target, const Math::Vec2& cursorMovement,
                                      const Math::Vec2& /*dragReference*/)
{
    const GrabState grab = GetGrabState();
    const float m = grab.Mass;
    if (m_MoveWithAccelerometers)
    {
        // The grabbing controller's tilt drives the piece; gravity alone (0, 9.8) holds it still.
        Game* game = m_Game ? m_Game->GetGame() : nullptr;
        if (!game)
            return Math::Vec2(0.0f, 0.0f);
        const Math::Vec4& a = game->GetCursorAcceleration(m_GrabCursor);
        const Math::Vec2 force = Math::Vec2(a.x, a.y - 9.8f) * (100.0f * m) - GetLevelGravity() * m;
        GetGrabObject()->AddForce(force);
        return force;
    }
    const float spring = SpringStiffness * m * m_AnchorSpringCoeff;
    Math::Vec2 d = target - grab.Position;
    float length = d.Length();
    float k = 1.0f;
    if (length > 0.0001f)
    {
        d = d / length;
        // k is 1 when the cursor moves toward the target and -1 when it moves away. With d = (1,
        // 0) and a movement of (-2, 0), k * movement is (2, 0), so the extra push still points at
        // the target.
        k = d.Dot(cursorMovement.Normalized());
        length = std::min(length, MaxPullDistance);
    }
    else
        length = 1.0f;
    // A length of 2 gives 0.4, and 5 or more gives 1. On the target itself length was set to 1, so
    // a fifth of the cursor's motion still counts.
    const float s = std::min(length / MotionFadeDistance, 1.0f);
    Math::Vec2 force = d * (length * spring) + cursorMovement * (k * s * spring) -
                       grab.Velocity * (m * SpringDamping * m_AnchorSpringCoeff * 0.5f) -
                       GetLevelGravity() * m;
    // -1 stands for no limit. Unlike in DragTo, the gravity term is part of the force being
    // capped.
    if (m_MaxForce != -1.0f && force.Length() > m_MaxForce)
        force = force.Normalized() * m_MaxForce;
    GetGrabObject()->AddForce(force);
    return force;
}

void RigidBody::OnGrabbed(int cursor)
{
    if (!m_MoveWithAccelerometers)
        return;
    m_GrabCursor = cursor;
    Game* game = m_Game ? m_Game->GetGame() : nullptr;
    if (game)
        game->NotifyCursor(cursor, 3);
    if (UI::WidgetManager* ui = UI::WidgetManager::Inst())
        ui->ShowPointer(cursor, false);
    if (game)
        game->SetHoldingPiece(true);
}

void RigidBody::OnGrabReleased()
{
    // A negative m_GrabCursor means no grab is recorded, so a second release in a row does
    // nothing.
    if (!m_MoveWithAccelerometers || m_GrabCursor < 0)
        return;
    if (Game* game = m_Game ? m_Game->GetGame() : nullptr)
        game->NotifyCursor(m_GrabCursor, 0);
    if (UI::WidgetManager* ui = UI::WidgetManager::Inst())
        ui->ShowPointer(m_GrabCursor, true);
    m_GrabCursor = -1;
}

void RigidBody::OnPress(int /*cursor*/)
{
    m_Pressed = IsGrabbed();
    // The timer restarts only when more than a second has gone by. A press 0.5 s after the last
    // restart leaves it at 0.5, and the next Update, finding it past PressDuration, drops that
    // press.
    if (m_PressTimer > 1.0f)
        m_PressTimer = 0.0f;
}

void RigidBody::OnRelease()
{
    m_Pressed = false;
}

} // namespace Vorn
