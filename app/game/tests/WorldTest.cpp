// The physics world's parameters and joints, body transforms, and how objects place their bodies.
#include "Flatland/BodyTransform.h"
#include "Flatland/Geometry.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/WorldParameters.h"
#include "support/PhysicsScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace GameTest
{
namespace
{

constexpr float Tolerance = 1e-5f;

std::array<float, 3> Gravity(dWorldID world)
{
    // The engine's reals may be float or double depending on its build; the casts below give the
    // tests floats either way.
    dVector3 gravity;
    dWorldGetGravity(world, gravity);
    return {float(gravity[0]), float(gravity[1]), float(gravity[2])};
}

TEST(World, ConstructorSetsTheAutoDisableGroup)
{
    Flatland::World world;
    dWorldID engine = world.GetEngineWorld();
    EXPECT_NEAR(dWorldGetAutoDisableLinearThreshold(engine), 50.0f, 1e-3f);
    EXPECT_NEAR(dWorldGetAutoDisableAngularThreshold(engine), 50.0f, 1e-3f);
    EXPECT_EQ(dWorldGetAutoDisableSteps(engine), 150);
    EXPECT_EQ(dWorldGetAutoDisableTime(engine), 0.0f);
    // The thresholds and step count are set while the flag stays off, so bodies do not fall asleep
    // until something turns the flag on.
    EXPECT_FALSE(dWorldGetAutoDisableFlag(engine));
    EXPECT_EQ(world.GetShapeWorld(), nullptr);
}

// One reading of the engine world, and what the level start leaves in it: a value, or (NaN) the value
// the world had before.
struct LevelStartCase
{
    // Printed when a row fails, since the rows share one loop.
    const char* parameter;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    float (*read)(dWorldID);
    float afterLevelStart;
};

// NaN is unequal to everything, itself included, so a row must be tested with std::isnan and never
// with ==.
constexpr float Kept = std::numeric_limits<float>::quiet_NaN();

// The gravity rows repeat the vector the test passes in, (3, -7), with z at 0; change both
// together. The on/off flag is read as 1 or 0 so that it fits the float column.
const LevelStartCase kLevelStart[] = {
    {"CFM", [](dWorldID w) { return float(dWorldGetCFM(w)); }, 0.0f},
    {"auto-disable", [](dWorldID w) { return float(dWorldGetAutoDisableFlag(w) != 0); }, 1.0f},
    {"linear threshold", [](dWorldID w) { return float(dWorldGetAutoDisableLinearThreshold(w)); }, 0.25f},
    {"angular threshold", [](dWorldID w) { return float(dWorldGetAutoDisableAngularThreshold(w)); }, Kept},
    {"auto-disable steps", [](dWorldID w) { return float(dWorldGetAutoDisableSteps(w)); }, Kept},
    {"auto-disable time", [](dWorldID w) { return float(dWorldGetAutoDisableTime(w)); }, Kept},
    {"ERP", [](dWorldID w) { return float(dWorldGetERP(w)); }, 0.2f},
    {"max correcting velocity", [](dWorldID w) { return float(dWorldGetContactMaxCorrectingVel(w)); },
     100.0f},
    {"surface layer", [](dWorldID w) { return float(dWorldGetContactSurfaceLayer(w)); }, 0.01f},
    {"quick-step iterations", [](dWorldID w) { return float(dWorldGetQuickStepNumIterations(w)); }, 10.0f},
    {"over-relaxation", [](dWorldID w) { return float(dWorldGetQuickStepW(w)); }, Kept},
    {"gravity x", [](dWorldID w) { return Gravity(w)[0]; }, 3.0f},
    {"gravity y", [](dWorldID w) { return Gravity(w)[1]; }, -7.0f},
    {"gravity z", [](dWorldID w) { return Gravity(w)[2]; }, 0.0f},
};

TEST(World, LevelStartSetsItsGroupAndKeepsTheRest)
{
    Flatland::World world;
    dWorldID engine = world.GetEngineWorld();
    // Filled before the call and in table order, so before[i] belongs to kLevelStart[i].
    std::vector<float> before;
    for (const LevelStartCase& c : kLevelStart)
        before.push_back(c.read(engine));

    Vorn::SetLevelStartParameters(world, Math::Vec2(3.0f, -7.0f));
    for (std::size_t i = 0; i < std::size(kLevelStart); ++i)
    {
        const LevelStartCase& c = kLevelStart[i];
        // Kept rows compare with the earlier reading, the others with the table's value.
        const float expected = std::isnan(c.afterLevelStart) ? before[i] : c.afterLevelStart;
        EXPECT_NEAR(c.read(engine), expected, Tolerance) << c.parameter;
    }

    // Bodies made afterwards sleep when they come to rest.
    dBodyID body = world.CreateBody();
    // The engine copies the world's auto-disable settings into a body when it is created, so the
    // body has to be made after the call to show them.
    EXPECT_TRUE(dBodyGetAutoDisableFlag(body));
    EXPECT_NEAR(dBodyGetAutoDisableLinearThreshold(body), 0.25f, Tolerance);
    dBodyDestroy(body);
}

TEST(World, StepIsOneQuickStepInSeconds)
{
    PhysicsScene scene(Math::Vec2(10, 10), Math::Vec2(0, -40));
    dBodyID body = scene.GetWorld().CreateBody();
    scene.GetWorld().Step(0.02f);
    // A body at rest gains gravity times time, -40 · 0.02 = -0.8, which holds only if the step is
    // taken in seconds.
    EXPECT_NEAR(dBodyGetLinearVel(body)[1], -0.8f, Tolerance);
    dBodyDestroy(body);
}

class JointTest : public ::testing::Test
{
protected:
    // Two equal boxes with centres 2 apart and no gravity, so whatever moves them comes from the
    // test or the joint. The point (1, 0) used as an anchor below lies halfway between them.
    JointTest() : scene(Math::Vec2(20, 20), Math::Vec2(0, 0))
    {
        a = &scene.AddBox({0, 0}, {1, 1}, Flatland::Surface());
        b = &scene.AddBox({2, 0}, {1, 1}, Flatland::Surface());
    }

    PhysicsScene scene;
    // Borrowed from the scene; the fixture never deletes them.
    TestObject* a = nullptr;
    TestObject* b = nullptr;
};

TEST_F(JointTest, HingeWithoutFrictionHasNoMotor)
{
    // A junk non-null value, never followed. Finding null afterwards proves that CreateHinge wrote
    // the result and did not just leave it alone.
    dJointID motor = reinterpret_cast<dJointID>(this);
    dJointID hinge = scene.GetWorld().CreateHinge(a, b, {1, 0}, 0.0f, 0.5f, &motor);
    EXPECT_EQ(motor, nullptr);
    EXPECT_EQ(dJointGetType(hinge), dJointTypeHinge);
    dVector3 anchor;
    dJointGetHingeAnchor(hinge, anchor);
    EXPECT_FLOAT_EQ(anchor[0], 1.0f);
    // Only the hinge is attached; a hidden motor would make this 2.
    EXPECT_EQ(dBodyGetNumJoints(a->GetBody()), 1);
    dJointDestroy(hinge);

    // With no friction there is no motor to report, and the motor argument may be null. The
    // hinge's second body is null, which in the engine stands for the fixed world.
    hinge = scene.GetWorld().CreateWorldHinge(a, {0, 0}, 0.0f, 0.5f, nullptr);
    EXPECT_EQ(dJointGetBody(hinge, 1), nullptr);
    dJointDestroy(hinge);
}

TEST_F(JointTest, HingeFrictionIsAnAngularMotorHoldingTheSpin)
{
    dJointID motor = nullptr;
    dJointID hinge = scene.GetWorld().CreateHinge(a, b, {1, 0}, 25.0f, 0.5f, &motor);
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(dJointGetType(motor), dJointTypeAMotor);
    EXPECT_EQ(dJointGetAMotorNumAxes(motor), 1);
    // Friction becomes the most torque the motor may use, and its target speed is 0. It therefore
    // resists any spin with up to 25 and gives way beyond that.
    EXPECT_FLOAT_EQ(dJointGetAMotorParam(motor, dParamFMax), 25.0f);
    EXPECT_FLOAT_EQ(dJointGetAMotorParam(motor, dParamVel), 0.0f);
    EXPECT_EQ(dJointGetBody(motor, 0), a->GetBody());
    EXPECT_EQ(dJointGetBody(motor, 1), b->GetBody());
    dVector3 axis;
    dJointGetAMotorAxis(motor, 0, axis);
    // The motor's single axis is z, the one that points out of the plane.
    EXPECT_FLOAT_EQ(axis[2], 1.0f);
    // Motor and hinge are separate engine joints, so each needs its own destroy.
    dJointDestroy(motor);
    dJointDestroy(hinge);
}

TEST_F(JointTest, FixedJointHoldsTheRelativePose)
{
    dJointID joint = scene.GetWorld().CreateFixedJoint(a, b);
    // Only one box is pushed, and off the pair's common centre, so the pair both drifts and spins.
    // That is why the checks compare distance and directions and not fixed positions.
    dBodySetLinearVel(a->GetBody(), 0, 5, 0);
    // 20 steps of 0.02 make the 0.4 seconds that the expected rise below relies on.
    for (int i = 0; i < 20; ++i)
        scene.Step(0.02f);
    // The pair moves and turns as one piece.
    EXPECT_NEAR((b->GetPosition() - a->GetPosition()).Length(), 2.0f, 0.02f);
    EXPECT_NEAR(a->GetGeometry()->GetDirection().x, b->GetGeometry()->GetDirection().x, 1e-3f);
    EXPECT_NEAR(a->GetGeometry()->GetDirection().y, b->GetGeometry()->GetDirection().y, 1e-3f);
    // Half the push carries the pair: its centre rises by about 2.5 · 0.4.
    EXPECT_NEAR((a->GetPosition().y + b->GetPosition().y) * 0.5f, 1.0f, 0.05f);
    dJointDestroy(joint);
}

TEST(BodyTransform, RoundTripsThroughTheBodyAndMovesItsObject)
{
    PhysicsScene scene(Math::Vec2(20, 20), Math::Vec2(0, 0));
    TestObject& box = scene.AddBox({0, 0}, {2, 1}, Flatland::Surface());
    // A quarter turn about z, in rows: x axis -> (0, 1), y axis -> (-1, 0).
    const Math::Mat4 m(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1);
    // The matrix keeps its translation in the last row, here (5, 6). Setting it on the body must
    // carry the object along: its position becomes (5, 6) and its direction the turned x axis, (0,
    // 1).
    Flatland::SetBodyTransform(box.GetBody(), m);
    EXPECT_NEAR(box.GetPosition().x, 5.0f, Tolerance);
    EXPECT_NEAR(box.GetPosition().y, 6.0f, Tolerance);
    EXPECT_NEAR(box.GetGeometry()->GetDirection().x, 0.0f, Tolerance);
    EXPECT_NEAR(box.GetGeometry()->GetDirection().y, 1.0f, Tolerance);

    Math::Mat4 back;
    Flatland::GetBodyTransform(back, box.GetBody());
    // All 16 elements are compared, so the constant last column has to come back as well.
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(back.m[row][column], m.m[row][column], Tolerance) << row << "," << column;
    }
}

TEST(Object, SetAngleTurnsTheGeometryOneWayAndTheBodyTheOther)
{
    PhysicsScene scene(Math::Vec2(20, 20), Math::Vec2(0, 0));
    TestObject& body = scene.AddBox({0, 0}, {1, 1}, Flatland::Surface());
    // With a body, 30 degrees gives (cos, sin), about (0.866, 0.5), which is counter-clockwise
    // from the x axis.
    body.SetAngle(30.0f);
    EXPECT_NEAR(body.GetGeometry()->GetDirection().x, std::cos(M_PI / 6), Tolerance);
    EXPECT_NEAR(body.GetGeometry()->GetDirection().y, std::sin(M_PI / 6), Tolerance);

    TestObject bare(new Flatland::Block({0, 0}, 1, 1), 0.0f, nullptr);
    // The bare object gives (sin, cos) for the same angle, about (0.5, 0.866), which is clockwise
    // from the y axis. The two paths agree only at angles such as 45 degrees, so one cannot stand
    // in for the other.
    bare.SetAngle(30.0f);
    EXPECT_NEAR(bare.GetGeometry()->GetDirection().x, std::sin(M_PI / 6), Tolerance);
    EXPECT_NEAR(bare.GetGeometry()->GetDirection().y, std::cos(M_PI / 6), Tolerance);
}

TEST(Object, BodyKeepsItsOffsetInTheGeometrysFrame)
{
    PhysicsScene scene(Math::Vec2(20, 20), Math::Vec2(0, 0));
    TestObject& box = scene.AddBox({0, 0}, {1, 1}, Flatland::Surface());
    box.SetAngle(90.0f);
    // The offset is in the geometry's own frame. Turned by 90 degrees, (1, 0) becomes (0, 1), so
    // placing the object at (3, 4) puts the body at (3, 5) while the object still reports (3, 4).
    box.SetBodyOffset({1, 0});
    box.SetPosition({3, 4});
    const dReal* body = dBodyGetPosition(box.GetBody());
    EXPECT_NEAR(body[0], 3.0f, Tolerance);
    EXPECT_NEAR(body[1], 5.0f, Tolerance);
    EXPECT_NEAR(box.GetPosition().x, 3.0f, Tolerance);
    EXPECT_NEAR(box.GetPosition().y, 4.0f, Tolerance);
    // Setting the position moves the start position too.
    EXPECT_EQ(box.GetStartPosition(), Math::Vec2(3, 4));
}

TEST(Geometry, MassesAreBoxesWithTheirQuirks)
{
    PhysicsScene scene(Math::Vec2(20, 20), Math::Vec2(0, 0));
    // One body serves all three shapes. Each ApplyDensity replaces its mass, so the readings are
    // 12, then 8, then 18, and never a running sum.
    dBodyID body = scene.GetWorld().CreateBody();
    dMass mass;

    Flatland::Block box({0, 0}, 2, 3);
    box.ApplyDensity(body, 2.0f);
    dBodyGetMass(body, &mass);
    EXPECT_FLOAT_EQ(mass.mass, 2.0f * 2 * 3);

    // A line is a box of height 0, which counts as height 1.
    Flatland::Line line;
    line.Set({0, 0}, {4, 0}, {0, 1}, {0, 1}, {0, 1});
    line.ApplyDensity(body, 2.0f);
    dBodyGetMass(body, &mass);
    EXPECT_FLOAT_EQ(mass.mass, 2.0f * 4 * 1);

    // A circle weighs as a box of side r.
    Flatland::Circle circle({0, 0}, 3);
    circle.ApplyDensity(body, 2.0f);
    dBodyGetMass(body, &mass);
    EXPECT_FLOAT_EQ(mass.mass, 2.0f * 3 * 3);
    dBodyDestroy(body);
}

TEST(Geometry, AShapeOfNoMassKeepsTheBodysMassWithAWarning)
{
    struct Row
    {
        const char* Name;
        float Width;
        float Height;
        float Density;
    };
    // Each row's density times area comes to zero, a negative number or NaN. NaN needs its own row
    // because it fails every ordered comparison, so a plain test for mass <= 0 would let it
    // through.
    const Row rows[] = {
        {"no width", 0.0f, 3.0f, 2.0f},
        {"no size", 0.0f, 0.0f, 2.0f},
        {"density 0", 2.0f, 3.0f, 0.0f},
        {"negative density", 2.0f, 3.0f, -1.0f},
        {"density NaN", 2.0f, 3.0f, std::numeric_limits<float>::quiet_NaN()},
    };
    PhysicsScene scene(Math::Vec2(20, 20), Math::Vec2(0, 0));
    dBodyID body = scene.GetWorld().CreateBody();
    // Gives the body a valid mass of 5 · 1 · 1 = 5, which every row below must leave untouched.
    Flatland::Block(Math::Vec2(0, 0), 1, 1).ApplyDensity(body, 5.0f);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        // A fresh capture for each row, so a warning from an earlier row cannot satisfy a later
        // one.
        TestSupport::LogCapture log;
        Flatland::Block box({0, 0}, row.Width, row.Height);
        box.ApplyDensity(body, row.Density);
        dMass mass;
        dBodyGetMass(body, &mass);
        EXPECT_FLOAT_EQ(mass.mass, 5.0f);
        EXPECT_TRUE(log.Contains("WARNING> A body of ")) << log.Text();
    }
    dBodyDestroy(body);
}

