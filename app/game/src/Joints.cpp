/*
 * Wraps the physics engine's bodies and joints for a flat world: positions and slider axes have z
 * = 0, and turning is about the z axis. The create functions attach the bodies before setting
 * anchors and axes, because the engine stores these relative to the bodies as they stand at that
 * moment. That pose is also the zero from which slider positions and hinge angles are measured.
 */
#include "Flatland/Joints.h"

#include "Flatland/World.h"

#include <cmath>

namespace Flatland
{

namespace
{

float Length3(const dVector3 v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

dBodyID CreateBodyWithMassOf(World& world, dBodyID source, const Math::Vec2& position)
{
    dBodyID body = world.CreateBody();
    dBodySetPosition(body, position.x, position.y, 0.0f);
    dMass mass;
    dMassSetZero(&mass);
    dBodyGetMass(source, &mass);
    dBodySetMass(body, &mass);
    return body;
}

void DestroyBody(dBodyID body)
{
    if (body)
        dBodyDestroy(body);
}

// Contact joints count here, so two bodies that merely touch are connected;
// AreJoinedExcludingContacts leaves them out.
bool AreConnected(dBodyID a, dBodyID b)
{
    return a && b && dAreConnected(a, b) != 0;
}

bool AreJoinedExcludingContacts(dBodyID a, dBodyID b)
{
    return a && b && dAreConnectedExcluding(a, b, dJointTypeContact) != 0;
}

bool IsJoinedToBody(dBodyID body, bool (*test)(dBodyID other, void* context), void* context)
{
    if (!body)
        return false;
    const int count = dBodyGetNumJoints(body);
    for (int i = 0; i < count; ++i)
    {
        dJointID joint = dBodyGetJoint(body, i);
        if (dJointGetType(joint) == dJointTypeContact)
            continue;
        dBodyID first = dJointGetBody(joint, 0);
        // The body may be on either side of the joint. The other side is null when the joint ties
        // it to the static world, and such a joint is passed over.
        dBodyID other = first == body ? dJointGetBody(joint, 1) : first;
        if (other && test(other, context))
            return true;
    }
    return false;
}

dJointID CreateSlider(World& world, dBodyID a, dBodyID b, const Math::Vec2& axis, float erp, float lo,
                      float hi, float stopPush)
{
    dJointID slider = dJointCreateSlider(world.GetEngineWorld(), nullptr);
    dJointAttach(slider, a, b);
    dJointSetSliderAxis(slider, axis.x, axis.y, 0.0f);
    dJointSetERP(slider, erp);
    dJointSetSliderParam(slider, dParamLoStop, lo);
    dJointSetSliderParam(slider, dParamHiStop, hi);
    dJointSetSliderParam(slider, dParamFudgeFactor, stopPush);
    return slider;
}

// A maxForce of 0 switches the motor off, whatever the velocity.
void SetSliderMotor(dJointID slider, float velocity, float maxForce)
{
    dJointSetSliderParam(slider, dParamVel, velocity);
    dJointSetSliderParam(slider, dParamFMax, maxForce);
}

float GetSliderPosition(dJointID slider)
{
    return dJointGetSliderPosition(slider);
}

float GetSliderPositionRate(dJointID slider)
{
    return dJointGetSliderPositionRate(slider);
}

dJointID CreateBodyHinge(World& world, dBodyID a, dBodyID b, const Math::Vec2& anchor, float erp)
{
    dJointID hinge = dJointCreateHinge(world.GetEngineWorld(), nullptr);
    dJointAttach(hinge, a, b);
    dJointSetHingeAnchor(hinge, anchor.x, anchor.y, 0.0f);
    dJointSetHingeAxis(hinge, 0.0f, 0.0f, 1.0f);
    dJointSetERP(hinge, erp);
    return hinge;
}

void SetHingeStops(dJointID hinge, float lo, float hi)
{
    // Setting lo above the current hi is ignored by the engine: open the range first.
    dJointSetHingeParam(hinge, dParamLoStop, -dInfinity);
    // Going from -1..0 to 0.5..1, hi becomes 1 first, so that 0.5 is below it when lo follows.
    // Going to -3..-2, the opened lo lets hi drop to -2.
    dJointSetHingeParam(hinge, dParamHiStop, hi);
    dJointSetHingeParam(hinge, dParamLoStop, lo);
}

float GetHingeAngle(dJointID hinge)
{
    return dJointGetHingeAngle(hinge);
}

Math::Vec2 GetHingeAnchor(dJointID hinge)
{
    dVector3 anchor;
    dJointGetHingeAnchor(hinge, anchor);
    return Math::Vec2(static_cast<float>(anchor[0]), static_cast<float>(anchor[1]));
}

dJointID CreateAngularMotor(World& world, dBodyID a, dBodyID b, float maxTorque)
{
    dJointID motor = dJointCreateAMotor(world.GetEngineWorld(), nullptr);
    dJointAttach(motor, a, b);
    dJointSetAMotorNumAxes(motor, 1);
    // The axis is tied to the first body, so the attach has to come before it.
    dJointSetAMotorAxis(motor, 0, 1, 0.0f, 0.0f, 1.0f);
    // With a target velocity of 0 the motor acts as a brake, resisting relative turning with up to
    // maxTorque.
    SetAngularMotor(motor, 0.0f, maxTorque);
    return motor;
}

void SetAngularMotor(dJointID motor, float velocity, float maxTorque)
{
    dJointSetAMotorParam(motor, dParamVel, velocity);
    dJointSetAMotorParam(motor, dParamFMax, maxTorque);
}

void SetAngularMotorMaxTorque(dJointID motor, float maxTorque)
{
    dJointSetAMotorParam(motor, dParamFMax, maxTorque);
}

dJointID CreateDetachedFixedJoint(World& world)
{
    return dJointCreateFixed(world.GetEngineWorld(), nullptr);
}

void AttachFixedJoint(dJointID joint, dBodyID a, dBodyID b)
{
    dJointAttach(joint, a, b);
    // Fixes the bodies in their present relative pose, so they must be in place before the call;
    // attaching again later takes the pose of that moment.
    dJointSetFixed(joint);
}

void DetachJoint(dJointID joint)
{
    dJointAttach(joint, nullptr, nullptr);
}

bool IsJointAttached(dJointID joint)
{
    // One body is enough: a joint between a body and the static world counts as attached.
    return dJointGetBody(joint, 0) != nullptr || dJointGetBody(joint, 1) != nullptr;
}

void SetJointData(dJointID joint, void* data)
{
    dJointSetData(joint, data);
}

float GetFeedbackForce(const dJointFeedback* feedback)
{
    // Adds the lengths of the two forces, not their vectors, which would cancel: (3, 4, 0) and
    // (-3, -4, 0) give 10. Torques are left out, and no feedback gives 0.
    return feedback ? Length3(feedback->f1) + Length3(feedback->f2) : 0.0f;
}

} // namespace Flatland
