// A platform that turns about a pivot: at level start a hinge ties its body to the static world at
// PivotOffset, with a friction motor and, unless MaxAngle is 0, stops either side of its level-start
// angle. A controllable rocker is taken by a cursor and steered by that cursor's tilt, by torque or, with
// DirectControl, by driving the motor after the change of tilt since the grab. Pieces touching it are
// pulled towards its centre as it spins, leave it at no more than MaxEjectVelocity, and creatures walk at
// half speed on it.
//
// Control starts two updates after the grab; a release before that never takes control. The tilt reading
// is shared by every rocker (one cursor steers at a time).
#pragma once

#include "Math/Vec2.h"
#include "New3D/DX8Material.h"
#include "System/ManagedPointer.h"
#include "Vorn/Animated.h"

#include <ode/ode.h>

namespace Vorn
{

class Game;

class Rocker : public Animated
{
    CF_DECLARE_CLASS(Rocker, Animated, 0xB5FC0614)
public:
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;

    // The widest swing a level plays with (pi/2 - 0.05); larger stored values are lowered at level start.
    static constexpr float WidestAngle = 1.520796f;
    static constexpr float FrictionForce = 6000.0f;
    static constexpr float HingeErp = 0.17f;
    static constexpr float SpinKeptPerUpdate = 0.99f;
    static constexpr float TouchSpeedFactor = 0.5f;
    // The control cursor while nobody steers.
    static constexpr int NoCursor = -1;

    // The tilt of the cursor's controller in radians (0 upright, -pi to pi), frozen for this reading and
    // the next after an implausible acceleration or a jump above 1 rad; reset starts afresh at 0.
    static float ComputeTiltAngle(Game& game, int cursor, bool reset);
    // The body's angle in the plane, from its world transform (0: as placed unturned).
    float GetBodyAngle() const;

    // ---- the piece's operations

    void OnGameStart(IPhysicsWorld* world) override;
    // dt in milliseconds.
    void Update(float dt) override;
    void DrawHelpers(Entities::Camera& camera, unsigned cameraUpdateFlags, bool fromEditor) override;
    int GetInteractionType() override { return m_Controllable ? 3 : 0; }
    void OnGrabbed(int cursor) override;
    void OnGrabReleased() override;
    void OnAvoidCollisionEnded(RigidBody* piece) override;
    void OnTouch(System::EntityId sender, const Msg::Message& message);

    // -1 free; below -50 a grab pending; the steering cursor otherwise.
    int GetControlCursor() const { return m_ControlCursor; }
    // Null before level start.
    dJointID GetHinge() const { return m_Hinge; }
    dJointID GetFrictionMotor() const { return m_FrictionMotor; }
    float GetRestAngle() const { return m_RestAngle; }
    float GetPreviousTarget() const { return m_PreviousTarget; }

    // ---- properties

    const Math::Vec2& GetPivotOffset() const { return m_PivotOffset; }
    void SetPivotOffset(const Math::Vec2& offset) { m_PivotOffset = offset; }
    const bool& GetControllable() const { return m_Controllable; }
    // Also anchors the piece: the game keeps only anchored pieces on a cursor.
    void SetControllable(const bool& on);
    const bool& GetDirectControl() const { return m_DirectControl; }
    void SetDirectControl(const bool& on) { m_DirectControl = on; }
    const float& GetForceCoeff() const { return m_ForceCoeff; }
    void SetForceCoeff(const float& value) { m_ForceCoeff = value; }
    const float& GetMaxEjectVelocity() const { return m_MaxEjectVelocity; }
    void SetMaxEjectVelocity(const float& value) { m_MaxEjectVelocity = value; }
    // Radians.
    const float& GetMaxAngle() const { return m_MaxAngle; }
    void SetMaxAngle(const float& value) { m_MaxAngle = value; }
    const float& GetAngleLimitOffset() const { return m_AngleLimitOffset; }
    void SetAngleLimitOffset(const float& value) { m_AngleLimitOffset = value; }
    const float& GetCentrifugalAbsorptionCoeff() const { return m_CentrifugalAbsorptionCoeff; }
    void SetCentrifugalAbsorptionCoeff(const float& value) { m_CentrifugalAbsorptionCoeff = value; }
    const MaterialHandle& GetRadiusMaterial() const { return m_RadiusMaterial; }
    void SetRadiusMaterial(const MaterialHandle& material) { m_RadiusMaterial = material; }

private:
    // One update of the control state: the pending grab, the torque or the servo, else the resting motor.
    void UpdateControl(Game* game);
    void SteerByTorque(float tilt);
    void SteerDirectly(float tilt);
    void AbsorbSpin();
    // The stops' angles either side of the rest angle.
    float GetLowStop() const { return -2.0f * m_MaxAngle * m_AngleLimitOffset; }
    float GetHighStop() const { return 2.0f * m_MaxAngle * (1.0f - m_AngleLimitOffset); }

    Math::Vec2 m_PivotOffset{0.0f, 0.0f};
    bool m_Controllable = true;
    bool m_DirectControl = false;
    float m_ForceCoeff = 1.0f;
    float m_MaxEjectVelocity = 60.0f;
    float m_MaxAngle = 70.0f;
    float m_AngleLimitOffset = 0.5f;
    float m_CentrifugalAbsorptionCoeff = 1.0f;
    MaterialHandle m_RadiusMaterial;

    int m_ControlCursor = NoCursor;
    dJointID m_Hinge = nullptr;
    dJointID m_FrictionMotor = nullptr;
    float m_RestAngle = 0.0f;
    float m_PreviousTarget = 0.0f;
    float m_TiltZero = 0.0f;
    float m_AngleZero = 0.0f;
};

} // namespace Vorn