TEST(Geometry, RotateTurnsClockwise)
{
    // A positive angle takes (1, 0) to (0, -1). The circle below is turned by a negative angle and
    // so goes counter-clockwise, ending with y = 1.
    const Math::Vec2 turned = Flatland::RotateVector({1, 0}, 90.0f);
    EXPECT_NEAR(turned.x, 0.0f, Tolerance);
    EXPECT_NEAR(turned.y, -1.0f, Tolerance);
    Flatland::Circle circle({0, 0}, 1);
    circle.Rotate(-90.0f);
    EXPECT_NEAR(circle.GetDirection().y, 1.0f, Tolerance);
}

TEST(Geometry, LineKeepsItsEndsNormalAndLimits)
{
    Flatland::Line line;
    // The arguments are start, end, the line's normal, then the normals at the start and at the
    // end. The end normals lean outward here so that each can be told from the line's own.
    line.Set({1, 1}, {5, 1}, {0, 1}, {-0.6f, 0.8f}, {0.6f, 0.8f});
    EXPECT_EQ(line.GetType(), Flatland::GeometryLine);
    EXPECT_EQ(line.GetRadius(), 0.0f);
    EXPECT_FLOAT_EQ(line.GetLength(), 4.0f);
    EXPECT_EQ(line.GetStart(), Math::Vec2(1, 1));
    EXPECT_EQ(line.GetEnd(), Math::Vec2(5, 1));
    // Each limit is an end normal turned a quarter clockwise, (x, y) to (y, -x): the start's
    // (-0.6, 0.8) gives (0.8, 0.6) and the end's (0.6, 0.8) gives (0.8, -0.6).
    EXPECT_EQ(line.GetEndLimitA(), Math::Vec2(0.8f, 0.6f));
    EXPECT_EQ(line.GetEndLimitB(), Math::Vec2(0.8f, -0.6f));
    EXPECT_EQ(line.GetStartNormal(), Math::Vec2(-0.6f, 0.8f));
    // The line is level, so its bounds have no height and are simply its two ends.
    EXPECT_EQ(line.GetBoundsMin(), Math::Vec2(1, 1));
    EXPECT_EQ(line.GetBoundsMax(), Math::Vec2(5, 1));
}

} // namespace
} // namespace GameTest
