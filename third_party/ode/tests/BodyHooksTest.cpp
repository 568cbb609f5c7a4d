// What the body code tells the linked collision object: dBodySetPose places
// a body silently, position and rotation setters and a step each notify once,
// and destroying the body only hands the object back through dGeomSetBody.
#include "OdeWorldTest.h"

#include <ode/ode.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace OdeTest
{
namespace
{

using BodyHooksTest = OdeWorldTest;

void RotationAboutZ(dMatrix3 R, dReal angle)
{
    dRFromAxisAndAngle(R, 0, 0, 1, angle);
}

// The pose gives only x and y, so z must drop from 6 to 0.
TEST_F(BodyHooksTest, SetPoseMovesTheBodyToTheGroundPlaneWithoutNotifying)
{
    dBodyID body = CreateBody(4, 5, 6);
    StandInGeom& geom = CreateLinkedStandIn(body);
    dMatrix3 R;
    RotationAboutZ(R, 0.3f);
    R[0] += 0.01f; // slightly off a rotation: the body keeps the rebuilt one

    dBodySetPose(body, 1, 2, R);

    EXPECT_EQ(geom.movedCount, 0);
    const dReal* position = dBodyGetPosition(body);
    EXPECT_FLOAT_EQ(position[0], 1);
    EXPECT_FLOAT_EQ(position[1], 2);
    EXPECT_FLOAT_EQ(position[2], 0);

    // The body keeps its orientation both as a quaternion and as a matrix; the quaternion must
    // have unit length and the two must agree.
    const dReal* q = dBodyGetQuaternion(body);
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1, 1e-5f);
    dMatrix3 fromQuaternion;
    dQtoR(q, fromQuaternion);
    const dReal* bodyR = dBodyGetRotation(body);
    dMatrix3 unperturbed;
    RotationAboutZ(unperturbed, 0.3f);
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            SCOPED_TRACE(testing::Message() << "R[" << row << "][" << column << "]");
            // Rows are four values apart, the fourth being padding. The match with the quaternion
            // is tight, while the one with the original angle is loose enough for the 0.01 added
            // above.
            EXPECT_NEAR(bodyR[row * 4 + column], fromQuaternion[row * 4 + column], 1e-6f);
            EXPECT_NEAR(bodyR[row * 4 + column], unperturbed[row * 4 + column], 1e-2f);
        }
    }
}

TEST_F(BodyHooksTest, ObjectSeesThePoseOnlyAtTheNextMove)
{
    dBodyID body = CreateBody(4, 5, 6);
    StandInGeom& geom = CreateLinkedStandIn(body);
    dBodySetPosition(body, 4, 5, 6);
    dMatrix3 R;
    RotationAboutZ(R, 0);

    dBodySetPose(body, 1, 2, R);
    EXPECT_FLOAT_EQ(geom.seenPosition[0], 4);
    EXPECT_FLOAT_EQ(geom.seenPosition[2], 6);

    // The body is at rest without gravity, so the step leaves the pose alone and merely passes it
    // on.
    QuickStep();
    EXPECT_FLOAT_EQ(geom.seenPosition[0], 1);
    EXPECT_FLOAT_EQ(geom.seenPosition[1], 2);
    EXPECT_FLOAT_EQ(geom.seenPosition[2], 0);
}

TEST_F(BodyHooksTest, PositionRotationAndStepNotifyOnce)
{
    struct Case
    {
        const char* name;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*move)(dBodyID);
    };
    static const Case cases[] = {
        {"dBodySetPosition", [](dBodyID body) { dBodySetPosition(body, 1, 2, 3); }},
        {"dBodySetRotation",
         [](dBodyID body)
         {
             dMatrix3 R;
             RotationAboutZ(R, 0.5f);
             dBodySetRotation(body, R);
         }},
        {"dWorldQuickStep",
         [](dBodyID body)
         {
             dBodySetLinearVel(body, 1, 0, 0);
             // A failed ASSERT leaves only this lambda; the checks in the loop still run.
             ASSERT_TRUE(dWorldQuickStep(dBodyGetWorld(body), kStepSeconds));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dBodyID body = CreateBody(0, 0, 0);
        StandInGeom& geom = CreateLinkedStandIn(body);
        c.move(body);
        EXPECT_EQ(geom.movedCount, 1);
        EXPECT_EQ(geom.body, body);
    }
}

TEST_F(BodyHooksTest, DestroyingTheBodyHandsTheObjectBackUntouched)
{
    dBodyID body = CreateBody(1, 2, 3);
    StandInGeom& geom = CreateLinkedStandIn(body);
    // A known pattern in the payload makes a stray write by the body code visible.
    std::fill(geom.payload.begin(), geom.payload.end(), 0xA5);
    const int movedBefore = geom.movedCount;

    dBodyDestroy(body);

    // Exactly one call, the one made by the destruction; linking does not count.
    EXPECT_EQ(geom.setBodyCount, 1);
    EXPECT_EQ(geom.body, nullptr);
    EXPECT_EQ(geom.movedCount, movedBefore);
    EXPECT_TRUE(
        std::all_of(geom.payload.begin(), geom.payload.end(), [](std::uint8_t b) { return b == 0xA5; }));
}

} // namespace
} // namespace OdeTest
