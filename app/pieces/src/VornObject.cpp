/*
 * Couples an ODE body with a 2D geometry and keeps their poses in step. The geometry holds the
 * object's position and direction, while the body sits apart from it by the body offset, turned
 * with that direction. SetPosition and SetTransform write both sides; velocities and forces go
 * straight to the body. The constructor accepts a null body or geometry, but many methods use them
 * unchecked, so such an object suits only calls that need neither. Update maintains the velocity
 * average and applies damping.
 */
#include "Vorn/VornObject.h"

#include "Flatland/BodyTransform.h"
#include "Flatland/World.h"
#include "Vorn/IPhysicsWorld.h"

#include <cmath>

namespace Vorn
{

namespace
{

float BodyMass(dBodyID body)
{
    dMass mass;
    dBodyGetMass(body, &mass);
    return mass.mass;
}

// Treats d as the x axis of a turned frame: offset.x runs along d and offset.y along its quarter
// turn. Offset (2, 0) with d (0, 1) gives (0, 2). A d that is not of unit length scales the
// result.
Math::Vec2 TurnedOffset(const Math::Vec2& offset, const Math::Vec2& d)
{
    return d * offset.x + d.RotatedPI2() * offset.y;
}

} // namespace

// Starting from the identity leaves the translation at zero, so a caller sets the position
// afterwards.
void MakeAxesMatrix(Math::Mat4& out, const Math::Vec2& xAxis, const Math::Vec2& yAxis)
{
    out = Math::Mat4::Identity;
    out.SetVector(0, Math::Vec3(xAxis.x, xAxis.y, 0.0f));
    out.SetVector(1, Math::Vec3(yAxis.x, yAxis.y, 0.0f));
    out.SetVector(2, Math::Vec3::Forward);
}

VornObject::VornObject(Flatland::Geometry* geometry, float angle, dBodyID body, IPhysicsWorld* physicsWorld,
                       RigidBody* owner, bool isStatic)
    : m_Body(body), m_Geometry(geometry), m_PhysicsWorld(physicsWorld), m_Owner(owner), m_IsStatic(isStatic)
{
    if (body)
    {
        Flatland::LinkBody(body, this);
        dMatrix3 rotation;
        dRFromAxisAndAngle(rotation, 0.0f, 0.0f, 1.0f, angle);
        const Math::Vec2 position = geometry ? geometry->GetPosition() : Math::Vec2();
        // The geometry is placed below; the pose setter does not notify it.
        dBodySetPose(body, position.x, position.y, rotation);
        // The density has to be applied first, since m_Mass is read back from the body.
        if (geometry)
            geometry->ApplyDensity(body, DefaultDensity);
        m_Density = DefaultDensity;
        m_Mass = BodyMass(body);
    }
    // The qualified call stores the position in the base only; this class's SetPosition would
    // write to m_Body, which may be null here.
    if (geometry)
        Flatland::Object::SetPosition(geometry->GetPosition());
}

VornObject::~VornObject()
{
    if (m_Body)
        dBodyDestroy(m_Body);
    // A cached line standing in as the geometry belongs to the object part.
    if (!IsCachedLine(m_Geometry))
        delete m_Geometry;
}

void VornObject::SetDensity(float density)
{
    m_Geometry->ApplyDensity(m_Body, density);
    m_Density = density;
    m_Mass = BodyMass(m_Body);
}

// The flag is tested before the callback, so an object with collisions off never asks it. Without
// a callback the answer is yes.
bool VornObject::CanCollideWith(Flatland::Object* other)
{
    if (!m_Collides)
        return false;
    return m_CollideCallback ? m_CollideCallback(this, other, m_CollideContext) : true;
}

bool VornObject::RespondsTo(Flatland::Object* other)
{
    if (!m_RespondsToContacts)
        return false;
    return m_ResponseCallback ? m_ResponseCallback(this, other, m_ResponseContext) : true;
}

void VornObject::SetAngle(float radians)
{
    dMatrix3 rotation;
    dRFromAxisAndAngle(rotation, 0.0f, 0.0f, 1.0f, radians);
    dBodySetRotation(m_Body, rotation);
}

Math::Vec2 VornObject::GetLinearVelocity() const
{
    const dReal* v = dBodyGetLinearVel(m_Body);
    return {v[0], v[1]};
}

Math::Vec2 VornObject::GetPointVelocity(const Math::Vec2& point) const
{
    dVector3 v;
    dBodyGetPointVel(m_Body, point.x, point.y, 0.0f, v);
    return {v[0], v[1]};
}

float VornObject::GetAutoDisableLinearThreshold() const
{
    return dBodyGetAutoDisableLinearThreshold(m_Body);
}

float VornObject::GetAutoDisableAngularThreshold() const
{
    return dBodyGetAutoDisableAngularThreshold(m_Body);
}

float VornObject::GetAngularVelocity() const
{
    return dBodyGetAngularVel(m_Body)[2];
}

void VornObject::SetAngularVelocity(float w)
{
    dBodySetAngularVel(m_Body, 0.0f, 0.0f, w);
}

void VornObject::ClearForce()
{
    dBodySetForce(m_Body, 0.0f, 0.0f, 0.0f);
}

bool VornObject::IsEnabled() const
{
    return dBodyIsEnabled(m_Body) != 0;
}

void VornObject::SetAutoDisable(bool autoDisable)
{
    dBodySetAutoDisableFlag(m_Body, autoDisable ? 1 : 0);
}

void VornObject::SetEnabled(bool enabled)
{
    if (enabled)
        dBodyEnable(m_Body);
    else
        dBodyDisable(m_Body);
}

// ODE does not step a disabled body, so a sleeping one is woken for the force to take effect. The
// other force and torque calls do the same.
void VornObject::AddForce(const Math::Vec2& force)
{
    dBodyAddForce(m_Body, force.x, force.y, 0.0f);
    dBodyEnable(m_Body);
}

void VornObject::AddTorque(float torque)
{
    dBodyAddTorque(m_Body, 0.0f, 0.0f, torque);
    dBodyEnable(m_Body);
}

// The position is relative to the body, but the force is in world directions.
void VornObject::AddForceAtRelPos(const Math::Vec2& relativePosition, const Math::Vec2& force)
{
    dBodyAddForceAtRelPos(m_Body, force.x, force.y, 0.0f, relativePosition.x, relativePosition.y, 0.0f);
    dBodyEnable(m_Body);
}

// Here both position and force are in world coordinates.
void VornObject::AddForceAtPos(const Math::Vec2& position, const Math::Vec2& force)
{
    dBodyAddForceAtPos(m_Body, force.x, force.y, 0.0f, position.x, position.y, 0.0f);
    dBodyEnable(m_Body);
}

void VornObject::SetGravityMode(bool gravity)
{
    dBodySetGravityMode(m_Body, gravity ? 1 : 0);
}

// The result lies between -pi and pi; direction (0, 1) gives pi / 2.
float VornObject::GetAngle() const
{
    const Math::Vec2& d = m_Geometry->GetDirection();
    return std::atan2(d.y, d.x);
}

Math::Vec2 VornObject::BodyPositionFor(const Math::Vec2& position) const
{
    return position + TurnedOffset(GetBodyOffset(), m_Geometry->GetDirection());
}

// The body keeps its own z, and the geometry takes the position without the offset.
void VornObject::SetPosition(const Math::Vec2& position)
{
    const Math::Vec2 bodyPosition = BodyPositionFor(position);
    dBodySetPosition(m_Body, bodyPosition.x, bodyPosition.y, dBodyGetPosition(m_Body)[2]);
    m_Geometry->SetPosition(position);
}

// The offset must be stored before SetPosition, which reads it to place the body again around the
// same object position.
void VornObject::SetBodyOffset(const Math::Vec2& offset)
{
    Flatland::Object::SetBodyOffset(offset);
    SetPosition(GetPosition());
}

Math::Mat4 VornObject::GetTransform(float z) const
{
    const Math::Vec2& d = m_Geometry->GetDirection();
    const Math::Vec2& p = m_Geometry->GetPosition();
    Math::Mat4 out;
    MakeAxesMatrix(out, d, d.RotatedPI2());
    out.SetPosition(Math::Vec3(p.x, p.y, z));
    return out;
}

// Unlike GetTransform, which is built from the geometry, this starts from the body's pose and
// takes off the offset that BodyPositionFor adds.
Math::Mat4 VornObject::GetBodyTransform() const
{
    Math::Mat4 out;
    Flatland::GetBodyTransform(out, m_Body);
    const Math::Vec2 offset = TurnedOffset(GetBodyOffset(), m_Geometry->GetDirection());
    const Math::Vec3 position = out.GetPosition();
    out.SetPosition(Math::Vec3(position.x - offset.x, position.y - offset.y, position.z));
    return out;
}

void VornObject::SetTransform(const Math::Mat4& m)
{
    // The first row is the new x axis and becomes the geometry's direction as it is, without
    // normalising. The offset is turned by this new direction because the geometry still holds the
    // old one until the end.
    const Math::Vec2 d(m(0, 0), m(0, 1));
    const Math::Vec2 offset = TurnedOffset(GetBodyOffset(), d);
    Math::Mat4 body = m;
    const Math::Vec3 translation = m.GetPosition();
    body.SetPosition(Math::Vec3(translation.x + offset.x, translation.y + offset.y, 0.0f));
    body.SetVector(2, Math::Vec3::Forward);
    Flatland::SetBodyTransform(m_Body, body);
    m_Geometry->SetPosition(Math::Vec2(translation.x, translation.y));
    m_Geometry->SetDirection(d);
}

void VornObject::SetFixed(bool fixed)
{
    if (fixed)
    {
        // A second call must not create another joint, as only one handle is kept for destroying
        // it.
        if (m_FixedJoint)
            return;
        m_FixedJoint = dJointCreateFixed(m_PhysicsWorld->GetPhysicsWorld().GetEngineWorld(), nullptr);
        // A null second body ties the joint to the static world. dJointSetFixed records the
        // current pose as the one to hold, so it has to follow the attach.
        dJointAttach(m_FixedJoint, m_Body, nullptr);
        dJointSetFixed(m_FixedJoint);
        // m_Density and m_Mass keep the body's own values for unfixing and impacts.
        if (m_Geometry && m_AdjustMassWhenFixed)
            m_Geometry->ApplyDensity(m_Body, FixedDensity);
        return;
    }
    if (!m_FixedJoint)
        return;
    dJointDestroy(m_FixedJoint);
    m_FixedJoint = nullptr;
    // SetDensity rebuilds the mass from the kept m_Density, undoing FixedDensity.
    if (m_Geometry && m_AdjustMassWhenFixed)
        SetDensity(m_Density);
}

// Deactivating both disables and fixes the body: a later AddForce enables it again, but the joint
// still holds it in place.
void VornObject::SetActive(bool active)
{
    SetEnabled(active);
    SetFixed(!active);
}

void VornObject::ResetHistory()
{
    m_HistoryStart = 0;
    m_HistoryCount = 0;
}

// Once full, the start moves on and the newest value overwrites the oldest. If HistorySize were 4,
// start 0 would become 1 and the write would go to (1 + 4 - 1) % 4 = 0. The storage exists only
// while the history is enabled, so callers check that first.
void VornObject::PushHistory(const Math::Vec2& velocity)
{
    ++m_HistoryCount;
    if (m_HistoryCount > HistorySize)
    {
        m_HistoryCount = HistorySize;
        m_HistoryStart = (m_HistoryStart + 1) % HistorySize;
    }
    m_VelocityHistory[(m_HistoryStart + m_HistoryCount - 1) % HistorySize] = velocity;
}

// Old samples are dropped so that the average does not mix velocities from before the change. With
// the history on, historyValue seeds it with one sample.
void VornObject::SetLinearVelocity(const Math::Vec2& velocity, const Math::Vec2* historyValue)
{
    dBodySetLinearVel(m_Body, velocity.x, velocity.y, 0.0f);
    dBodyEnable(m_Body);
    ResetHistory();
    if (m_HistoryEnabled && historyValue)
        PushHistory(*historyValue);
}

void VornObject::SetVelocityHistory(bool on)
{
    if (on && !m_HistoryEnabled)
        m_VelocityHistory.resize(HistorySize);
    else if (!on && m_HistoryEnabled)
        m_VelocityHistory.clear();
    ResetHistory();
    m_HistoryEnabled = on;
}

void VornObject::Update(float /*dt*/)
{
    if (m_HistoryEnabled)
    {
        // Pushing before averaging keeps m_HistoryCount at one or more, so the division below is
        // defined. Samples (2, 0) and (4, 0) average to (3, 0).
        PushHistory(GetLinearVelocity());
        Math::Vec2 sum;
        for (std::uint32_t i = 0; i < m_HistoryCount; ++i)
            sum += m_VelocityHistory[(m_HistoryStart + i) % HistorySize];
        m_AverageVelocity = sum / static_cast<float>(m_HistoryCount);
    }
    // The factor applies once per Update, whatever the time step: 0.9 turns a speed of 10 into 9.
    // A factor of 1 skips the block, which would otherwise enable the body on each update and keep
    // it from sleeping.
    if (m_LinearDamping != 1.0f)
    {
        const Math::Vec2 v = GetLinearVelocity() * m_LinearDamping;
        dBodySetLinearVel(m_Body, v.x, v.y, 0.0f);
        dBodyEnable(m_Body);
        ResetHistory();
    }
    if (m_AngularDamping != 1.0f)
        dBodySetAngularVel(m_Body, 0.0f, 0.0f, GetAngularVelocity() * m_AngularDamping);
}

float VornObject::ComputeImpact(VornObject* a, VornObject* b)
{
    const float energyA = a->m_Mass * a->GetLinearVelocity().LengthSq();
    const float energyB = b->m_Mass * b->GetLinearVelocity().LengthSq();
    return 0.08f * a->m_ImpactScale * b->m_ImpactScale * std::sqrt(0.5f * (energyA - energyB));
}

} // namespace Vorn
