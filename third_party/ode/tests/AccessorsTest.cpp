// The accessors our collision layer uses: the body's geom link, the world's
// body list and a fixed joint's stored offset.
#include "OdeWorldTest.h"

#include <ode/ode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace OdeTest
{
namespace
{

using AccessorsTest = OdeWorldTest;

std::vector<dBodyID> BodiesInWorldOrder(dWorldID world)
{
    std::vector<dBodyID> bodies;
    for (dBodyID body = dWorldGetFirstBody(world); body; body = dBodyGetNextInWorld(body))
    {
        bodies.push_back(body);
    }
    return bodies;
}

TEST_F(AccessorsTest, GeomLinkHoldsWhatWasStored)
{
    dBodyID body = CreateBody(0, 0, 0);
    EXPECT_EQ(dBodyGetFirstGeom(body), nullptr);

    StandInGeom& geom = CreateLinkedStandIn(body);
    EXPECT_EQ(FromGeom(dBodyGetFirstGeom(body)), &geom);
    EXPECT_EQ(geom.movedCount, 0);

    dBodySetFirstGeom(body, nullptr);
    EXPECT_EQ(dBodyGetFirstGeom(body), nullptr);
    dBodySetPosition(body, 1, 0, 0);
    EXPECT_EQ(geom.movedCount, 0);
}

TEST_F(AccessorsTest, BodyWalkFollowsTheEngineListNewestFirst)
{
    EXPECT_TRUE(BodiesInWorldOrder(world).empty());
    dBodyID first = CreateBody(0, 0, 0);
    dBodyID second = CreateBody(1, 0, 0);
    dBodyID third = CreateBody(2, 0, 0);
    EXPECT_EQ(BodiesInWorldOrder(world), (std::vector<dBodyID>{third, second, first}));

    dBodyDestroy(second);
    EXPECT_EQ(BodiesInWorldOrder(world), (std::vector<dBodyID>{third, first}));
}

TEST_F(AccessorsTest, FixedOffsetIsTheFirstBodysOffsetInItsOwnFrame)
{
    dBodyID a = CreateBody(1, 0, 0);
    dBodyID b = CreateBody(3, 0, 0);
    dMatrix3 quarterTurn;
    dRFromAxisAndAngle(quarterTurn, 0, 0, 1, static_cast<dReal>(M_PI / 2));
    dBodySetRotation(a, quarterTurn);
    dJointID joint = dJointCreateFixed(world, nullptr);
    dJointAttach(joint, a, b);
    dJointSetFixed(joint);

    dVector3 offset;
    dJointGetFixedOffset(joint, offset);
    // a - b = (-2, 0, 0) in the world; a is turned a quarter about z.
    EXPECT_NEAR(offset[0], 0, 1e-6f);
    EXPECT_NEAR(offset[1], 2, 1e-6f);
    EXPECT_NEAR(offset[2], 0, 1e-6f);
}

TEST_F(AccessorsTest, WrittenFixedOffsetIsWhatTheSolverHolds)
{
    // Fixed to the world, the offset is the body's target position.
    dBodyID body = CreateBody(0, 0, 0);
    dJointID joint = dJointCreateFixed(world, nullptr);
    dJointAttach(joint, body, nullptr);
    dJointSetFixed(joint);

    dJointSetFixedOffset(joint, 1, -2, 0);
    dVector3 offset;
    dJointGetFixedOffset(joint, offset);
    EXPECT_FLOAT_EQ(offset[0], 1);
    EXPECT_FLOAT_EQ(offset[1], -2);
    QuickStep();

    // One step closes the joint's ERP share (the world's 0.2) of the gap.
    const dReal* position = dBodyGetPosition(body);
    EXPECT_NEAR(position[0], 0.2f, 1e-3f);
    EXPECT_NEAR(position[1], -0.4f, 1e-3f);
}

} // namespace
} // namespace OdeTest
