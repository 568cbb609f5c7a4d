// The game's collision object: one engine body (none for the objects of static bodies), one owned
// geometry that gives it its 2D shape, and the rigid body that owns it. It adds what play needs: a fixed
// joint that pins the body, a ring of recent velocities with their average, per-step damping, an impact
// measure for contact effects, and moves that keep the body's offset from the geometry. The owning piece
// creates its objects at level start and deletes them; an object deletes its body and its geometry.
#pragma once

#include "Flatland/Object.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "System/TVector.h"

#include <cstdint>

namespace Vorn
{

class IPhysicsWorld;
class RigidBody;
class VornObject;

// A filter asked by CanCollideWith or RespondsTo, with the context it was installed with.
using ObjectPredicate = bool (*)(VornObject* self, Flatland::Object* other, void* context);

// Identity with rows x axis, y axis and the forward axis.
void MakeAxesMatrix(Math::Mat4& out, const Math::Vec2& xAxis, const Math::Vec2& yAxis);

class VornObject final : public Flatland::Object
{
public:
    static constexpr std::uint32_t HistorySize = 4;
    static constexpr float DefaultDensity = 5.0f;
    // The density that makes a pinned body immovable in contacts.
    static constexpr float FixedDensity = 1e8f;

    // geometry (owned) and body may be null; the angle (radians about z) places the body only.
    VornObject(Flatland::Geometry* geometry, float angle, dBodyID body, IPhysicsWorld* physicsWorld,
               RigidBody* owner, bool isStatic);
    ~VornObject();

    const Flatland::Geometry* GetGeometry() const override { return m_Geometry; }
    Flatland::Geometry* GetGeometry() override { return m_Geometry; }
    bool HasBody() const override { return m_Body != nullptr; }
    dBodyID GetBody() const override { return m_Body; }
    void SetDensity(float density) override;
    bool CanCollideWith(Flatland::Object* other) override;
    bool RespondsTo(Flatland::Object* other) override;
    // The previous geometry is not freed.
    void SetGeometry(Flatland::Geometry* geometry) override { m_Geometry = geometry; }
    // True without a body.
    bool IsDisabled() const { return m_Disabled || !HasBody(); }
    void SetDisabled(bool disabled) { m_Disabled = disabled; }

    // ---- the body (these need one)

    // Radians about z.
    void SetAngle(float radians);
    float GetMass() const { return m_Mass; }
    Math::Vec2 GetLinearVelocity() const;
    Math::Vec2 GetPointVelocity(const Math::Vec2& point) const;
    const Math::Vec2& GetAverageVelocity() const { return m_AverageVelocity; }
    float GetAutoDisableLinearThreshold() const;
    float GetAutoDisableAngularThreshold() const;
    float GetAngularVelocity() const;
    // Does not wake the body.
    void SetAngularVelocity(float w);
    void ClearForce();
    bool IsEnabled() const;
    void SetAutoDisable(bool autoDisable);
    void SetEnabled(bool enabled);
    // The four force operations wake the body.
    void AddForce(const Math::Vec2& force);
    void AddTorque(float torque);
    void AddForceAtRelPos(const Math::Vec2& relativePosition, const Math::Vec2& force);
    void AddForceAtPos(const Math::Vec2& position, const Math::Vec2& force);
    void SetGravityMode(bool gravity);
    // Radians, from the geometry direction.
    float GetAngle() const;
    // Keeps the body's z.
    void SetPosition(const Math::Vec2& position);
    // The body follows the new offset at once.
    void SetBodyOffset(const Math::Vec2& offset);
    // The geometry's frame at height z.
    Math::Mat4 GetTransform(float z) const;
    // The body's frame with the body offset taken out.
    Math::Mat4 GetBodyTransform() const;
    // Geometry and body take the frame, the body keeping its offset; the body's z becomes 0.
    void SetTransform(const Math::Mat4& m);
    // Pins the body to the static world (and makes it heavy) or frees it; twice does nothing.
    void SetFixed(bool fixed);
    // Inactive: asleep and pinned.
    void SetActive(bool active);
    // Wakes the body and empties the history; a history value, when given, becomes its only entry.
    void SetLinearVelocity(const Math::Vec2& velocity, const Math::Vec2* historyValue = nullptr);
    void SetVelocityHistory(bool on);
    // Once per step (dt unused): the history, then the damping.
    void Update(float dt);

    // How hard a hits b; not a number when b carries more kinetic energy, which fails every threshold.
    static float ComputeImpact(VornObject* a, VornObject* b);

    bool IsFixed() const { return m_FixedJoint != nullptr; }
    void SetAdjustMassWhenFixed(bool adjust) { m_AdjustMassWhenFixed = adjust; }
    bool IsHistoryEnabled() const { return m_HistoryEnabled; }
    std::uint32_t GetHistoryCount() const { return m_HistoryCount; }
    void SetRespondsToContacts(bool responds) { m_RespondsToContacts = responds; }
    bool GetRespondsToContacts() const { return m_RespondsToContacts; }
    void SetCollides(bool collides) { m_Collides = collides; }
    float GetDensity() const { return m_Density; }
    float GetLinearDamping() const { return m_LinearDamping; }
    void SetLinearDamping(float factor) { m_LinearDamping = factor; }
    float GetAngularDamping() const { return m_AngularDamping; }
    void SetAngularDamping(float factor) { m_AngularDamping = factor; }
    float GetImpactScale() const { return m_ImpactScale; }
    void SetImpactScale(float scale) { m_ImpactScale = scale; }
    void SetResponseCallback(ObjectPredicate callback, void* context)
    {
        m_ResponseCallback = callback;
        m_ResponseContext = context;
    }
    ObjectPredicate GetResponseCallback() const { return m_ResponseCallback; }
    void SetCollideCallback(ObjectPredicate callback, void* context)
    {
        m_CollideCallback = callback;
        m_CollideContext = context;
    }
    ObjectPredicate GetCollideCallback() const { return m_CollideCallback; }
    RigidBody* GetOwner() const { return m_Owner; }
    std::int32_t GetId() const { return m_Id; }
    void SetId(std::int32_t id) { m_Id = id; }
    bool IsStatic() const { return m_IsStatic; }

private:
    void ResetHistory();
    void PushHistory(const Math::Vec2& velocity);
    // The body position for a geometry position, with the offset turned by the geometry direction.
    Math::Vec2 BodyPositionFor(const Math::Vec2& position) const;

    dBodyID m_Body;
    Flatland::Geometry* m_Geometry;
    dJointID m_FixedJoint = nullptr;
    bool m_AdjustMassWhenFixed = true;
    IPhysicsWorld* m_PhysicsWorld;
    System::TVector<Math::Vec2> m_VelocityHistory;
    std::uint32_t m_HistoryStart = 0;
    std::uint32_t m_HistoryCount = 0;
    Math::Vec2 m_AverageVelocity;
    bool m_HistoryEnabled = false;
    bool m_RespondsToContacts = true;
    bool m_Collides = true;
    bool m_Disabled = false;
    float m_Density = DefaultDensity;
    float m_Mass = 0.0f;
    float m_LinearDamping = 1.0f;
    float m_AngularDamping = 1.0f;
    float m_ImpactScale = 1.0f;
    ObjectPredicate m_ResponseCallback = nullptr;
    void* m_ResponseContext = nullptr;
    ObjectPredicate m_CollideCallback = nullptr;
    void* m_CollideContext = nullptr;
    RigidBody* m_Owner;
    std::int32_t m_Id = 0;
    bool m_IsStatic;
};

} // namespace Vorn
