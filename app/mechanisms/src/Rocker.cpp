/*
 * Turns a hinged body by the tilt of a motion controller and handles the pieces that touch it.
 * OnGameStart hinges the body to the world at PivotOffset, with a motor that brakes it while
 * nobody steers. A grab is first stored as a negative cursor number; Update counts it up to the
 * real cursor, then steers from the tilt, by torque or, with DirectControl, by motor speed towards
 * a target angle. Touching pieces are exempted from collision, pulled towards the centre while the
 * body spins, and slowed to MaxEjectVelocity once that exemption ends.
 */
#include "Vorn/Rocker.h"

#include "CF/MetaData.h"
#include "Flatland/Joints.h"
#include "Flatland/World.h"
#include "Math/Color.h"
#include "Math/Constants.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "Msg/Message.h"
#include "System/Chronometer.h"
#include "System/Log.h"
#include "UI/WidgetManager.h"
#include "Vorn/Angles.h"
#include "Vorn/Character.h"
#include "Vorn/DrawHelpers.h"
#include "Vorn/Game.h"
#include "Vorn/IGame.h"
#include "Vorn/IPhysicsWorld.h"
#include "Vorn/LevelContext.h"
#include "Vorn/MyApp.h"
#include "Vorn/VornObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vorn
{

// Named apart: the game's sources are compiled in batches.
namespace RockerTuning
{

// The controller at rest reads the gravity of the world it was made for.
constexpr float RestGravity = 9.8f;
constexpr float PlausibleLengthSlack = 10.0f;
constexpr float PlausibleZ = 6.0f;
constexpr float MaxTiltJump = 1.0f;
// ComputeTiltAngle takes one off before it tests the count, so 2 drops the bad reading and the one
// after it.
constexpr int HoldUpdates = 2;
// A grab is taken over in two steps of 100: cursor - 200, cursor - 100, cursor.
constexpr int GrabPendingStep = 100;
constexpr int GrabPendingStart = 200;
constexpr float TorqueScale = 10000.0f;
constexpr float ServoForcePerCoeff = 200000.0f;
// Speed in radians per second at an error of one radian; it falls with the square root of the
// error.
constexpr float ServoSpeed = 10.0f;
// Below this change of tilt the target follows slowly; from about 0.19 rad it is taken whole.
constexpr float ServoSmoothing = 0.2f;
constexpr float ServoMinFollow = 0.1f;
constexpr float RingWidthBase = 0.5f;
constexpr float RingWidthPerForce = 0.75f;
constexpr unsigned RingPoints = 127;
constexpr float RingRangeScale = 1.3f;
constexpr float TextureStepPerUnit = 0.1f;
constexpr std::uint32_t ClockMask = 0xFFFFFE;

// The process-wide tilt reading: every rocker steers from the same controller history.
float s_LastTilt = 0.0f;
int s_TiltHold = 0;
// Keeps the last plausible angle even if it was refused as too fast, so a controller that stays in
// its new position is accepted once the hold runs out.
float s_PreviousRawTilt = 0.0f;

} // namespace RockerTuning

using namespace RockerTuning;

CF_IMPLEMENT_CLASS(Rocker, "Rocker", 1)

void Rocker::Describe(CF::ClassBuilder<Rocker>& c)
{
    using R = Rocker;
    const System::TString editable("editable");
    const System::TString displayValue("displayvalue");
    c.Property<CF::PRT_Vec2>("PivotOffset", &R::GetPivotOffset, &R::SetPivotOffset, Math::Vec2(0.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2::Min, Math::Vec2::Max);
    c.Property<CF::PRT_Bool>("Controllable", &R::GetControllable, &R::SetControllable, true)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:CONTROLLABLENAME"));
    c.Property<CF::PRT_Bool>("DirectControl", &R::GetDirectControl, &R::SetDirectControl, false);
    c.Property<CF::PRT_Float>("ForceCoeff", &R::GetForceCoeff, &R::SetForceCoeff, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 5.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:ROCKERFORCENAME"))
        .AddMeta<CF::MetaEditable>(displayValue, System::TString("true"));
    c.Property<CF::PRT_Float>("MaxEjectVelocity", &R::GetMaxEjectVelocity, &R::SetMaxEjectVelocity, 60.0f)
        .AddMeta<CF::MetaMinMaxFloat>(1.0f, 100.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:ROCKERMAXEJECTVELNAME"));
    // Used as radians: OnGameStart caps it at WidestAngle, and zero means a hinge without stops.
    c.Property<CF::PRT_Float>("MaxAngle", &R::GetMaxAngle, &R::SetMaxAngle, 70.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.570796f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:ROCKERMAXANGLENAME"));
    c.Property<CF::PRT_Float>("AngleLimitOffset", &R::GetAngleLimitOffset, &R::SetAngleLimitOffset, 0.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:ROCKERANGLEOFFSETNAME"));
    c.Property<CF::PRT_Float>("CentrifugalAbsorptionCoeff", &R::GetCentrifugalAbsorptionCoeff,
                              &R::SetCentrifugalAbsorptionCoeff, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 5.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:ROCKERCENTRIFUGALCOEFFNAME"))
        .AddMeta<CF::MetaEditable>(displayValue, System::TString("true"));
    c.Property<CF::PRT_ManagedPtr>("RadiusMaterial", &R::GetRadiusMaterial, &R::SetRadiusMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);

    RegisterEvents(*m_EventTable);
    c.Response(TouchEvent, &R::OnTouch, "OnTouch");
}

// The anchored flag follows this one, so a value given to SetIsAnchored directly is lost the next
// time this is set.
void Rocker::SetControllable(const bool& on)
{
    m_Controllable = on;
    SetIsAnchored(on);
}

// Zero when the body's y axis points up: (0, 1) gives pi/2 - pi/2 = 0, and (-1, 0), a quarter turn
// anticlockwise, gives pi/2.
float Rocker::GetBodyAngle() const
{
    const Math::Vec4 up = GetConcatTransform().GetVector4(1);
    return WrapAngle(std::atan2(up.y, up.x) - Math::Pi / 2.0f);
}

// ---- level start

void Rocker::OnGameStart(IPhysicsWorld* world)
{
    Animated::OnGameStart(world);
    m_MaxAngle = std::min(m_MaxAngle, WidestAngle);
    m_ControlCursor = NoCursor;
    VornObject* body = GetMainObject();
    if (body && body->HasBody())
    {
        // A body put to sleep by the physics would stop answering the controller.
        body->SetAutoDisable(false);
        const Math::Vec3 pivot =
            GetConcatTransform().TransformPoint(Math::Vec3(m_PivotOffset.x, m_PivotOffset.y, 0.0f));
        m_Hinge = world->GetPhysicsWorld().CreateWorldHinge(body, Math::Vec2(pivot.x, pivot.y), FrictionForce,
                                                            HingeErp, &m_FrictionMotor);
        Flatland::SetJointData(m_Hinge, this);
        if (m_MaxAngle > 0.0f)
            Flatland::SetHingeStops(m_Hinge, GetLowStop(), GetHighStop());
    }
    else
    {
        Tprintf("LEVEL DESIGN ERROR> Rocker %u has no body to turn\n", static_cast<unsigned>(GetId()));
    }
    SetReportAvoidCollisionEnd(true);
    // The hinge measures its stops from the pose it was created in, so this angle turns them into
    // world angles for SteerDirectly.
    m_RestAngle = GetBodyAngle();
    if (m_RestAngle < -Math::Pi)
        m_RestAngle += Math::TwoPi;
}

// ---- touches

void Rocker::OnTouch(System::EntityId /*sender*/, const Msg::Message& message)
{
    auto* piece = static_cast<RigidBody*>(message.GetVoidData());
    if (!piece || piece->IsPhysicsDisabled())
        return;
    // The slower speed lasts until OnAvoidCollisionEnded sets the factor back to 1.
    if (piece->IsGoodCreature())
        if (auto* creature = dynamic_cast<Character*>(piece))
            creature->SetSpeedFactor(TouchSpeedFactor);
    AvoidCollisionWith(piece);
}

void Rocker::OnAvoidCollisionEnded(RigidBody* piece)
{
    const Math::Vec2 velocity = piece->GetLinearVelocity();
    const float speed = velocity.Length();
    if (speed > m_MaxEjectVelocity)
    {
        // The step is in milliseconds. A force of mass * change / h, applied for one step, makes
        // exactly that change of velocity: with a limit of 60, a piece of mass 2 moving at 100 and
        // a step of 10 ms, it is 2 * -40 / 0.01 = -8000 along the motion.
        const float h = MyApp::GetStep() / 1000.0f;
        const Math::Vec2 target = velocity * (m_MaxEjectVelocity / speed);
        piece->AddForce((target - velocity) * piece->GetMass() / h, 0);
    }
    if (piece->IsGoodCreature())
        if (auto* creature = dynamic_cast<Character*>(piece))
        {
            creature->SetSpeedFactor(1.0f);
            creature->SetGroundState(3);
        }
}

// ---- grabbing

void Rocker::OnGrabbed(int cursor)
{
    RigidBody::OnGrabbed(cursor);
    // Cursor 1 is stored as -199; UpdateControl makes it -99, then 1. Until then the rocker does
    // not steer.
    m_ControlCursor = cursor - GrabPendingStart;
    if (Game* game = GetGame() ? GetGame()->GetGame() : nullptr)
        game->SetHoldingPiece(2);
}

void Rocker::OnGrabReleased()
{
    RigidBody::OnGrabReleased();
    // The pointer was hidden when the cursor became valid, so a grab released while still pending
    // has nothing to show again.
    if (m_ControlCursor >= 0)
        if (UI::WidgetManager* ui = UI::WidgetManager::Inst())
            ui->ShowPointer(m_ControlCursor, true);
    m_ControlCursor = NoCursor;
}

// ---- per update

void Rocker::Update(float dt)
{
    Animated::Update(dt);
    if (!IsInGame() || !GetGame())
        return;
    VornObject* body = GetMainObject();
    // The steering methods and AbsorbSpin use the main object without testing it and rely on this
    // check.
    if (!body || !body->HasBody() || !m_FrictionMotor)
        return;
    // Damps per update, whatever dt is. It comes before the steering, so the controllers and
    // AbsorbSpin work from the reduced spin.
    body->SetAngularVelocity(body->GetAngularVelocity() * SpinKeptPerUpdate);
    UpdateControl(GetGame()->GetGame());
    AbsorbSpin();
}

void Rocker::UpdateControl(Game* game)
{
    if (m_ControlCursor < 0)
    {
        // Pending grabs lie below -50 for cursors up to 49; the idle value must stay between -50
        // and -1, or it would be counted up as a grab.
        if (m_ControlCursor < -50)
        {
            m_ControlCursor += GrabPendingStep;
            if (m_ControlCursor >= 0)
            {
                if (UI::WidgetManager* ui = UI::WidgetManager::Inst())
                    ui->ShowPointer(m_ControlCursor, false);
                const float tilt = game ? ComputeTiltAngle(*game, m_ControlCursor, true) : 0.0f;
                m_PreviousTarget = tilt;
                // SteerDirectly measures later tilt from this reading and adds it to the body's
                // angle at this moment, so the controller need not be held level when grabbing.
                m_TiltZero = tilt;
                m_AngleZero = GetBodyAngle();
            }
        }
        // Speed zero with a limited force acts as friction. Setting it here also cancels the speed
        // SteerDirectly left in the motor once the grab is released.
        Flatland::SetAngularMotor(m_FrictionMotor, 0.0f, FrictionForce);
        return;
    }
    if (!game)
        return;
    const float tilt = ComputeTiltAngle(*game, m_ControlCursor, false);
    if (m_DirectControl)
        SteerDirectly(tilt);
    else
        SteerByTorque(tilt);
}

// The tilt sets a push, not an angle to reach. Push and damping balance at a spin of 2.5 *
// sqrt(ForceCoeff) * tilt if nothing else acts: with a coefficient of 1 and a tilt of 0.4 the body
// settles at 1 radian per second.
void Rocker::SteerByTorque(float tilt)
{
    const float t = std::clamp(tilt, -Math::Pi / 2.0f, Math::Pi / 2.0f);
    m_PreviousTarget = t;
    VornObject* body = GetMainObject();
    const float w = body->GetAngularVelocity();
    body->AddTorque(TorqueScale * (5.0f * m_ForceCoeff * t - 2.0f * std::sqrt(m_ForceCoeff) * w));
}

void Rocker::SteerDirectly(float tilt)
{
    const float t = WrapAngle(tilt - m_TiltZero);
    const float d = WrapAngle(t - m_PreviousTarget);
    const float ratio = std::fabs(d) / ServoSmoothing;
    // Small changes are mostly hand tremor to be smoothed: a change of 0.1 gives 0.25 + 0.1 =
    // 0.35, so the target moves by 0.035.
    const float k = std::min(1.0f, ratio * ratio + ServoMinFollow);
    float target = WrapAngle(t - (1.0f - k) * d);
    m_PreviousTarget = target;
    target = WrapAngle(target + m_AngleZero);

    if (m_MaxAngle != 0.0f)
    {
        // The target stays in the half turn centred on the middle of the stops.
        const float lo = m_RestAngle + GetLowStop();
        const float hi = m_RestAngle + GetHighStop();
        const float mid = lo + WrapAngle(hi - lo) / 2.0f;
        const float opposite = mid + Math::Pi;
        // The error below takes the shorter way round, so a target behind the stops could drive
        // the body against the wrong one. It is moved to the nearer edge of the half turn: with
        // the middle at 0, a target of 2.5 is -0.64 from the opposite point and becomes pi/2.
        const float fromOpposite = WrapAngle(target - opposite);
        if (fromOpposite > 0.0f && fromOpposite < Math::Pi / 2.0f)
            target = mid - Math::Pi / 2.0f;
        else if (fromOpposite <= 0.0f && fromOpposite > -Math::Pi / 2.0f)
            target = mid + Math::Pi / 2.0f;
        target = WrapAngle(target);
    }

    const float a = GetBodyAngle();
    const float e = WrapAngle(target - a);
    float v = std::copysign(ServoSpeed * std::sqrt(std::fabs(e)), e);
    const float h = MyApp::GetStep() / 1000.0f;
    const float reached = a + v * h;
    // Near the target the square root is too fast for one step, so e / h closes the gap exactly.
    // With a 10 ms step, an error of 0.0025 asks for 0.5 rad/s, which would turn 0.005; the speed
    // becomes 0.25.
    if ((v > 0.0f && target < reached) || (v <= 0.0f && target >= reached))
        v = e / h;
    Flatland::SetAngularMotor(m_FrictionMotor, v, m_ForceCoeff * ServoForcePerCoeff);
}

// Pulls pieces inwards with a force linear in spin and distance: spin 2, distance 5, mass 3 and
// coefficient 1 give 30.
void Rocker::AbsorbSpin()
{
    VornObject* body = GetMainObject();
    const float w = std::fabs(body->GetAngularVelocity());
    const Math::Vec2 centre = GetBodyOrigin2D();
    const float reach = GetSize().x / 2.0f;
    for (const auto& entry : GetAvoidedCollisions().GetEntries())
    {
        auto* piece = Character::FindRigidBody(entry.first);
        if (!piece)
            continue;
        const Math::Vec2 d = centre - piece->GetBodyOrigin2D();
        const float distance = d.Length();
        // At distance zero there is no direction to pull in; from half the width outwards the
        // piece is left alone.
        if (distance <= 0.0f || distance >= reach)
            continue;
        piece->AddForce(d / distance * (m_CentrifugalAbsorptionCoeff * w * distance * piece->GetMass()), 0);
    }
}

// ---- the tilt reading

float Rocker::ComputeTiltAngle(Game& game, int cursor, bool reset)
{
    // A new grab must not be compared with the previous holder's tilt, so the jump test and the
    // hold are also skipped for this reading. If it is implausible, the result is 0.
    if (reset)
    {
        s_PreviousRawTilt = 0.0f;
        s_TiltHold = HoldUpdates;
        s_LastTilt = 0.0f;
    }
    float result = s_LastTilt;
    --s_TiltHold;
    const Math::Vec4& a = game.GetCursorAcceleration(cursor);
    const float lengthOff = std::fabs(Math::Vec3(a.x, a.y, a.z).Length() - RestGravity);
    const float z = std::fabs(a.z);
    // The tests are negated so that a NaN reading is refused too.
    if (!(lengthOff < PlausibleLengthSlack) || !(z < PlausibleZ))
    {
        Tprintf("Acceleration out of range");
        if (!(lengthOff < PlausibleLengthSlack))
            Tprintf(" length=%.1f", lengthOff);
        if (!(z < PlausibleZ))
            Tprintf(" z=%.1f", z);
        Tprintf("\n");
        s_TiltHold = HoldUpdates;
    }
    else
    {
        // Zero when the acceleration lies along +y. The difference can reach 3 pi / 2, hence the
        // wrap: (-1, -1) gives 5 pi / 4, which becomes -3 pi / 4.
        float angle = Math::Pi / 2.0f - std::atan2(a.y, a.x);
        if (angle < -Math::Pi)
            angle += Math::TwoPi;
        else if (angle > Math::Pi)
            angle -= Math::TwoPi;
        result = angle;
        if (std::fabs(angle - s_PreviousRawTilt) > MaxTiltJump && !reset)
        {
            Tprintf("Movement too fast\n");
            result = s_LastTilt;
            s_TiltHold = HoldUpdates;
        }
        s_PreviousRawTilt = angle;
    }
    if (s_TiltHold > 0 && !reset)
        result = s_LastTilt;
    result = std::clamp(result, -Math::Pi, Math::Pi);
    s_LastTilt = result;
    return result;
}

// ---- the editor's guide

void Rocker::DrawHelpers(Entities::Camera& /*camera*/, unsigned /*cameraUpdateFlags*/, bool /*fromEditor*/)
{
    const Math::Vec2 gravity = GetLevelGravity();
    LevelContext* context = GetContext();
    ColoredDrawBatch* batch = context ? context->ColoredBatch : nullptr;
    const float g = gravity.Length();
    if (!batch || !(g > 0.0001f))
        return;
    // The farthest a piece thrown at the capped speed can land on level ground, at 45 degrees: 60
    // squared / 9.8 is about 367. The ring is drawn 1.3 times as wide.
    const float range = m_MaxEjectVelocity * m_MaxEjectVelocity / g;
    const float radius = RingRangeScale * range;
    const Math::Vec3 origin = GetBodyOrigin();
    Math::Vec3 ring[RingPoints];
    for (unsigned i = 0; i < RingPoints; ++i)
    {
        const float angle = static_cast<float>(i) / static_cast<float>(RingPoints) * Math::TwoPi;
        ring[i] = origin + Math::Vec3(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
    }
    // The mask leaves at most 24 bits, which a float holds exactly, so the texture keeps scrolling
    // smoothly however long the clock has run.
    const float vStart = -static_cast<float>(TChronometer() & ClockMask) / 1000.0f;
    const System::EntityId material = m_RadiusMaterial.GetId();
    AddColoredRibbon(*batch, material, RingPoints, 1.0f, 1.0f, 1.0f, 0.5f, vStart, TextureStepPerUnit, ring,
                     1.0f, RingWidthBase + RingWidthPerForce * m_ForceCoeff);
    if (m_MaxAngle == 0.0f)
        return;
    const Math::Vec3 position = GetWorldPosition();
    const float angle = GetBodyAngle();
    const Math::Color red(1.0f, 0.0f, 0.0f, 0.5f);
    // Angle zero is the body upright, so these directions start from its local x axis: one arrow
    // for each arm, the second turned by pi to the other side.
    for (const float stop : {angle + GetLowStop(), angle + Math::Pi + GetHighStop()})
        AddArrow(position, Math::Vec3(std::cos(stop), std::sin(stop), 0.0f), 10.0f, 2.0f, 0.5f, vStart,
                 TextureStepPerUnit, *batch, material, red);
}

} // namespace Vorn
