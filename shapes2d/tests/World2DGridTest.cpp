/*
 * Tests the uniform grid that files shapes by the cells their dynamic boxes cover and answers box,
 * segment, oriented box and closest-hit queries from those cells. The fixture places a shape, adds
 * it to the grid and keeps ownership of it, because the grid only refers to shapes; a later
 * SetPosition on an added shape refiles it without a call to the grid. Several tests depend on the
 * order in which cells are visited and shapes are listed within a cell, since that order settles
 * ties between equal hits. The last two tests build grids of their own to look at the area itself.
 */
#include "World2D/Circle.h"
#include "World2D/Composite.h"
#include "World2D/ContactInfo.h"
#include "World2D/Line.h"
#include "World2D/Polygon.h"
#include "World2D/Quad.h"
#include "World2D/World2DGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{

using Math::AABB2;
using Math::Vec2;
using World2D::ContactInfo;
using World2D::IShape;
using World2D::ShapeList;
using World2D::World2DGrid;

const float Nan = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// An 800 by 200 grid: cells of 10 by 10, column = x / 10 + 40, row = y / 10 + 10.
class GridTest : public ::testing::Test
{
protected:
    // The size is the full extent around the origin, x = -400 to 400 and y = -100 to 100, which
    // makes 80 columns and 20 rows.
    GridTest() : m_Grid(Vec2(800, 200)) {}

    // Places the shape before adding it, so that it is first filed at its final position. Returns
    // the concrete type, while m_Shapes owns the object until the test ends, even after
    // RemoveShape.
    template <typename Shape> Shape* Add(Shape* shape, const Vec2& position = Vec2(0, 0))
    {
        shape->SetPosition(position, Vec2(1, 0));
        m_Grid.AddShape(shape);
        m_Shapes.emplace_back(shape);
        return shape;
    }
    World2D::Circle* AddCircle(const Vec2& centre, float radius = 1.0f)
    {
        return Add(new World2D::Circle(nullptr, radius), centre);
    }
    World2D::Line* AddLine(const Vec2& start, const Vec2& end)
    {
        // Lines hold world points, so the position has to be the start point for the box to match
        // them.
        return Add(new World2D::Line(nullptr, start, end), start);
    }

    bool Contains(const ShapeList& list, const IShape* shape) const
    {
        return std::find(list.begin(), list.end(), shape) != list.end();
    }

    // Declared before the shapes, so it is destroyed after them: an added shape holds a pointer to
    // its world and must not outlive it.
    World2DGrid m_Grid;
    std::vector<std::unique_ptr<IShape>> m_Shapes;
};

