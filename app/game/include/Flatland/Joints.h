// The engine's bodies and joints as the vehicle-like pieces build them: bare bodies, sliders, hinges and
// angular motors between two bodies, fixed joints that are attached and detached during play, and the
// force a joint's feedback record reports. Pieces outside the collision layer reach the engine only
// through these. Joints made here belong to the caller (Flatland::DestroyJoint); bare bodies too.
#pragma once

#include "Math/Vec2.h"

#include <ode/ode.h>

namespace Flatland
{

class World;

// A body without geometry at (position, 0) with a copy of the source body's mass.
dBodyID CreateBodyWithMassOf(World& world, dBodyID source, const Math::Vec2& position);
// Detaches every joint of the body and takes it out of the engine world; null does nothing.
void DestroyBody(dBodyID body);
// Whether a joint links the two bodies.
bool AreConnected(dBodyID a, dBodyID b);
// The same, leaving out this step's contact joints, which live until the next pre-step.
bool AreJoinedExcludingContacts(dBodyID a, dBodyID b);
// Whether a joint other than a contact joins the body to a second body for which `test` answers true;
// joints to the static world are left out.
bool IsJoinedToBody(dBodyID body, bool (*test)(dBodyID other, void* context), void* context);

// A slider between the two bodies along the axis (in the plane), with its own erp and stops lo..hi. At a
// stop the engine pushes a motor that drives away from it with its whole force in one step, which throws
// light bodies about; `stopPush` (0 to 1) is the part of that force it uses.
dJointID CreateSlider(World& world, dBodyID a, dBodyID b, const Math::Vec2& axis, float erp, float lo,
                      float hi, float stopPush);
// The slider's motor: target rate and the force it may use (0: none).
void SetSliderMotor(dJointID slider, float velocity, float maxForce);
float GetSliderPosition(dJointID slider);
float GetSliderPositionRate(dJointID slider);

// A hinge about z at (anchor, 0) between the two bodies, with its own erp.
dJointID CreateBodyHinge(World& world, dBodyID a, dBodyID b, const Math::Vec2& anchor, float erp);
// Radians.
void SetHingeStops(dJointID hinge, float lo, float hi);
float GetHingeAngle(dJointID hinge);
// Where the hinge is anchored on its first body, in the plane.
Math::Vec2 GetHingeAnchor(dJointID hinge);

// A one-axis angular motor about z, relative to the first body, at rest with at most maxTorque.
dJointID CreateAngularMotor(World& world, dBodyID a, dBodyID b, float maxTorque);
// Target spin (radians a second) and the torque it may use.
void SetAngularMotor(dJointID motor, float velocity, float maxTorque);
void SetAngularMotorMaxTorque(dJointID motor, float maxTorque);

// A fixed joint linked to no body.
dJointID CreateDetachedFixedJoint(World& world);
// Links the fixed joint to the two bodies and freezes their current relative pose.
void AttachFixedJoint(dJointID joint, dBodyID a, dBodyID b);
// Links the joint to nothing.
void DetachJoint(dJointID joint);
// Whether the joint is linked to a body.
bool IsJointAttached(dJointID joint);

// The joint's user pointer.
void SetJointData(dJointID joint, void* data);

// |force on the first body| + |force on the second|, as the record holds them after a step; 0 for none.
float GetFeedbackForce(const dJointFeedback* feedback);

} // namespace Flatland
