// The physics world of one playing level: the engine world, this step's contact joints and the collision
// passes over the 2D shape world. The game advances it once per fixed step with PreStep, Step (seconds)
// and PostStep. Joints made here belong to the caller, who destroys them; bodies and joints still in the
// engine world go with it. Main thread only.
#pragma once

#include "Flatland/ContactList.h"
#include "Math/Vec2.h"

#include <ode/ode.h>

#include <cstdint>

namespace World2D
{
class IShape;
}

namespace Flatland
{

class IWorld2DWrapper;
class Object;

class World
{
public:
    // Sets the auto-disable thresholds (50 linear, 50 angular), steps (150) and time (0).
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // One quick step of the engine.
    void Step(float seconds);

    void SetQuickStepIterations(std::int32_t iterations);
    void SetAutoDisableLinearThreshold(float threshold);
    void SetCFM(float cfm);
    // Applies to bodies created afterwards.
    void SetAutoDisable(bool enabled);
    // Joints created afterwards take the new value; existing ones keep theirs.
    void SetERP(float erp);
    void SetContactMaxCorrectingVel(float velocity);
    void SetContactSurfaceLayer(float depth);
    void SetGravity(const Math::Vec2& gravity);

    dBodyID CreateBody();
    // Freezes the current relative pose of the two objects' bodies.
    dJointID CreateFixedJoint(Object* a, Object* b);
    // A hinge about z at the anchor that corrects its drift with its own erp. A friction other than 0 adds
    // an angular motor holding the relative spin at 0 with at most that torque; motorOut (when given) gets
    // the motor, or null without one.
    dJointID CreateHinge(Object* a, Object* b, const Math::Vec2& anchor, float friction, float erp,
                         dJointID* motorOut);
    // As CreateHinge against the static world.
    dJointID CreateWorldHinge(Object* a, const Math::Vec2& anchor, float friction, float erp,
                              dJointID* motorOut);

    // Empties the contact group and turns this step's close pairs into contact joints.
    void PreStep();
    // Sweeps fast bodies back to their first hit, caps their speed and moves their query shapes.
    void PostStep();
    // Collides one pair and makes joints for its contacts when both respond.
    void CollidePair(Object* a, Object* b);

    // Not owned; set before the first step.
    void SetShapeWorld(IWorld2DWrapper* shapeWorld) { m_ShapeWorld = shapeWorld; }
    IWorld2DWrapper* GetShapeWorld() const { return m_ShapeWorld; }
    dWorldID GetEngineWorld() const { return m_World; }
    dJointGroupID GetContactGroup() const { return m_ContactGroup; }
    // Contacts of the last pre-step.
    std::int32_t GetContactCount() const { return m_ContactCount; }

private:
    // CollidePair with each of b's cached lines as b's geometry in turn; b's geometry is the first line
    // afterwards.
    void CollideCachedLines(Object* a, Object* b);
    dJointID CreateHingeBetween(dBodyID a, dBodyID b, const Math::Vec2& anchor, float friction, float erp,
                                dJointID* motorOut);

    std::int32_t m_ContactCount = 0;
    dWorldID m_World = nullptr;
    dJointGroupID m_ContactGroup = nullptr;
    ContactList m_Contacts;
    IWorld2DWrapper* m_ShapeWorld = nullptr;
    std::int32_t m_PassStamp = 0;
};

// The sweep filter of the post-step; userData is the moving object. Objects that collide without response
// are passed through, and both sides' touch callbacks are told.
bool CastFilter(World2D::IShape* shape, IWorld2DWrapper* wrapper, void* userData);

} // namespace Flatland
