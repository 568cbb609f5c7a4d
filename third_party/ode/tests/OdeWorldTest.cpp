#include "OdeWorldTest.h"

namespace OdeTest
{

void OdeWorldTest::SetUp()
{
    ASSERT_TRUE(dInitODE2(0));
    world = dWorldCreate();
    dWorldSetGravity(world, 0, 0, 0);
}

void OdeWorldTest::TearDown()
{
    // TearDown also runs after a failed SetUp, when no world was made.
    if (world)
    {
        dWorldDestroy(world);
    }
    dCloseODE();
}

dBodyID OdeWorldTest::CreateBody(dReal x, dReal y, dReal z)
{
    dBodyID body = dBodyCreate(world);
    dBodySetPosition(body, x, y, z);
    return body;
}

StandInGeom& OdeWorldTest::CreateLinkedStandIn(dBodyID body)
{
    StandInGeom& geom = standIns.emplace_back();
    Link(body, geom);
    return geom;
}

void OdeWorldTest::QuickStep()
{
    ASSERT_TRUE(dWorldQuickStep(world, kStepSeconds));
}

} // namespace OdeTest
