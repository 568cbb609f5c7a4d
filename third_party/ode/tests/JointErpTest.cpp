// Each joint corrects its drift with the ERP it got at creation (or from
// dJointSetERP), observed through how far one quick step pulls a drifted body
// back: the solver asks for a velocity of ERP * error / step.
#include "OdeWorldTest.h"

#include <ode/ode.h>

#include <gtest/gtest.h>

namespace OdeTest
{
namespace
{

constexpr dReal kDrift = 0.1f;
constexpr dReal kTolerance = 1e-3f;

class JointErpTest : public OdeWorldTest
{
protected:
    struct Hinged
    {
        dBodyID body;
        dJointID hinge;
    };

    // A body hinged to the world at its own centre, about z.
    Hinged CreateHingedBody(dReal y)
    {
        dBodyID body = CreateBody(0, y, 0);
        dJointID hinge = dJointCreateHinge(world, nullptr);
        dJointAttach(hinge, body, nullptr);
        dJointSetHingeAnchor(hinge, 0, y, 0);
        dJointSetHingeAxis(hinge, 0, 0, 1);
        return {body, hinge};
    }

    // Pulls the body's side of the anchor kDrift away along x.
    static void PullApart(const Hinged& hinged)
    {
        dBodySetPosition(hinged.body, kDrift, dBodyGetPosition(hinged.body)[1], 0);
    }

    // The share of the drift the last step corrected.
    static dReal CorrectedShare(const Hinged& hinged)
    {
        return (kDrift - dBodyGetPosition(hinged.body)[0]) / kDrift;
    }

    // A contact pushing a body resting at y up out of the ground by depth.
    dBodyID CreateBodyInContact(dJointGroupID group, dReal y, dReal depth)
    {
        dBodyID body = CreateBody(0, y, 0);
        dContact contact{};
        contact.surface.mode = 0;
        contact.surface.mu = 0;
        contact.geom.pos[1] = y;
        contact.geom.normal[1] = 1;
        contact.geom.depth = depth;
        dJointAttach(dJointCreateContact(world, group, &contact), body, nullptr);
        return body;
    }
};

TEST_F(JointErpTest, HingeKeepsTheWorldErpOfItsCreation)
{
    ASSERT_FLOAT_EQ(dWorldGetERP(world), 0.2f);
    Hinged before = CreateHingedBody(0);
    dWorldSetERP(world, 0.7f);
    Hinged after = CreateHingedBody(5);

    PullApart(before);
    PullApart(after);
    QuickStep();

    EXPECT_NEAR(CorrectedShare(before), 0.2f, kTolerance);
    EXPECT_NEAR(CorrectedShare(after), 0.7f, kTolerance);
}

TEST_F(JointErpTest, SetErpReplacesTheJointsOwnValueOnly)
{
    Hinged tuned = CreateHingedBody(0);
    Hinged plain = CreateHingedBody(5);
    dJointSetERP(tuned.hinge, 0.5f);
    dWorldSetERP(world, 0.9f);

    PullApart(tuned);
    PullApart(plain);
    QuickStep();

    EXPECT_NEAR(CorrectedShare(tuned), 0.5f, kTolerance);
    EXPECT_NEAR(CorrectedShare(plain), 0.2f, kTolerance);
    EXPECT_FLOAT_EQ(dWorldGetERP(world), 0.9f);
}

TEST_F(JointErpTest, ContactJointTakesTheWorldErpOfItsCreation)
{
    constexpr dReal depth = 0.05f;
    dJointGroupID group = dJointGroupCreate(0);
    dWorldSetERP(world, 0.5f);
    dBodyID before = CreateBodyInContact(group, 0, depth);
    dWorldSetERP(world, 0.1f);
    dBodyID after = CreateBodyInContact(group, 5, depth);
    dWorldSetERP(world, 0.9f);

    QuickStep();

    EXPECT_NEAR(dBodyGetPosition(before)[1] / depth, 0.5f, kTolerance);
    EXPECT_NEAR((dBodyGetPosition(after)[1] - 5) / depth, 0.1f, kTolerance);
    dJointGroupDestroy(group);
}

} // namespace
} // namespace OdeTest
