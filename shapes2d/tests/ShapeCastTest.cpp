/*
 * Casts rays and spheres directly at single shapes, with no grid involved, and compares hit,
 * fraction, point and normal with values worked out by hand. Small factories build each shape
 * afresh around x = 9 to 10, the tables pair a factory with a sweep and its expected result, and
 * RunCases goes through a table. The distance in ContactInfo is both input and output: it holds
 * the limit a hit has to beat and then receives the fraction of the sweep, so it has to be set
 * before each independent cast.
 */
#include "World2D/Circle.h"
#include "World2D/Composite.h"
#include "World2D/ContactInfo.h"
#include "World2D/Line.h"
#include "World2D/Polygon.h"
#include "World2D/Quad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{

using Math::Vec2;
using World2D::ContactInfo;
using World2D::IShape;

// Takes ownership of the raw pointer. The direction (1, 0) leaves the shape unturned.
std::unique_ptr<IShape> MakePlaced(IShape* shape, const Vec2& position)
{
    shape->SetPosition(position, Vec2(1, 0));
    return std::unique_ptr<IShape>(shape);
}

// Placed shapes that a cast along +x from the origin meets first at x = 9, except the
// circle (radius 2 about (10, 0)) and the polygon's far edges.
std::unique_ptr<IShape> MakeUpwardLine()
{
    // A line is given world points, so it is placed at its own start point to stay where those
    // points say.
    return MakePlaced(new World2D::Line(nullptr, Vec2(9, -5), Vec2(9, 5)), Vec2(9, -5));
}
// Runs from top to bottom, so its left side faces +x, away from a cast that comes from the origin.
// MakeUpwardLine has its left side facing the cast.
std::unique_ptr<IShape> MakeDownwardLine()
{
    return MakePlaced(new World2D::Line(nullptr, Vec2(9, 5), Vec2(9, -5)), Vec2(9, 5));
}
std::unique_ptr<IShape> MakeBox()
{
    // The size is given as half extents: the box spans x = 9 to 11 and y = -1 to 1.
    return MakePlaced(new World2D::Quad(nullptr, Vec2(1, 1)), Vec2(10, 0));
}
// A flat box (4 by 1) turned upright after placing: its edges must follow the turn.
std::unique_ptr<IShape> MakeTurnedBox()
{
    std::unique_ptr<IShape> box = MakePlaced(new World2D::Quad(nullptr, Vec2(2, 0.5f)), Vec2(10, 0));
    // The second placement makes (0, 1) the local x axis, so the half extents 2 and 0.5 swap: the
    // box now spans x = 9.5 to 10.5 and y = -2 to 2.
    box->SetPosition(Vec2(10, 0), Vec2(0, 1));
    return box;
}
std::unique_ptr<IShape> MakeCircle()
{
    return MakePlaced(new World2D::Circle(nullptr, 2.0f), Vec2(10, 0));
}
// Clockwise, so that the left sides of its edges face outwards.
std::unique_ptr<IShape> MakeTriangle()
{
    // The points are world points already, so the polygon is used without placing it.
    return std::unique_ptr<IShape>(new World2D::Polygon(nullptr, {Vec2(9, 5), Vec2(15, 0), Vec2(9, -5)}));
}

// One row of a cast table. For a row that expects a miss, distance, point and normal are not
// looked at.
struct CastCase
{
    const char* name;
    std::function<std::unique_ptr<IShape>()> make;
    Vec2 from;
    // The whole sweep as a vector, not an end point. With d = (20, 0), a hit 9 units along gives
    // the fraction 9 / 20 = 0.45.
    Vec2 d;
    float radius; // below 0: a ray
    bool hit;
    float distance;
    Vec2 point;
    Vec2 normal;
};

