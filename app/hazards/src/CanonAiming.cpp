// The aiming side of the canon: the tilt read from the cursor's controller, the aim turning in steps of
// 22.5 degrees, the barrel spring, the ballistic arrow and the barrel's trail.
#include "Anim/AnimationBuffer.h"
#include "Math/Constants.h"
#include "Math/Quat.h"
#include "UI/WidgetManager.h"
#include "Vorn/Canon.h"
#include "Vorn/DrawHelpers.h"
#include "Vorn/FacingAngles.h"
#include "Vorn/Game.h"
#include "Vorn/IGame.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"
#include "Vorn/Rotations.h"

#include <cfloat>
#include <cmath>

namespace Vorn
{

namespace
{

// One step is TwoPi / 16, about 0.3927 rad.
constexpr float AimSteps = 16.0f;
// The arrow: 14 steps of 0.1 s, each six substeps of 1/60 s.
constexpr int ArrowSubsteps = 6;
constexpr float ArrowSubstep = 0.016666668f;
constexpr float MinArrowLength = 1e-4f;

// A reading that looks like gravity: the controller is nearly at rest.
bool LooksLikeGravity(const Math::Vec4& a)
{
    // Accepted lengths lie between 6.8 and 12.8. With |z| below 5 that leaves at least about 4.6
    // in the x-y plane, so the atan2 in ReadTiltAngle never works on a near-zero vector.
    const double length = std::sqrt(static_cast<double>(a.x) * a.x + static_cast<double>(a.y) * a.y +
                                    static_cast<double>(a.z) * a.z);
    return std::fabs(length - static_cast<double>(9.8f)) < 3.0 && std::fabs(a.z) < 5.0f;
}

} // namespace

// Returns the roll as a running sum without wrap-around, so it can grow past a half turn. The sum
// is one static shared by every canon and cursor, and a grab has to pass reset to start it afresh.
// Without a game or a usable reading the last sum is returned, which holds the aim still.
float Canon::ReadTiltAngle(Game* game, int cursor, bool reset)
{
    // The starting value equals the result for gravity along positive y: -atan2(9.8, 0) is -Pi /
    // 2.
    static float accumulated = -1.5707964f;
    if (reset)
        accumulated = -1.5707964f;
    if (!game)
        return accumulated;
    const Math::Vec4& a = game->GetCursorAcceleration(cursor);
    if (!LooksLikeGravity(a))
        return accumulated;
    const float theta = -std::atan2(a.y, a.x);
    if (reset)
        accumulated = theta;
    // The shortest way from the sum to the new reading. With a sum of 3.0 and a theta of -3.0, d
    // is -6.0, becomes 0.283 after adding TwoPi, and the sum goes on to 3.283 instead of jumping
    // back.
    float d = theta - accumulated;
    while (d < -Math::Pi)
        d += Math::TwoPi;
    while (d > Math::Pi)
        d -= Math::TwoPi;
    accumulated += d;
    return accumulated;
}

Game* Canon::GetPlayingGame() const
{
    LevelContext* context = GetContext();
    if (!context || !context->PieceOwner)
        return nullptr;
    IGame* game = context->PieceOwner->GetGame();
    return game ? game->GetGame() : nullptr;
}

void Canon::OnGrabbed(int cursor)
{
    Animated::OnGrabbed(cursor);
    m_HoldingCursor = cursor;
    if (UI::WidgetManager* ui = UI::WidgetManager::Inst())
        ui->ShowPointer(cursor, false);
    Game* game = GetPlayingGame();
    if (game)
    {
        game->NotifyCursor(cursor, 2);
        game->SetHoldingPiece(2);
    }
    // Both references are taken at the same moment, so the first UpdateAim of the hold computes
    // exactly m_AngleReference and the aim does not jump. The canon's present angle is used, even
    // when it was still turning towards its target.
    m_TiltReference = ReadTiltAngle(game, cursor, true);
    m_AngleReference = m_CanonAngle;
}

void Canon::OnGrabReleased()
{
    Animated::OnGrabReleased();
    // A release without a hold has no cursor to notify or show. The index is cleared last because
    // both calls below still need it.
    if (m_HoldingCursor < 0)
        return;
    if (Game* game = GetPlayingGame())
        game->NotifyCursor(m_HoldingCursor, 0);
    if (UI::WidgetManager* ui = UI::WidgetManager::Inst())
        ui->ShowPointer(m_HoldingCursor, true);
    m_HoldingCursor = -1;
}

void Canon::UpdateAim(float dt)
{
    SetIsAnchored(m_AngleCanBeChanged);

    bool aimChanged = false;
    if (m_HoldingCursor >= 0)
    {
        const float t = ReadTiltAngle(GetPlayingGame(), m_HoldingCursor, false);
        // The aim turns twice as far as the controller and the other way: a roll of 0.2 rad moves
        // it by -0.4. The loops then bring the result within half a turn of the current target.
        float a = m_AngleReference - 2.0f * (t - m_TiltReference);
        while (a - m_AimTarget > Math::Pi)
            a -= Math::TwoPi;
        while (a - m_AimTarget < -Math::Pi)
            a += Math::TwoPi;
        // The target is snapped to a step further down, so this compares with the snapped angle.
        // Small hand movements within AimThreshold change nothing.
        if (std::fabs(a - m_AimTarget) > AimThreshold)
        {
            m_AimTarget = a;
            aimChanged = true;
        }
    }

    if (m_AngleCanBeChanged && IsInGame())
    {
        const float before = m_CanonAngle;
        // The magnitude is rounded to the nearest step and the sign put back afterwards, so both
        // directions round alike. A target of 1.0 gives 2.55 + 0.5, truncated to 3, and a step
        // angle of 1.178; -1.0 gives -1.178.
        const float n = std::trunc(std::fabs(m_AimTarget) / Math::TwoPi * AimSteps + 0.5f);
        const float step = n * Math::TwoPi / AimSteps;
        m_AimTarget = m_AimTarget < 0.0f ? -step : step;
        // At rest the two angles are equal and dir is -1. The small move down then counts as
        // reached and is set back to the target below, so the angle stays put.
        const float dir = m_CanonAngle < m_AimTarget ? 1.0f : -1.0f;
        m_CanonAngle += dir * TurnSpeed * dt / 1000.0f;
        const bool reached = dir > 0.0f ? m_CanonAngle > m_AimTarget : !(m_CanonAngle > m_AimTarget);
        if (reached)
        {
            // Setting the exact target removes the overshoot of the last move. The launch velocity
            // is refreshed here, on arrival, and not while the canon is turning.
            m_CanonAngle = m_AimTarget;
            m_LaunchVelocity = ComputeLaunchVelocity();
        }
        // Angle and target of the spring shift by the same amount, so turning the canon neither
        // stretches nor relaxes the barrel spring.
        const float delta = m_CanonAngle - before;
        m_BarrelAngle += delta;
        m_BarrelTarget += delta;
    }

    const Math::Vec3 point = ComputeLaunchPoint();
    // The path is integrated again only after a change of launch point or target. The flag forces
    // the first computation, when m_LaunchPoint holds nothing to compare with.
    const bool moved = !m_LaunchPointComputed || point.x != m_LaunchPoint.x || point.y != m_LaunchPoint.y ||
                       point.z != m_LaunchPoint.z;
    m_LaunchPoint = point;
    m_LaunchPointComputed = true;
    if (moved || aimChanged)
        UpdateArrowPath();
}

void Canon::UpdateArrowPath()
{
    Math::Vec3 p = m_LaunchPoint;
    const Math::Vec2 v2 = ComputeLaunchVelocity();
    Math::Vec3 v(v2.x, v2.y, 0.0f);
    const Math::Vec2 g2 = GetLevelGravity();
    const Math::Vec3 g(g2.x, g2.y, 0.0f);
    m_ArrowPoints[0] = p;
    float length = 0.0f;
    // Starting from the static box each time keeps the bounds from growing with every aim the
    // canon has had.
    Math::AABB box = m_StaticBox;
    const Math::Mat4 inverse = GetConcatTransform().Inversed();
    for (unsigned i = 1; i < ArrowPointCount; ++i)
    {
        for (int s = 0; s < ArrowSubsteps; ++s)
        {
            // The position moves with the velocity from before this substep's gravity. Swapping
            // the two lines would bend the drawn path differently.
            p = p + v * ArrowSubstep;
            v = v + g * ArrowSubstep;
        }
        // The last segment is left out of the length, though its end point is stored and included
        // in the box.
        if (i != ArrowPointCount - 1)
            length += Math::Vec3::Dist(m_ArrowPoints[i - 1], p);
        m_ArrowPoints[i] = p;
        // The path is in world space and the box in the piece's own, hence the inverse transform.
        box.Extend(inverse.TransformPoint(p));
    }
    m_ArrowLength = length;
    SetStaticBBox(box);
}

void Canon::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    Animated::CameraUpdate(camera, flags);
    if (m_HoldingCursor >= 0 || !m_AngleCanBeChanged)
        DrawHelpers(camera, flags, false);
    if (Effects::EffectInstance* spark = m_SparkEffect.Get())
        spark->Draw(camera, flags);
}

