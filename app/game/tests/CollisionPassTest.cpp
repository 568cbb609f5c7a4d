// The pre-step pair pass and the post-step sweep pass over a scene without gravity.
#include "Flatland/ContactList.h"
#include "TestSupport/LogCapture.h"
#include "World2D/Circle.h"
#include "World2D/Composite.h"
#include "World2D/ContactInfo.h"
#include "World2D/Line.h"
#include "World2D/Polygon.h"
#include "support/PhysicsScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace GameTest
{
namespace
{

// Builds small scenes and runs the world's pre-step or post-step on its own, so that each pass can
// be checked without the solver moving the bodies; one test runs a whole step instead. The
// pre-step tests look at contact counts, joints and cached lines, and the post-step tests at the
// position and speed a body is left with. Contact and touch callbacks carry no user pointer, so
// they append to two global vectors, which the fixture empties before each test. The sweep tests
// place a body by hand after its start position is set, which stands for the movement of a step.
constexpr std::uint32_t AllCategories = 0xFFFF0000u;

// The low half of the filter holds the group and the high half the category bits. InGroup(1) gives
// 0x00010001 and InGroup(2) gives 0x00010002: different groups with a shared category, so the two
// collide. Objects that should meet therefore need different group numbers here.
Flatland::Surface InGroup(std::uint32_t group, std::uint32_t categories = 0x00010000u)
{
    Flatland::Surface surface;
    surface.collisionFilter = categories | group;
    return surface;
}

// One contact callback as it looked during the call. The surface and normal of contact 0 are
// copied out, because the list shows its objects in a different order on the second side's call.
// RecordContact fills this by position, so the field order must match its braces.
struct ContactCall
{
    Flatland::Object* first;
    Flatland::Object* second;
    bool responded;
    std::int32_t side;
    dSurfaceParameters surface;
    Math::Vec2 normal;
};

struct TouchCall
{
    Flatland::Object* self;
    Flatland::Object* other;
};

// The callbacks are plain functions: they report here.
std::vector<ContactCall> g_ContactCalls;
std::vector<TouchCall> g_TouchCalls;

void RecordContact(Flatland::ContactList* contacts, bool responded, std::int32_t side)
{
    g_ContactCalls.push_back({contacts->GetFirst(), contacts->GetSecond(), responded, side,
                              contacts->GetContact(0).surface, contacts->GetNormal(0)});
}

void RecordTouch(Flatland::Object* self, Flatland::Object* other)
{
    g_TouchCalls.push_back({self, other});
}

class CollisionPassTest : public ::testing::Test
{
protected:
    CollisionPassTest() : scene(Math::Vec2(64, 32), Math::Vec2(0, 0))
    {
        // The vectors outlive each fixture, so entries left by an earlier test would spoil the
        // counts and hold pointers into a scene that is gone.
        g_ContactCalls.clear();
        g_TouchCalls.clear();
    }

    // Two unit circles overlapping by half a unit.
    void AddOverlappingCircles(const Flatland::Surface& a, const Flatland::Surface& b)
    {
        // The centres are 1.5 apart and the radii add up to 2, which leaves an overlap of 0.5. The
        // first circle lies on the -x side, and the check on the normal's sign relies on that.
        first = &scene.AddCircle({0, 0}, 1, a);
        second = &scene.AddCircle({1.5f, 0}, 1, b);
    }

    PhysicsScene scene;
    TestObject* first = nullptr;
    TestObject* second = nullptr;
};

// Two raw filters and the expected outcome. A pair collides when the low halves differ and the
// high halves have a bit in common: 0x00030001 and 0x00010002 have groups 1 and 2 and share bit
// 0x00010000, so they collide. Equal groups rule a pair out even when categories are shared, as
// with 0x00010005 and 0x00030005.
struct FilterCase
{
    const char* name;
    std::uint32_t filterA;
    std::uint32_t filterB;
    bool collides;
};

class CollisionFilter : public CollisionPassTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(CollisionFilter, DecidesWhetherAPairCollides)
{
    Flatland::Surface a;
    Flatland::Surface b;
    a.collisionFilter = GetParam().filterA;
    b.collisionFilter = GetParam().filterB;
    AddOverlappingCircles(a, b);
    scene.GetWorld().PreStep();
    EXPECT_EQ(scene.GetWorld().GetContactCount() > 0, GetParam().collides);
}

INSTANTIATE_TEST_SUITE_P(
    CollisionPass, CollisionFilter,
    ::testing::Values(FilterCase{"DefaultFiltersShareTheirGroup", 0xFFFFFFFFu, 0xFFFFFFFFu, false},
                      FilterCase{"OtherGroupSharedCategory", 0x00030001u, 0x00010002u, true},
                      FilterCase{"SameGroup", 0x00010005u, 0x00030005u, false},
                      FilterCase{"NoSharedCategory", 0x00010001u, 0x00020002u, false},
                      FilterCase{"NoCategoryAtAll", 0x00000001u, 0xFFFF0002u, false}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// Friction and mask of both objects with the combined value expected. The masks are ANDed first,
// and no common bit gives 0 even for infinite friction: 0x1 & 0x2 is 0. With a common bit the
// frictions multiply, 0.5 * 0.4 = 0.2, but one infinite side makes the result infinite, as with
// masks 0x3 and 0x2.
struct SurfaceCase
{
    const char* name;
    float frictionA;
    std::uint32_t maskA;
    float frictionB;
    std::uint32_t maskB;
    float mu;
};

class ContactSurface : public CollisionPassTest, public ::testing::WithParamInterface<SurfaceCase>
{
};

TEST_P(ContactSurface, CombinesTheTwoObjects)
{
    Flatland::Surface a = InGroup(1);
    Flatland::Surface b = InGroup(2);
    a.friction = GetParam().frictionA;
    a.frictionMask = GetParam().maskA;
    a.bounce = 0.2f;
    a.bounceVelocity = 1.0f;
    // Just one of the two surfaces gets the callback, so exactly one call is expected below.
    a.contactCallback = RecordContact;
    b.friction = GetParam().frictionB;
    b.frictionMask = GetParam().maskB;
    b.bounce = 0.6f;
    b.bounceVelocity = 3.0f;
    AddOverlappingCircles(a, b);
    scene.GetWorld().PreStep();
    ASSERT_EQ(g_ContactCalls.size(), 1u);
    const dSurfaceParameters& surface = g_ContactCalls[0].surface;
    EXPECT_EQ(surface.mode, dContactBounce);
    EXPECT_FLOAT_EQ(surface.mu, GetParam().mu);
    // Bounce values are averaged, unlike friction: (0.2 + 0.6) / 2 = 0.4, and for the velocity (1
    // + 3) / 2 = 2.
    EXPECT_FLOAT_EQ(surface.bounce, 0.4f);
    EXPECT_FLOAT_EQ(surface.bounce_vel, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    CollisionPass, ContactSurface,
    ::testing::Values(SurfaceCase{"FrictionsMultiply", 0.5f, 0xFFFFFFFFu, 0.4f, 0xFFFFFFFFu, 0.2f},
                      SurfaceCase{"MasksWithoutACommonBit", 0.5f, 0x1u, 0.4f, 0x2u, 0.0f},
                      SurfaceCase{"InfiniteOnOneSide", dInfinity, 0x3u, 0.4f, 0x2u, dInfinity},
                      SurfaceCase{"InfiniteButMasked", dInfinity, 0x1u, dInfinity, 0x2u, 0.0f}),
    [](const ::testing::TestParamInfo<SurfaceCase>& info) { return std::string(info.param.name); });

// Each side with a callback gets its own call, the list's first object with side 0 and the other
// with side 1. For the second call the list swaps its objects, so a callback finds its own object
// in GetFirst(). The normal is not turned round with them, so a callback must use the side to
// interpret it.
TEST_F(CollisionPassTest, RespondingPairMakesJointsAndTellsBothSides)
{
    Flatland::Surface a = InGroup(1);
    Flatland::Surface b = InGroup(2);
    a.contactCallback = RecordContact;
    b.contactCallback = RecordContact;
    AddOverlappingCircles(a, b);
    scene.GetWorld().PreStep();
    EXPECT_EQ(dBodyGetNumJoints(first->GetBody()), 1);
    ASSERT_EQ(g_ContactCalls.size(), 2u);
    EXPECT_EQ(g_ContactCalls[0].side, 0);
    EXPECT_EQ(g_ContactCalls[0].first, first);
    EXPECT_EQ(g_ContactCalls[1].side, 1);
    EXPECT_EQ(g_ContactCalls[1].first, second);
    EXPECT_EQ(g_ContactCalls[1].second, first);
    EXPECT_TRUE(g_ContactCalls[1].responded);
    // The normal still points at the list's original first object.
    EXPECT_EQ(g_ContactCalls[0].normal, g_ContactCalls[1].normal);
    // The normal runs from the second circle at x = 1.5 towards the first at x = 0, hence the
    // negative x.
    EXPECT_LT(g_ContactCalls[0].normal.x, 0.0f);
}

TEST_F(CollisionPassTest, PairWithoutResponseIsReportedButMakesNoJoint)
{
    Flatland::Surface a = InGroup(1);
    a.contactCallback = RecordContact;
    AddOverlappingCircles(a, InGroup(2));
    // One object that does not respond is enough to keep the whole pair from making joints.
    second->SetResponds(false);
    scene.GetWorld().PreStep();
    EXPECT_EQ(dBodyGetNumJoints(first->GetBody()), 0);
    ASSERT_EQ(g_ContactCalls.size(), 1u);
    EXPECT_FALSE(g_ContactCalls[0].responded);
    // The contact count includes contacts that made no joint, so it can't be used to tell whether
    // a pair responded.
    EXPECT_EQ(scene.GetWorld().GetContactCount(), 1);
}

TEST_F(CollisionPassTest, DisabledObjectsAndSleepingBodiesStartNoPairs)
{
    AddOverlappingCircles(InGroup(1), InGroup(2));
    // The second circle is still enabled and awake, so this also shows that an awake neighbour
    // does not pair with a disabled object.
    first->SetCollisionEnabled(false);
    scene.GetWorld().PreStep();
    EXPECT_EQ(scene.GetWorld().GetContactCount(), 0);

    first->SetCollisionEnabled(true);
    dBodyDisable(first->GetBody());
    dBodyDisable(second->GetBody());
    scene.GetWorld().PreStep();
    EXPECT_EQ(scene.GetWorld().GetContactCount(), 0);

    // One awake body is enough: the first circle still sleeps, yet the pair is found, and found
    // once.
    dBodyEnable(second->GetBody());
    scene.GetWorld().PreStep();
    EXPECT_EQ(scene.GetWorld().GetContactCount(), 1);
}

TEST_F(CollisionPassTest, PreStepRecordsWhereBodiesStart)
{
    AddOverlappingCircles(InGroup(1), InGroup(2));
    // Placing the body leaves the start position at (0, 0); the pre-step is what copies the new
    // position. The sweep tests depend on this to create a gap between start and current position.
    dBodySetPosition(first->GetBody(), 3, 4, 0);
    EXPECT_EQ(first->GetStartPosition(), Math::Vec2(0, 0));
    scene.GetWorld().PreStep();
    EXPECT_EQ(first->GetStartPosition(), Math::Vec2(3, 4));
}

// A clockwise square of ground whose top edge is y = 0.
std::unique_ptr<World2D::IShape> MakeGroundSquare(void* userData)
{
    return std::make_unique<World2D::Polygon>(
        userData, System::TVector<Math::Vec2>{{-5, 0}, {5, 0}, {5, -1}, {-5, -1}});
}

TEST_F(CollisionPassTest, StaticPolygonIsCollidedPerLine)
{
    TestObject& ground = scene.AddStaticShape(MakeGroundSquare, InGroup(1));
    // A centre at y = 0.45 sinks the bottom of the box below the ground's top edge at y = 0, while
    // the box stays well away from the sides at x = -5 and x = 5.
    TestObject& box = scene.AddBox({0, 0.45f}, {1, 1}, InGroup(2));
    scene.GetWorld().PreStep();
    ASSERT_EQ(ground.GetCachedLines().GetCount(), 4u);
    // Once the lines exist, the object's geometry pointer refers to an entry of its own cache, so
    // code that drops or rebuilds the cache has to keep that pointer usable.
    EXPECT_EQ(ground.GetGeometry(), &ground.GetCachedLines()[0]);
    // Only the top edge touches the box: its two bottom corners.
    EXPECT_EQ(scene.GetWorld().GetContactCount(), 2);
    EXPECT_EQ(dBodyGetNumJoints(box.GetBody()), 2);
}

TEST_F(CollisionPassTest, NewShapeRebuildsTheLines)
{
    TestObject& ground = scene.AddStaticShape(MakeGroundSquare, InGroup(1));
    scene.AddBox({0, 0.45f}, {1, 1}, InGroup(2));
    for (int i = 0; i < 20; ++i)
    {
        // Setting the very same shape again still empties the cache, so the lines are rebuilt in
        // each round. Repeating this checks that the pointer into the line storage survives many
        // rebuilds.
        ground.SetShape(ground.GetShape());
        EXPECT_TRUE(ground.GetCachedLines().IsEmpty());
        // Until the lines are rebuilt the geometry still points at a line the object keeps.
        EXPECT_TRUE(i == 0 || ground.IsCachedLine(ground.GetGeometry()));
        scene.GetWorld().PreStep();
        ASSERT_EQ(ground.GetCachedLines().GetCount(), 4u);
        // Still 2 after many pre-steps: the count belongs to the latest pre-step and does not add
        // up.
        EXPECT_EQ(scene.GetWorld().GetContactCount(), 2);
    }
}

TEST_F(CollisionPassTest, MovingABodyWithCachedLinesDropsThem)
{
    scene.AddCircle({0, 0.5f}, 1, InGroup(1));
    // A body under a static shape: it never starts pairs, but its neighbours collide with its lines.
    TestObject mover(new Flatland::Block({0, 0}, 4, 1), 0.0f, scene.GetWorld().CreateBody());
    mover.GetSurface() = InGroup(2);
    World2D::Line line(static_cast<Flatland::Object*>(&mover), Math::Vec2(-2, 0), Math::Vec2(2, 0));
    line.SetPosition(Math::Vec2(-2, 0), Math::Vec2(1, 0));
    mover.SetShape(&line);
    scene.GetGrid().AddShape(&line);

    scene.GetWorld().PreStep();
    ASSERT_EQ(mover.GetCachedLines().GetCount(), 1u);
    const Flatland::Geometry* lineGeometry = mover.GetGeometry();
    {
        TestSupport::LogCapture log;
        // Setting the position is enough to trigger the warning and drop the cache, with no pass
        // in between. The capture lives in its own block so that it covers this move alone.
        dBodySetPosition(mover.GetBody(), 0, -0.25f, 0);
        EXPECT_EQ(log.Text(), "WARNING> moving a polygon\n");
    }
    EXPECT_TRUE(mover.GetCachedLines().IsEmpty());
    // An empty cache does not mean a changed geometry: the pointer keeps its old line, which the
    // object still holds, until the next pre-step builds new ones.
    EXPECT_EQ(mover.GetGeometry(), lineGeometry);
    EXPECT_TRUE(mover.IsCachedLine(lineGeometry));
    EXPECT_FLOAT_EQ(mover.GetPosition().y, -0.25f);

    scene.GetWorld().PreStep();
    EXPECT_EQ(mover.GetCachedLines().GetCount(), 1u);
    // The line is a local while the grid belongs to the fixture's scene and lives longer, so it
    // must be taken out before it is destroyed.
    scene.GetGrid().RemoveShape(&line);
}

TEST_F(CollisionPassTest, BodyUnderAShapeWithoutLinesKeepsItsGeometry)
{
    TestObject& neighbour = scene.AddCircle({0, 0.5f}, 1, InGroup(1));
    TestObject holder(new Flatland::Block({0, 0}, 4, 1), 0.0f, scene.GetWorld().CreateBody());
    holder.GetSurface() = InGroup(2);
    // A static shape whose only child gives no lines.
    World2D::Composite composite(static_cast<Flatland::Object*>(&holder),
                                 World2D::ShapeList{new World2D::Circle(nullptr, 1)});
    holder.SetShape(&composite);
    scene.GetGrid().AddShape(&composite);
    Flatland::Array<World2D::IShape*> close;
    scene.GetWrapper().GetCloseShapes(neighbour.GetShape(), &close);
    // The query finds both shapes of the scene. This proves that the composite is reached, so the
    // unchanged geometry below is not just the result of a query that missed it.
    EXPECT_EQ(close.GetCount(), 2u);

    const Flatland::Geometry* own = holder.GetGeometry();
    scene.Step(0.02f);
    EXPECT_TRUE(holder.GetCachedLines().IsEmpty());
    EXPECT_EQ(holder.GetGeometry(), own);
    scene.GetGrid().RemoveShape(&composite);
}

// A wall at x = 0.6 facing -x, and a unit circle at the origin whose body the test moves.
class SweepTest : public CollisionPassTest
{
protected:
    SweepTest()
    {
        scene.AddStaticLine({0.6f, -5}, {0.6f, 5}, InGroup(1));
        mover = &scene.AddCircle({0, 0}, 1, InGroup(2));
    }

    // Moves the body as a step would, leaving the start position, then runs the post-step.
    void MoveAndSweep(float x, float speed)
    {
        // The pre-step is left out on purpose, since it would overwrite the start position with x
        // and leave nothing to sweep.
        dBodySetPosition(mover->GetBody(), x, 0, 0);
        dBodySetLinearVel(mover->GetBody(), speed, 0, 0);
        scene.GetWorld().PostStep();
    }

    float Speed() const { return float(dBodyGetLinearVel(mover->GetBody())[0]); }

    TestObject* mover = nullptr;
};

// Where the post-step's sweep from the start to x meets the wall.
float SweepHit(Vorn::World2DWrapper& wrapper, TestObject& mover, float x)
{
    World2D::ContactInfo hit;
    EXPECT_TRUE(wrapper.SphereCastClosest(mover.GetStartPosition(), {x, 0}, 0.5f, &hit, mover.GetShape(),
                                          Flatland::CastFilter, &mover));
    return mover.GetStartPosition().x + (x - mover.GetStartPosition().x) * hit.distance;
}

TEST_F(SweepTest, OnlyAMoveOverATenthOfTheSweptRadiusIsSwept)
{
    // A nearer wall, which the swept circle (radius 0.5) meets on either move.
    scene.AddStaticLine({0.52f, -5}, {0.52f, 5}, InGroup(1));
    struct Case
    {
        float moveTo;
        bool swept;
    };
    const Case cases[] = {
        {0.049f, false}, // just under 0.05: left where the step put it
        {0.051f, true},  // just over: swept back to the hit
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.moveTo);
        dBodySetPosition(mover->GetBody(), 0, 0, 0);
        // The post-step does not renew the start position, so each case sets it back by hand along
        // with the body.
        mover->SetStartPosition({0, 0});
        const float hit = SweepHit(scene.GetWrapper(), *mover, c.moveTo);
        // Without this check the unswept case could pass simply because no wall was in reach.
        ASSERT_LT(hit, c.moveTo) << "a sweep would find the wall";
        MoveAndSweep(c.moveTo, 300);
        EXPECT_FLOAT_EQ(mover->GetPosition().x, c.swept ? hit : c.moveTo);
        // The speed is cut from 300 to 100 only where the sweep takes effect; a move under the
        // threshold keeps its full speed even though it ends against the wall.
        EXPECT_FLOAT_EQ(Speed(), c.swept ? 100 : 300);
    }
}

// A tenth of radius 0 is 0, so even this move of 0.0015 counts as long enough. What is cast is the
// body's centre, which goes from 0.599 to 0.6005; the length of the line plays no part.
TEST_F(SweepTest, ALineIsSweptWithRadiusZeroWheneverItMoves)
{
    // A short line body just before the wall at x = 0.6, whose step crosses the wall by a hair.
    auto* geometry = new Flatland::Line();
    geometry->Set({-0.1f, 0}, {0.1f, 0}, {0, 1}, {-1, 0}, {1, 0});
    TestObject line(geometry, 0.0f, scene.GetWorld().CreateBody());
    line.GetSurface() = InGroup(3);
    World2D::Circle shape(static_cast<Flatland::Object*>(&line), 0.1f);
    line.SetShape(&shape);
    scene.GetGrid().AddShape(&shape);
    ASSERT_EQ(geometry->GetRadius(), 0.0f);

    dBodySetPosition(line.GetBody(), 0.599f, 0, 0);
    line.SetStartPosition({0.599f, 0});
    dBodySetPosition(line.GetBody(), 0.6005f, 0, 0);
    scene.GetWorld().PostStep();
    // The step overshoots the wall by 0.0005, fifty times the tolerance, so a body that was not
    // swept back would fail here.
    EXPECT_NEAR(line.GetPosition().x, 0.6f, 1e-5f);
    scene.GetGrid().RemoveShape(&shape);
}

TEST_F(SweepTest, MoveThroughTheWallIsSweptBackAndSlowed)
{
    const float hit = SweepHit(scene.GetWrapper(), *mover, 3);
    ASSERT_LT(hit, 0.6f);
    MoveAndSweep(3, 300);
    EXPECT_FLOAT_EQ(mover->GetPosition().x, hit);
    // The sweep corrects the body but leaves the start position alone; recording it is the
    // pre-step's job.
    EXPECT_EQ(mover->GetStartPosition(), Math::Vec2(0, 0));
    EXPECT_FLOAT_EQ(Speed(), 100);
    // The query shape follows the geometry.
    EXPECT_FLOAT_EQ(mover->GetShape()->GetDynamicBBox().GetCenter().x, mover->GetPosition().x);
}

// A speed of 50 stays as it is while 300 becomes 100, so the slowdown is a cap at 100 and not a
// scaling.
TEST_F(SweepTest, SweptSlowBodyKeepsItsSpeed)
{
    const float hit = SweepHit(scene.GetWrapper(), *mover, 3);
    MoveAndSweep(3, 50);
    EXPECT_FLOAT_EQ(mover->GetPosition().x, hit);
    EXPECT_FLOAT_EQ(Speed(), 50);
}

TEST_F(SweepTest, PassesThroughWhatDoesNotRespondAndTellsBothSides)
{
    Flatland::Surface ghostSurface = InGroup(3);
    ghostSurface.touchCallback = RecordTouch;
    mover->GetSurface().touchCallback = RecordTouch;
    // Off the wall's side of the mover, so the sweep meets the ghost only.
    TestObject& ghost = scene.AddCircle({-4, 0}, 1, ghostSurface);
    ghost.SetResponds(false);
    // The sweep from 0 to -8 passes the ghost at -4, and neither end overlaps it, so the sweep
    // itself must report the touch. As the ghost does not respond, the position and speed stay as
    // set, even above the cap of 100.
    MoveAndSweep(-8, -300);
    EXPECT_FLOAT_EQ(mover->GetPosition().x, -8.0f);
    EXPECT_FLOAT_EQ(Speed(), -300);
    ASSERT_EQ(g_TouchCalls.size(), 2u);
    // Both objects are told, the moving one first, and each callback gets its own object as self.
    EXPECT_EQ(g_TouchCalls[0].self, mover);
    EXPECT_EQ(g_TouchCalls[0].other, &ghost);
    EXPECT_EQ(g_TouchCalls[1].self, &ghost);
    EXPECT_EQ(g_TouchCalls[1].other, mover);
}

} // namespace
} // namespace GameTest