void RunCases(const CastCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const CastCase& c = cases[i];
        SCOPED_TRACE(c.name);
        std::unique_ptr<IShape> shape = c.make();
        ContactInfo result;
        // Larger than the fractions expected here, so the starting value cannot suppress a hit.
        result.distance = 10.0f;
        const bool hit = c.radius < 0.0f ? shape->RayCast(c.from, c.d, &result)
                                         : shape->SphereCast(c.from, c.d, c.radius, &result);
        // A mismatch leaves RunCases at once, so the remaining rows of that table are not run.
        ASSERT_EQ(hit, c.hit);
        if (!hit)
        {
            // A miss has to leave the distance alone, because a caller may carry the closest hit
            // so far in it.
            EXPECT_EQ(result.distance, 10.0f);
            continue;
        }
        EXPECT_NEAR(result.distance, c.distance, 1e-5f);
        // An error in the fraction is multiplied by the sweep length of 20 in the point, hence the
        // wider tolerance.
        EXPECT_NEAR(result.point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(result.point.y, c.point.y, 1e-4f);
        EXPECT_NEAR(result.normal.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(result.normal.y, c.normal.y, 1e-5f);
        EXPECT_EQ(result.shape, shape.get());
    }
}

TEST(ShapeCastTest, RayCasts)
{
    // Fractions are the travelled length over the length of d: the circle is entered at x = 10 - 2
    // = 8, giving 8 / 20 = 0.4, and the line met from x = 20 gives 11 / 20 = 0.55. The line's
    // normal stays (-1, 0) from both sides; it is not turned towards the ray. A ray that starts
    // inside the circle does not report the exit.
    const CastCase cases[] = {
        {"line, either side", MakeUpwardLine, {0, 0}, {20, 0}, -1, true, 0.45f, {9, 0}, {-1, 0}},
        {"line from behind", MakeUpwardLine, {20, 0}, {-20, 0}, -1, true, 0.55f, {9, 0}, {-1, 0}},
        {"line beyond the end of the ray", MakeUpwardLine, {0, 0}, {8, 0}, -1, false, 0, {}, {}},
        {"line missed beside its end", MakeUpwardLine, {0, 6}, {20, 0}, -1, false, 0, {}, {}},
        // Box edges report the left perpendicular: inwards for its counter-clockwise corners.
        {"box, nearest of its edges", MakeBox, {0, 0}, {20, 0}, -1, true, 0.45f, {9, 0}, {1, 0}},
        {"polygon, nearest of its edges", MakeTriangle, {0, 0}, {20, 0}, -1, true, 0.45f, {9, 0}, {-1, 0}},
        {"circle", MakeCircle, {0, 0}, {20, 0}, -1, true, 0.4f, {8, 0}, {-1, 0}},
        {"circle, ray starting inside", MakeCircle, {9, 0}, {20, 0}, -1, false, 0, {}, {}},
        {"circle, centre behind the start", MakeCircle, {13, 0}, {20, 0}, -1, false, 0, {}, {}},
        {"circle passed beside", MakeCircle, {0, 2.5f}, {20, 0}, -1, false, 0, {}, {}},
        {"circle, ray too short", MakeCircle, {0, 0}, {7, 0}, -1, false, 0, {}, {}},
        {"zero-length ray", MakeCircle, {0, 0}, {0, 0}, -1, false, 0, {}, {}},
    };
    RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(ShapeCastTest, SphereCasts)
{
    // Crossing at t = 9/20, pulled back by 0.9 of the radius: (9 - 0.9) / 20.
    const float pulledBack = 8.1f / 20.0f;
    // For circles the radii add up: 10 - (2 + 1) = 7, so 7 / 20 = 0.35, and from x = 8 the entry
    // lies behind the start, giving -1 / 20 = -0.05. In the row about the sweep less the radius,
    // entry is at 10 - sqrt(9 - 8.41) = 9.23, within the sweep of 9.5 but past 9.5 - 1 = 8.5, so
    // it is a miss. The turned box is crossed at 9.5 / 20 = 0.475, less 0.9 * 0.1 / 20 = 0.0045.
    const CastCase cases[] = {
        {"line, towards its left side",
         MakeUpwardLine,
         {0, 0},
         {20, 0},
         1,
         true,
         pulledBack,
         {8.1f, 0},
         {-1, 0}},
        {"line, away from its left side", MakeDownwardLine, {0, 0}, {20, 0}, 1, false, 0, {}, {}},
        {"line, passing its end within the radius",
         MakeUpwardLine,
         {8.5f, -5.5f},
         {20, 0.0f},
         1,
         true,
         std::sqrt(0.5f / 100.0f),
         {8.5f + 20.0f * std::sqrt(0.005f), -5.5f},
         {-1, 0}},
        {"line, end too far from the start", MakeUpwardLine, {0, -5.5f}, {20, 0}, 1, false, 0, {}, {}},
        {"line, beyond the radius past its end", MakeUpwardLine, {0, -6.5f}, {20, 0}, 1, false, 0, {}, {}},
        // Boxes take the right perpendicular: their outer side.
        {"box, towards its outer side", MakeBox, {0, 0}, {20, 0}, 1, true, pulledBack, {8.1f, 0}, {-1, 0}},
        {"box, from inside", MakeBox, {10, 0}, {20, 0}, 1, false, 0, {}, {}},
        // Only the upright box reaches y = 1.5; its left side is at x = 9.5.
        {"turned box",
         MakeTurnedBox,
         {0, 1.5f},
         {20, 0},
         0.1f,
         true,
         0.475f - 0.1f / 20.0f * 0.9f,
         {9.41f, 1.5f},
         {-1, 0}},
        {"polygon", MakeTriangle, {0, 0}, {20, 0}, 1, true, pulledBack, {8.1f, 0}, {-1, 0}},
        {"circle, radii added", MakeCircle, {0, 0}, {20, 0}, 1, true, 0.35f, {7, 0}, {-1, 0}},
        {"circle, overlapping at the start", MakeCircle, {8, 0}, {20, 0}, 1, true, -0.05f, {7, 0}, {-1, 0}},
        {"circle, entry past the sweep less the radius",
         MakeCircle,
         {0, -2.9f},
         {9.5f, 0},
         1,
         false,
         0,
         {},
         {}},
        {"circle passed beside", MakeCircle, {0, 3.5f}, {20, 0}, 1, false, 0, {}, {}},
    };
    RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// A hit at exactly the current distance replaces it on edges, not on circles.
TEST(ShapeCastTest, EqualDistance)
{
    // A sphere against a line is expected to keep the earlier hit, unlike a ray against the same
    // line.
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<IShape>()> make;
        float radius;
        float distance;
        bool replaces;
    } cases[] = {
        {"line ray", MakeUpwardLine, -1, 0.45f, true},
        {"box ray", MakeBox, -1, 0.45f, true},
        {"polygon ray", MakeTriangle, -1, 0.45f, true},
        {"circle ray", MakeCircle, -1, 0.4f, false},
        {"line sphere", MakeUpwardLine, 1, 8.1f / 20.0f, false},
        {"circle sphere", MakeCircle, 1, 0.35f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IShape> shape = c.make();
        // Find the exact distance first, then cast again against it.
        ContactInfo result;
        result.distance = 10.0f;
        const bool firstHit = c.radius < 0 ? shape->RayCast(Vec2(0, 0), Vec2(20, 0), &result)
                                           : shape->SphereCast(Vec2(0, 0), Vec2(20, 0), c.radius, &result);
        ASSERT_TRUE(firstHit);
        EXPECT_NEAR(result.distance, c.distance, 1e-5f);
        // Cleared so that a write by the second cast shows. The distance is kept as the first cast
        // computed it, since a rounded constant might not be exactly equal.
        result.shape = nullptr;
        const bool again = c.radius < 0 ? shape->RayCast(Vec2(0, 0), Vec2(20, 0), &result)
                                        : shape->SphereCast(Vec2(0, 0), Vec2(20, 0), c.radius, &result);
        EXPECT_EQ(again, c.replaces);
        EXPECT_EQ(result.shape, c.replaces ? shape.get() : nullptr);
    }
}

TEST(ShapeCastTest, CompositeReportsTheClosestChild)
{
    World2D::Line* nearLine = new World2D::Line(nullptr, Vec2(5, -5), Vec2(5, 5));
    World2D::Line* farLine = new World2D::Line(nullptr, Vec2(9, -5), Vec2(9, 5));
    // The far line comes first in the list, so returning the first child that is hit would fail
    // the test.
    World2D::Composite composite(nullptr, {farLine, nearLine});
    ContactInfo result;
    result.distance = 10.0f;
    ASSERT_TRUE(composite.RayCast(Vec2(0, 0), Vec2(20, 0), &result));
    EXPECT_EQ(result.shape, nearLine);
    EXPECT_FLOAT_EQ(result.distance, 0.25f);

    // Reset so that the sphere cast is not measured against the 0.25 left by the ray.
    result.distance = 10.0f;
    ASSERT_TRUE(composite.SphereCast(Vec2(0, 0), Vec2(20, 0), 1.0f, &result));
    EXPECT_EQ(result.shape, nearLine);
    // Both lines end at y = 5, so a ray at y = 6 passes above them.
    EXPECT_FALSE(composite.RayCast(Vec2(0, 6), Vec2(20, 0), &result));
}

} // namespace
