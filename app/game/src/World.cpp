/*
 * Wraps an ODE world for physics in the x-y plane: gravity has no z part and hinges turn about z.
 * The setters pass straight to ODE, and the auto-disable ones give defaults that a body copies
 * when it is created, so they must be set before CreateBody(). Joints made here belong to no joint
 * group, so they last until destroyed singly or with the world.
 */
#include "Flatland/World.h"

#include "Flatland/Object.h"

namespace Flatland
{

World::World()
{
    m_World = dWorldCreate();
    dWorldSetAutoDisableLinearThreshold(m_World, 50.0f);
    dWorldSetAutoDisableAngularThreshold(m_World, 50.0f);
    dWorldSetAutoDisableSteps(m_World, 150);
    // With a time of 0 only the step count matters: a body must stay under both thresholds for 150
    // steps in a row before it is disabled.
    dWorldSetAutoDisableTime(m_World, 0.0f);
    m_ContactGroup = dJointGroupCreate(0);
}

World::~World()
{
    // The contact group goes first because dWorldDestroy() frees only the joints outside a group.
    dJointGroupDestroy(m_ContactGroup);
    dWorldDestroy(m_World);
}

void World::Step(float seconds)
{
    dWorldQuickStep(m_World, seconds);
}

void World::SetQuickStepIterations(std::int32_t iterations)
{
    dWorldSetQuickStepNumIterations(m_World, iterations);
}

void World::SetAutoDisableLinearThreshold(float threshold)
{
    dWorldSetAutoDisableLinearThreshold(m_World, threshold);
}

void World::SetCFM(float cfm)
{
    dWorldSetCFM(m_World, cfm);
}

void World::SetAutoDisable(bool enabled)
{
    dWorldSetAutoDisableFlag(m_World, enabled ? 1 : 0);
}

void World::SetERP(float erp)
{
    dWorldSetERP(m_World, erp);
}

void World::SetContactMaxCorrectingVel(float velocity)
{
    dWorldSetContactMaxCorrectingVel(m_World, velocity);
}

void World::SetContactSurfaceLayer(float depth)
{
    dWorldSetContactSurfaceLayer(m_World, depth);
}

void World::SetGravity(const Math::Vec2& gravity)
{
    dWorldSetGravity(m_World, gravity.x, gravity.y, 0.0f);
}

dBodyID World::CreateBody()
{
    return dBodyCreate(m_World);
}

dJointID World::CreateFixedJoint(Object* a, Object* b)
{
    dJointID joint = dJointCreateFixed(m_World, nullptr);
    dJointAttach(joint, a->GetBody(), b->GetBody());
    // Must follow dJointAttach(): it records the bodies' present relative pose as the one to hold.
    dJointSetFixed(joint);
    return joint;
}

dJointID World::CreateHinge(Object* a, Object* b, const Math::Vec2& anchor, float friction, float erp,
                            dJointID* motorOut)
{
    return CreateHingeBetween(a->GetBody(), b->GetBody(), anchor, friction, erp, motorOut);
}

dJointID World::CreateWorldHinge(Object* a, const Math::Vec2& anchor, float friction, float erp,
                                 dJointID* motorOut)
{
    return CreateHingeBetween(a->GetBody(), nullptr, anchor, friction, erp, motorOut);
}

dJointID World::CreateHingeBetween(dBodyID a, dBodyID b, const Math::Vec2& anchor, float friction, float erp,
                                   dJointID* motorOut)
{
    dJointID hinge = dJointCreateHinge(m_World, nullptr);
    // Anchor and axis are stored relative to the attached bodies, so the attach has to come first.
    // A null b ties the hinge to the static world.
    dJointAttach(hinge, a, b);
    dJointSetHingeAnchor(hinge, anchor.x, anchor.y, 0.0f);
    dJointSetHingeAxis(hinge, 0.0f, 0.0f, 1.0f);
    dJointSetERP(hinge, erp);
    if (friction == 0.0f)
    {
        if (motorOut)
            *motorOut = nullptr;
        return hinge;
    }
    // The motor is the hinge's rotational friction: it holds the relative spin at 0 with at most that
    // torque.
    dJointID motor = dJointCreateAMotor(m_World, nullptr);
    if (motorOut)
        *motorOut = motor;
    dJointAttach(motor, a, b);
    dJointSetAMotorNumAxes(motor, 1);
    // Axis 0 is anchored to the first body (the 1) and points along z, like the hinge's own axis.
    dJointSetAMotorAxis(motor, 0, 1, 0.0f, 0.0f, 1.0f);
    dJointSetAMotorParam(motor, dParamFMax, friction);
    dJointSetAMotorParam(motor, dParamVel, 0.0f);
    return hinge;
}

} // namespace Flatland