TEST_F(GridTest, ShapesOutsideTheAreaAreFiledInTheBorderCells)
{
    // The cell index is clamped to the grid. A circle at x = -500 would be in column -500 / 10 +
    // 40 = -10 and goes to column 0; one at x = 500 would be in column 90 and goes to 79.
    const struct
    {
        const char* name;
        Vec2 position;
        AABB2 borderCell; // reaching outside the area, so that the box test passes
    } cases[] = {
        {"left", {-500, 0}, {{-1000, -1}, {-395, 1}}},
        {"right", {500, 0}, {{395, -1}, {1000, 1}}},
        {"below", {0, -150}, {{-1, -1000}, {1, -95}}},
        {"above", {0, 150}, {{-1, 95}, {1, 1000}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        IShape* shape = AddCircle(c.position);
        ShapeList found;
        m_Grid.GetCloseShapes(c.borderCell, found);
        // Shapes from earlier rows are still in the grid, so equality also shows that they were
        // not filed in this border cell.
        EXPECT_EQ(found, ShapeList{shape});
    }
}

TEST_F(GridTest, BoxQueryTouchingOnlyItsLeftOrBottomEdge)
{
    IShape* quad = Add(new World2D::Quad(nullptr, Vec2(1, 1)));
    // The quad spans -1 to 1 on both axes. Contact counts on one side only: a query that starts at
    // x = 1, the quad's maximum, finds it, while a query that ends at x = -1, its minimum, does
    // not.
    const struct
    {
        const char* name;
        AABB2 query;
        bool found;
    } cases[] = {
        {"query's right edge touches", {{-3, -0.5f}, {-1, 0.5f}}, false},
        {"query's left edge touches", {{1, -0.5f}, {3, 0.5f}}, true},
        {"query's top edge touches", {{-0.5f, -3}, {0.5f, -1}}, false},
        {"query's bottom edge touches", {{-0.5f, 1}, {0.5f, 3}}, true},
        {"overlapping", {{0.5f, 0.5f}, {5, 5}}, true},
        {"apart in the same cell", {{2, 2}, {5, 5}}, false},
        {"empty box", {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShapeList found = {nullptr}; // emptied by the query
        m_Grid.GetCloseShapes(c.query, found);
        EXPECT_EQ(found, c.found ? ShapeList{quad} : ShapeList{});
    }
}

TEST_F(GridTest, ShapeQueryListsEveryShapeOnce)
{
    // Covers x and y from -30 to 30 and so lies in dozens of cells; a query that just joined the
    // cell lists would repeat it. As the queried shape it is expected in its own result.
    IShape* big = Add(new World2D::Quad(nullptr, Vec2(30, 30)));
    // Its left edge is at 29.5, just inside the big quad's edge at 30.
    IShape* overlapping = AddCircle(Vec2(30.5f, 0));
    AddCircle(Vec2(100, 0));
    ShapeList found;
    m_Grid.GetCloseShapes(big, found);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_TRUE(Contains(found, big));
    EXPECT_TRUE(Contains(found, overlapping));
}

// The segment query: short, steep and flat segments take the box query; others walk
// the rows and list every shape of the cells on the way, without a box test.
TEST_F(GridTest, SegmentQuery)
{
    IShape* besideShort = AddCircle(Vec2(8, 0));     // cells (40, 9) and (40, 10), right of x = 5
    IShape* aboveFlat = AddCircle(Vec2(50, 5));      // cell (45, 10), above y = 0.5
    IShape* besideWalk = AddCircle(Vec2(15, -35));   // cell (41, 6), beside the line through it
    IShape* insideBounds = AddCircle(Vec2(55, -35)); // cell (45, 6), inside the bounds only
    // On the climb from (0, -45) to (100, 45), row 6 covers y = -40 to -30, where x runs from
    // about 5.6 to 16.7, so columns 40 and 41 are read. The circle at (15, -35) is listed from
    // there although the line is at x = 11.1 at that height, while column 45 of that row is not
    // touched.
    const struct
    {
        const char* name;
        Vec2 from;
        Vec2 to;
        ShapeList expected;
    } cases[] = {
        {"narrower than two cells", {0.5f, -50}, {5, 50}, {}},
        {"flat", {-100, 0.5f}, {100, 0.50005f}, {besideShort}},
        {"one row walked", {-100, 0.5f}, {100, 0.6f}, {besideShort, aboveFlat}},
        {"rows walked upwards", {0, -45}, {100, 45}, {besideWalk, aboveFlat}},
        {"rows walked from the lower end", {100, 45}, {0, -45}, {besideWalk, aboveFlat}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShapeList found;
        m_Grid.GetCloseShapes(c.from, c.to, found);
        // The order is compared too: swapping the end points still gives the lower row first.
        EXPECT_EQ(found, c.expected);
        EXPECT_FALSE(Contains(found, insideBounds));
    }
}

TEST_F(GridTest, OrientedBoxQuery)
{
    IShape* onStrip = AddCircle(Vec2(15, 20), 0.5f);
    AddCircle(Vec2(25, -30), 0.5f); // inside the strip's bounds only
    AddCircle(Vec2(45, 8), 0.5f);   // in a row of the axis-aligned box, outside it
    IShape* inBox = AddCircle(Vec2(45, 0), 0.5f);
    // Sizes here are full extents, with the width along the direction. For the strip, (15, 20)
    // lies 15 * 0.6 + 20 * 0.8 = 25 along it and 0 across, so it is on the centre line. The second
    // row describes the same rectangle with width and height exchanged and the direction turned by
    // 90 degrees.
    const struct
    {
        const char* name;
        Vec2 centre;
        Vec2 size;
        Vec2 direction;
        ShapeList expected;
    } cases[] = {
        {"diagonal strip scanned row by row", {0, 0}, {100, 4}, {0.6f, 0.8f}, {onStrip}},
        {"width along the direction", {0, 0}, {4, 100}, {-0.8f, 0.6f}, {onStrip}},
        {"close to an axis: bounds", {0, 0}, {100, 4}, {1, 0}, {inBox}},
        {"smaller than a cell: bounds", {14, 19}, {4, 4}, {0.6f, 0.8f}, {onStrip}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShapeList found;
        m_Grid.GetCloseShapes(c.centre, c.size, c.direction, found);
        // Only the set of shapes matters here, so both lists are sorted by address before
        // comparing.
        std::sort(found.begin(), found.end());
        ShapeList expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

// Any point well inside a turned box lies in a cell of the scan: shapes there are found.
TEST_F(GridTest, OrientedBoxScanCoversTheWholeBox)
{
    // A fixed seed repeats the same engine sequence, so a failing round can be run again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 200; ++round)
    {
        const float angle = unit(random) * 6.2831853f;
        const Vec2 direction(std::cos(angle), std::sin(angle));
        // Kept inside the area: beyond it the border rows are scanned at their inner edge only.
        const Vec2 centre(unit(random) * 600 - 300, unit(random) * 60 - 30);
        // At most 120 by 40, so a corner is at most sqrt(60 * 60 + 20 * 20) = 63.3 from the
        // centre. With the centre within 300 and 30 of the origin, the box stays within 363.3 and
        // 93.3, inside the area's 400 and 100.
        const Vec2 size(5 + unit(random) * 115, 1 + unit(random) * 39);
        std::vector<IShape*> inside;
        for (int i = 0; i < 20; ++i)
        {
            // The factor 0.98 leaves a margin of 1 percent of the side at each edge. For the
            // smallest height of 1 that is 0.01, the radius of the circles, so they fit inside the
            // box.
            const Vec2 local((unit(random) - 0.5f) * 0.98f * size.x, (unit(random) - 0.5f) * 0.98f * size.y);
            // Uses the same axes as the query: x along the direction, y to its left.
            inside.push_back(
                AddCircle(centre + direction * local.x + direction.RotatedPI2() * local.y, 0.01f));
        }
        ShapeList found;
        m_Grid.GetCloseShapes(centre, size, direction, found);
        for (IShape* shape : inside)
            ASSERT_TRUE(Contains(found, shape)) << "round " << round;
        // Keeps the circles of one round out of the next.
        for (IShape* shape : inside)
            m_Grid.RemoveShape(shape);
    }
}

TEST_F(GridTest, AddMoveAndRemove)
{
    World2D::Circle* moving = AddCircle(Vec2(-100, 0));
    World2D::Circle* staying = AddCircle(Vec2(100, 0));
    EXPECT_EQ(moving->GetWorld(), &m_Grid);
    const AABB2 left(Vec2(-110, -10), Vec2(-90, 10));
    const AABB2 right(Vec2(190, -10), Vec2(210, 10));
    ShapeList found;

    // Only the shape is told to move. It has to leave its old cells and enter the new ones through
    // the world pointer it received in AddShape.
    moving->SetPosition(Vec2(200, 0), Vec2(1, 0));
    m_Grid.GetCloseShapes(left, found);
    EXPECT_TRUE(found.empty());
    m_Grid.GetCloseShapes(right, found);
    EXPECT_EQ(found, ShapeList{moving});

    // Takes the shape out of the grid and clears its world, but does not delete it, so it can
    // still be used below.
    m_Grid.RemoveShape(moving);
    EXPECT_EQ(moving->GetWorld(), nullptr);
    m_Grid.GetCloseShapes(right, found);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(m_Grid.GetShapes(), ShapeList{staying});
    ShapeList copy;
    m_Grid.GetShapes(copy);
    EXPECT_EQ(copy, ShapeList{staying});
    // Moving a shape without a world touches no grid.
    moving->SetPosition(Vec2(-100, 0), Vec2(1, 0));
    m_Grid.GetCloseShapes(left, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(GridTest, RefilingPutsAShapeLastInItsCells)
{
    World2D::Circle* first = AddCircle(Vec2(5, 5));
    World2D::Circle* second = AddCircle(Vec2(5, 5));
    // Lies within the single cell (40, 10), so the result shows the order of that cell's list.
    const AABB2 cell(Vec2(1, 1), Vec2(9, 9));
    ShapeList found;
    // A move within the same cells leaves the order alone.
    first->SetPosition(Vec2(5.5f, 5), Vec2(1, 0));
    m_Grid.GetCloseShapes(cell, found);
    EXPECT_EQ(found, (ShapeList{first, second}));
    // Leaving for column 50 takes the shape out of the cell's list, and coming back appends it
    // behind the one that stayed.
    first->SetPosition(Vec2(100, 5), Vec2(1, 0));
    first->SetPosition(Vec2(5, 5), Vec2(1, 0));
    m_Grid.GetCloseShapes(cell, found);
    EXPECT_EQ(found, (ShapeList{second, first}));
}

TEST_F(GridTest, BoxQueriesFollowAMoveWithinTheSameCells)
{
    // Spans x = 4 to 6 now and 6 to 8 after the move, within column 40 both times. No refiling is
    // needed, so a box remembered from the time of filing would give wrong answers here.
    World2D::Circle* circle = AddCircle(Vec2(5, 5));
    const AABB2 leftOfCell(Vec2(1, 1), Vec2(4.5f, 9));
    const AABB2 rightOfCell(Vec2(7.5f, 1), Vec2(9, 9));
    ShapeList found;
    m_Grid.GetCloseShapes(leftOfCell, found);
    EXPECT_EQ(found, ShapeList{circle});

    circle->SetPosition(Vec2(7, 5), Vec2(1, 0));
    m_Grid.GetCloseShapes(leftOfCell, found);
    EXPECT_TRUE(found.empty());
    m_Grid.GetCloseShapes(rightOfCell, found);
    EXPECT_EQ(found, ShapeList{circle});
    // Querying by shape has to use the moved box as well, or the circle would not find itself.
    m_Grid.GetCloseShapes(circle, found);
    EXPECT_EQ(found, ShapeList{circle});
}

// Each shape kind on the grid, met first at x = 9 along +x (the circle, radius 2 about
// (10, 0), at x = 8). Lines and polygons keep world points; the others are placed.
TEST_F(GridTest, CastsOnEachShapeKind)
{
    // Spheres: the fraction of the sweep lengthened by the radius, rescaled by L / (L + r).
    const float edgeSphere = (8.1f / 21.0f) * (20.0f / 21.0f);
    // With a sweep of 20 and a radius of 1 the cast is 21 long. An edge at x = 9 gives 8.1 / 21 *
    // 20 / 21 = 0.3673, and the circle, entered at x = 7, gives 0.3175.
    const float circleSphere = (7.0f / 21.0f) * (20.0f / 21.0f);
    const struct
    {
        const char* name;
        std::function<IShape*()> make;
        Vec2 position;
        float ray;
        Vec2 rayNormal;
        float sphere;
    } cases[] = {
        {"circle", [] { return new World2D::Circle(nullptr, 2.0f); }, {10, 0}, 0.4f, {-1, 0}, circleSphere},
        {"box", [] { return new World2D::Quad(nullptr, Vec2(1, 1)); }, {10, 0}, 0.45f, {1, 0}, edgeSphere},
        {"line",
         [] { return new World2D::Line(nullptr, Vec2(9, -5), Vec2(9, 5)); },
         {9, -5},
         0.45f,
         {-1, 0},
         edgeSphere},
        {"polygon",
         [] {
             return new World2D::Polygon(nullptr, {Vec2(9, 5), Vec2(15, 0), Vec2(9, -5)});
         },
         {0, 0},
         0.45f,
         {-1, 0},
         edgeSphere},
        {"composite",
         []
         { return new World2D::Composite(nullptr, {new World2D::Line(nullptr, Vec2(9, -5), Vec2(9, 5))}); },
         {9, -5},
         0.45f,
         {-1, 0},
         edgeSphere},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        IShape* shape = Add(c.make(), c.position);
        // A composite is filed as one shape, but a hit names the child that was met.
        IShape* reported = shape->GetType() == World2D::ShapeComposite
                               ? static_cast<World2D::Composite*>(shape)->GetChildren()[0]
                               : shape;
        ContactInfo ray;
        // The grid takes the two end points of the segment, whereas a shape's own RayCast takes a
        // start and a sweep vector.
        ASSERT_TRUE(m_Grid.RayCastClosest(Vec2(0, 0), Vec2(20, 0), &ray, nullptr, nullptr, nullptr));
        EXPECT_NEAR(ray.distance, c.ray, 1e-5f);
        EXPECT_NEAR(ray.normal.x, c.rayNormal.x, 1e-5f);
        EXPECT_EQ(ray.shape, reported);
        ContactInfo sphere;
        ASSERT_TRUE(
            m_Grid.SphereCastClosest(Vec2(0, 0), Vec2(20, 0), 1.0f, &sphere, nullptr, nullptr, nullptr));
        EXPECT_NEAR(sphere.distance, c.sphere, 1e-5f);
        // Spheres get the outward normal on the box too, where the ray's normal points inwards.
        EXPECT_NEAR(sphere.normal.x, -1.0f, 1e-5f);
        EXPECT_EQ(sphere.shape, reported);
        // The next kind stands in the same place and would otherwise compete with this one.
        m_Grid.RemoveShape(shape);
    }
}

// Equal distances: edges let the later candidate win, circles keep the earlier one.
// Candidates come column by column, rows within a column, or row by row on a walk,
// whatever the order in which the shapes were added.
TEST_F(GridTest, TiesFollowTheCandidateOrder)
{
    // Both meet the ray at (20, 0); the first added lies only in column 42, the
    // second reaches back into column 41 and comes first.
    IShape* addedFirst = AddLine(Vec2(20, -1), Vec2(20, 5));
    IShape* addedSecond = AddLine(Vec2(10, -5), Vec2(20, 0));
    ContactInfo hit;
    ASSERT_TRUE(m_Grid.RayCastClosest(Vec2(0, 0), Vec2(30, 0), &hit, nullptr, nullptr, nullptr));
    // The tie at 20 / 30 goes to the line from column 42, as the later candidate, although it was
    // added first.
    EXPECT_EQ(hit.shape, addedFirst);
    EXPECT_FLOAT_EQ(hit.distance, 2.0f / 3.0f);
    // The lines at x = 20 must not take part in the casts that follow.
    m_Grid.RemoveShape(addedFirst);
    m_Grid.RemoveShape(addedSecond);

    // On a walk from (0, -15) up to (30, 15) row 9 comes before row 10: both meet it at (15, 0).
    IShape* upper = AddLine(Vec2(15, 0), Vec2(15, 20));
    // Reaches from row 8 up to row 10, so the walk meets it in row 9, before the upper line, which
    // starts in row 10.
    IShape* lower = AddLine(Vec2(15, -20), Vec2(15, 0));
    ASSERT_TRUE(m_Grid.RayCastClosest(Vec2(0, -15), Vec2(30, 15), &hit, nullptr, nullptr, nullptr));
    EXPECT_EQ(hit.shape, upper);

    m_Grid.RemoveShape(upper);
    m_Grid.RemoveShape(lower);
    IShape* firstCircle = AddCircle(Vec2(10, 0), 2.0f);
    AddCircle(Vec2(10, 0), 2.0f);
    ASSERT_TRUE(m_Grid.RayCastClosest(Vec2(0, 0), Vec2(30, 0), &hit, nullptr, nullptr, nullptr));
    // The two circles cover the same cells and are candidates in the order they were added; the
    // second does not replace an equal hit.
    EXPECT_EQ(hit.shape, firstCircle);
    ASSERT_TRUE(m_Grid.SphereCastClosest(Vec2(0, 0), Vec2(30, 0), 1.0f, &hit, nullptr, nullptr, nullptr));
    EXPECT_EQ(hit.shape, firstCircle);
}

// Filter that refuses the shapes in a list. userData has to point to a std::vector of IShape
// pointers, as it is cast and dereferenced without a check. Refusing everything when world is null
// makes the tests that expect a hit fail if the grid does not pass itself along.
bool AcceptUnlisted(IShape* shape, World2D::IWorld2D* world, void* userData)
{
    const auto& refused = *static_cast<std::vector<IShape*>*>(userData);
    return world != nullptr && std::find(refused.begin(), refused.end(), shape) == refused.end();
}

bool AcceptAll(IShape*, World2D::IWorld2D*, void*)
{
    return true;
}

TEST_F(GridTest, IgnoredAndFilteredShapesAreNeverHit)
{
    IShape* nearLine = AddLine(Vec2(5, -5), Vec2(5, 5));
    IShape* middleLine = AddLine(Vec2(9, -5), Vec2(9, 5));
    IShape* farLine = AddLine(Vec2(15, -5), Vec2(15, 5));
    std::vector<IShape*> refused = {middleLine};
    ContactInfo hit;
    // The near line is ignored and the middle one refused, so the cast has to go on to the third
    // instead of stopping at the first shape it meets.
    ASSERT_TRUE(m_Grid.RayCastClosest(Vec2(0, 0), Vec2(20, 0), &hit, nearLine, AcceptUnlisted, &refused));
    EXPECT_EQ(hit.shape, farLine);
    ASSERT_TRUE(m_Grid.SphereCastClosest(Vec2(0, 0), Vec2(20, 0), 1.0f, &hit, nearLine, AcceptAll, nullptr));
    EXPECT_EQ(hit.shape, middleLine);
    // A filter accepting the ignored shape does not bring it back.
    refused = {middleLine, farLine};
    // The filter receives a pointer to the vector, so changing its contents is enough to refuse
    // the far line as well.
    EXPECT_FALSE(m_Grid.RayCastClosest(Vec2(0, 0), Vec2(20, 0), &hit, nearLine, AcceptUnlisted, &refused));
    EXPECT_FALSE(
        m_Grid.SphereCastClosest(Vec2(0, 0), Vec2(20, 0), 1.0f, &hit, nearLine, AcceptUnlisted, &refused));
}

TEST_F(GridTest, CastsWithoutCandidatesLeaveTheDistanceAtTen)
{
    AddCircle(Vec2(100, 50));
    ContactInfo hit;
    EXPECT_FALSE(m_Grid.RayCastClosest(Vec2(0, 0), Vec2(20, 0), &hit, nullptr, nullptr, nullptr));
    EXPECT_EQ(hit.distance, 10.0f);
    // A value other than 10 shows that the cast itself resets the distance. Callers can therefore
    // reuse a ContactInfo without preparing it, unlike with the casts on single shapes.
    hit.distance = FLT_MAX;
    EXPECT_FALSE(m_Grid.SphereCastClosest(Vec2(0, 0), Vec2(20, 0), 1.0f, &hit, nullptr, nullptr, nullptr));
    EXPECT_EQ(hit.distance, 10.0f);
    EXPECT_EQ(hit.shape, nullptr);
}

// Input that would make a cell index out of range or divide by zero gives nothing.
TEST_F(GridTest, BadInputGivesNoHits)
{
    // This circle and the line below cover the middle of the area, so a cast or query that went
    // ahead with bad values would have something to find.
    AddCircle(Vec2(0, 0), 50.0f);
    AddLine(Vec2(-30, -30), Vec2(30, 30));
    // In the corner cells, where cell coordinates that went wrong would land.
    AddCircle(Vec2(-399, -99));
    AddCircle(Vec2(399, 99));
    // Finite coordinates are not enough: from -3e38 to 3e38 the difference is 6e38, beyond the
    // largest float, and becomes infinite.
    const struct
    {
        const char* name;
        Vec2 from;
        Vec2 to;
        float radius;
    } casts[] = {
        {"NaN start", {Nan, 0}, {20, 0}, 1},          {"NaN end", {0, 0}, {20, Nan}, 1},
        {"infinite end", {0, 0}, {Inf, 1}, 1},        {"length overflows", {-3e38f, -1}, {3e38f, 1}, 1},
        {"zero length", {5, 5}, {5, 5}, 1},           {"NaN radius", {-100, 0}, {100, 1}, Nan},
        {"negative radius", {-100, 0}, {100, 1}, -1},
    };
    for (const auto& c : casts)
    {
        SCOPED_TRACE(c.name);
        ContactInfo hit;
        // Rows with a bad radius have a valid segment that would hit as a ray, so only the sphere
        // cast is tried for them.
        if (c.radius == 1.0f)
        {
            EXPECT_FALSE(m_Grid.RayCastClosest(c.from, c.to, &hit, nullptr, nullptr, nullptr));
            EXPECT_EQ(hit.distance, 10.0f);
        }
        EXPECT_FALSE(m_Grid.SphereCastClosest(c.from, c.to, c.radius, &hit, nullptr, nullptr, nullptr));
        EXPECT_EQ(hit.distance, 10.0f);
    }

    // One NaN or infinite coordinate is enough for an empty result, even when the box seems to
    // cover everything.
    const AABB2 boxes[] = {{{Nan, Nan}, {10, 10}}, {{-Inf, -Inf}, {Inf, Inf}}, {{0, 0}, {Nan, 5}}};
    for (const AABB2& box : boxes)
    {
        ShapeList found;
        m_Grid.GetCloseShapes(box, found);
        EXPECT_TRUE(found.empty());
    }
    ShapeList found;
    // Centre, direction and size are spoiled one at a time, with the other values taken from a
    // query that works.
    m_Grid.GetCloseShapes(Vec2(Nan, 0), Vec2(100, 4), Vec2(0.6f, 0.8f), found);
    EXPECT_TRUE(found.empty());
    m_Grid.GetCloseShapes(Vec2(0, 0), Vec2(100, 4), Vec2(Nan, 0.8f), found);
    EXPECT_TRUE(found.empty());
    m_Grid.GetCloseShapes(Vec2(0, 0), Vec2(Inf, 4), Vec2(0.6f, 0.8f), found);
    EXPECT_TRUE(found.empty());
}

// A shape whose box is empty, turned or not, or not finite is filed nowhere.
TEST_F(GridTest, ShapesWithoutAFiniteBoxAreNeverListed)
{
    const float s = std::sqrt(0.5f);
    IShape* emptyTurned = Add(new World2D::Composite(nullptr, {}), Vec2(0, 0));
    // Placing it turned must not give the empty box corners that look finite.
    emptyTurned->SetPosition(Vec2(1, 1), Vec2(s, s));
    IShape* atNan = AddCircle(Vec2(Nan, 0));
    IShape* atInfinity = AddCircle(Vec2(Inf, 0));
    ShapeList found;
    m_Grid.GetCloseShapes(m_Grid.GetWorldAABB(), found);
    EXPECT_TRUE(found.empty());
    // A segment that walks the rows lists cells without a box test, so it would show a shape
    // wrongly filed in a cell on its way, which the box query above could filter out.
    m_Grid.GetCloseShapes(Vec2(-400, -99), Vec2(400, 99), found);
    EXPECT_TRUE(found.empty());
    // Being in no cell does not keep a shape off the grid's shape list, and removing it has to
    // work all the same.
    EXPECT_EQ(m_Grid.GetShapes().size(), 3u);
    for (IShape* shape : {emptyTurned, atNan, atInfinity})
        m_Grid.RemoveShape(shape);
    EXPECT_TRUE(m_Grid.GetShapes().empty());
}

// With a zero, negative or NaN size there are no cells to file into. Adding, moving and removing
// shapes still have to work, and queries and casts find nothing.
TEST(GridWithoutAreaTest, AnswersNothing)
{
    for (const Vec2& size : {Vec2(0, 0), Vec2(800, 0), Vec2(-800, 200), Vec2(Nan, 200)})
    {
        World2DGrid grid(size);
        // Lives on the stack, which works because the grid does not own its shapes. Being declared
        // after the grid, it is destroyed first.
        World2D::Circle circle(nullptr, 1.0f);
        grid.AddShape(&circle);
        ShapeList found;
        grid.GetCloseShapes(&circle, found);
        EXPECT_TRUE(found.empty());
        grid.GetCloseShapes(Vec2(-50, -40), Vec2(50, 40), found);
        EXPECT_TRUE(found.empty());
        grid.GetCloseShapes(Vec2(0, 0), Vec2(100, 4), Vec2(0.6f, 0.8f), found);
        EXPECT_TRUE(found.empty());
        ContactInfo hit;
        EXPECT_FALSE(grid.RayCastClosest(Vec2(-50, 0), Vec2(50, 0), &hit, nullptr, nullptr, nullptr));
        EXPECT_FALSE(
            grid.SphereCastClosest(Vec2(-50, 0), Vec2(50, 0), 1.0f, &hit, nullptr, nullptr, nullptr));
        // Moving an added shape reaches the grid's refiling, which has to cope without any cells.
        circle.SetPosition(Vec2(5, 5), Vec2(1, 0));
        grid.RemoveShape(&circle);
        EXPECT_TRUE(grid.GetShapes().empty());
    }
}

TEST(GridWorldBoxTest, CentredOnTheOrigin)
{
    // Half of the size lies on each side of the origin: 600 gives -300 to 300.
    World2DGrid grid(Vec2(600, 400));
    EXPECT_EQ(grid.GetWorldAABB().min, Vec2(-300, -200));
    EXPECT_EQ(grid.GetWorldAABB().max, Vec2(300, 200));
}

} // namespace