void Canon::DrawHelpers(Entities::Camera& /*camera*/, unsigned cameraUpdateFlags, bool /*fromEditor*/)
{
    // A canon without force has no arrow: the texture's step would divide by it.
    if (!m_LaunchPointComputed || (cameraUpdateFlags & NoArrowFlag) != 0 ||
        !(m_ArrowLength > MinArrowLength) || !(m_CanonForce > 0.0f))
        return;
    LevelContext* context = GetContext();
    if (!context || !context->LitBatch)
        return;
    // The force sets both texture step and width. At a force of 57 the step is m_ArrowVInc itself;
    // at 114 it is half that and the ribbon is twice as wide.
    AddLitRibbon(*context->LitBatch, m_ArrowMaterial.GetId(), ArrowPointCount, Math::Vec3(0.0f, 0.0f, 1.0f),
                 0.0f, m_ArrowVInc * 57.0f / m_CanonForce, m_ArrowPoints.data(), 1.0f,
                 m_ArrowGurth * m_CanonForce);
}

// The sign of the barrel's speed picks which pair of tags bounds the trail; a speed of zero takes
// the forward pair.
void Canon::GetTrailSegment(Math::Vec3& first, Math::Vec3& second)
{
    const bool back = m_BarrelSpeed < 0.0f;
    Math::Mat4 a, b;
    EvaluateTagAfterPrepare(System::FourCC(back ? "TLEU" : "TLEF"), &a);
    EvaluateTagAfterPrepare(System::FourCC(back ? "TRIU" : "TRIG"), &b);
    first = a.GetPosition();
    second = b.GetPosition();
}

void Canon::UpdateBarrel(Anim::AnimationBuffer* pose, float dt)
{
    float angle = m_CanonAngle;
    if (IsInGame())
    {
        // The spring advances before the pose is checked, so the barrel keeps moving when there is
        // no pose to write. Outside play the barrel simply takes the canon's angle.
        SpringToAngle(m_BarrelAngle, m_BarrelTarget, m_BarrelSpeed, m_BarrelAcceleration, dt / 1000.0f,
                      m_CanonAngleKS, m_CanonAngleKD, FLT_MAX);
        angle = m_BarrelAngle;
    }
    if (!pose)
        return;
    Math::Quat q;
    EulerToQuat(q, Math::Vec3(0.0f, 0.0f, angle), 0);
    pose->GetQuats()[BarrelJoint] = q;
    pose->GetQuatsBitField().Set(BarrelJoint);
}

} // namespace Vorn
