/*
 * Checks the geometry that shapes keep about themselves: corners, normals, static boxes in local
 * space and dynamic boxes in world space. SetPosition connects the two spaces by turning and
 * moving the static box and bounding the result, so the tests build a shape, read its static data,
 * place it and read the dynamic data. No world is involved, and the expected values follow from
 * the constructor arguments and the placement.
 */
#include "World2D/Circle.h"
#include "World2D/Composite.h"
#include "World2D/Line.h"
#include "World2D/Polygon.h"
#include "World2D/Quad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Math::AABB2;
using Math::Vec2;

void ExpectVecNear(const Vec2& actual, const Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

void ExpectBoxNear(const AABB2& actual, const AABB2& expected)
{
    ExpectVecNear(actual.min, expected.min);
    ExpectVecNear(actual.max, expected.max);
}

TEST(ShapeTest, SetPositionTurnsTheYAxisLeftOfTheDirection)
{
    World2D::Quad quad(nullptr, Vec2(2, 1));
    quad.SetPosition(Vec2(10, 5), Vec2(0, 1));
    // x axis (0, 1), y axis (-1, 0): local (-2, -1) lands at (11, 3).
    ExpectVecNear(quad.GetCorner(0), Vec2(11, 3));
    // Corners run counter-clockwise from the local minimum. Local (2, -1) becomes (10, 5) + 2 *
    // (0, 1) - 1 * (-1, 0) = (11, 7).
    ExpectVecNear(quad.GetCorner(1), Vec2(11, 7));
    ExpectVecNear(quad.GetCorner(2), Vec2(9, 7));
    ExpectVecNear(quad.GetCorner(3), Vec2(9, 3));
    ExpectBoxNear(quad.GetDynamicBBox(), AABB2(Vec2(9, 3), Vec2(11, 7)));
    // The old box is the one from before the last SetPosition, here the unplaced box around the
    // origin.
    ExpectBoxNear(quad.GetOldDynamicBBox(), AABB2(Vec2(-2, -1), Vec2(2, 1)));
}

TEST(ShapeTest, DynamicBoxBoundsTheTurnedStaticBox)
{
    World2D::Circle circle(nullptr, 1.0f);
    const float s = std::sqrt(0.5f);
    circle.SetPosition(Vec2(3, 4), Vec2(s, s));
    const float reach = 2.0f * s; // corner (1, 1) turned by 45 degrees
    // The bounds come from the turned square around the circle, not from the circle itself, so
    // they reach 1.414 from the centre although the radius is 1.
    ExpectBoxNear(circle.GetDynamicBBox(), AABB2(Vec2(3 - reach, 4 - reach), Vec2(3 + reach, 4 + reach)));
}

TEST(ShapeTest, LineKeepsItsPointsAndAnUnsortedStaticBox)
{
    World2D::Line line(nullptr, Vec2(5, 1), Vec2(2, 5));
    EXPECT_EQ(line.GetStartPoint(), Vec2(5, 1));
    EXPECT_EQ(line.GetEndPoint(), Vec2(2, 5));
    // The static box is relative to the start point and is not sorted: min is start - start = (0,
    // 0) and max is end - start = (-3, 4), so max.x lies below min.x.
    EXPECT_EQ(line.GetStaticBBox().min, Vec2(0, 0));
    EXPECT_EQ(line.GetStaticBBox().max, Vec2(-3, 4));
    // The direction is (-3, 4) / 5 = (-0.6, 0.8), and its left perpendicular is (-0.8, -0.6).
    ExpectVecNear(line.GetLineNormal(), Vec2(-0.8f, -0.6f));
    EXPECT_EQ(line.GetStartPointNormal(), line.GetLineNormal());

    line.SetPosition(Vec2(5, 1), Vec2(1, 0));
    // Placing sorts the corners: x runs from 5 - 3 = 2 to 5.
    ExpectBoxNear(line.GetDynamicBBox(), AABB2(Vec2(2, 1), Vec2(5, 5)));

    line.SetPointNormals(Vec2(0.8f, -0.6f), Vec2(-0.8f, -0.6f));
    // The sum of (0.8, -0.6) and the line's own normal (-0.8, -0.6) is (0, -1.2), which has the
    // unit vector (0, -1).
    ExpectVecNear(line.GetStartPointNormal(), Vec2(0, -1));
    ExpectVecNear(line.GetEndPointNormal(), Vec2(-0.8f, -0.6f));
}

TEST(ShapeTest, PolygonNormalsCloseTheOutline)
{
    const System::TVector<Vec2> points = {Vec2(0, 0), Vec2(2, 0), Vec2(2, 2), Vec2(0, 2)};
    World2D::Polygon polygon(nullptr, points);
    ExpectBoxNear(polygon.GetStaticBBox(), AABB2(Vec2(0, 0), Vec2(2, 2)));
    // The square is counter-clockwise, so left perpendiculars point inwards. The last one belongs
    // to the closing edge from (0, 2) back to (0, 0), and point 0 combines it with the first: (1,
    // 0) + (0, 1), normalized to (s, s).
    const Vec2 lineNormals[] = {Vec2(0, 1), Vec2(-1, 0), Vec2(0, -1), Vec2(1, 0)};
    const float s = std::sqrt(0.5f);
    const Vec2 pointNormals[] = {Vec2(s, s), Vec2(-s, s), Vec2(-s, -s), Vec2(s, -s)};
    // Ends the test before the loop can index a list that is too short.
    ASSERT_EQ(polygon.GetLineNormals().size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        ExpectVecNear(polygon.GetLineNormals()[i], lineNormals[i]);
        ExpectVecNear(polygon.GetPointNormals()[i], pointNormals[i]);
    }
}

TEST(ShapeTest, CompositeUnitesTheNonEmptyStaticBoxesOfItsChildren)
{
    // The polygon without points adds nothing, and the line counts relative to its own start, so
    // its place at (4, 4) does not matter.
    World2D::Composite composite(nullptr, {new World2D::Polygon(nullptr, {}),
                                           new World2D::Line(nullptr, Vec2(4, 4), Vec2(3, 6)),
                                           new World2D::Circle(nullptr, 1.0f)});
    // The inverted box of the line counts: (0, 0) to (-1, 2).
    ExpectBoxNear(composite.GetStaticBBox(), AABB2(Vec2(-1, -1), Vec2(1, 2)));
    EXPECT_EQ(composite.GetChildren().size(), 3u);
}

TEST(ShapeTest, EmptyStaticBoxStaysEmptyWhereverTheShapeIsPlaced)
{
    World2D::Composite composite(nullptr,
                                 {new World2D::Polygon(nullptr, {}), new World2D::Composite(nullptr, {})});
    EXPECT_TRUE(composite.GetStaticBBox().IsEmpty());
    EXPECT_TRUE(composite.GetDynamicBBox().IsEmpty());
    const float s = std::sqrt(0.5f);
    // Turned and unturned placements are both tried, since transforming the corners of an empty
    // box could turn it into one that looks valid.
    composite.SetPosition(Vec2(3, 4), Vec2(s, s));
    EXPECT_TRUE(composite.GetDynamicBBox().IsEmpty());
    composite.SetPosition(Vec2(3, 4), Vec2(1, 0));
    EXPECT_TRUE(composite.GetDynamicBBox().IsEmpty());
}

TEST(ShapeTest, TypesAndUserData)
{
    int owner = 0;
    World2D::Circle circle(&owner, 1.0f);
    World2D::Quad quad(&owner, Vec2(1, 1));
    World2D::Line line(&owner, Vec2(0, 0), Vec2(1, 0));
    World2D::Polygon polygon(&owner, {});
    World2D::Composite composite(&owner, {});
    // The order has to match the numeric shape types, because the loop index is compared with
    // GetType.
    const World2D::IShape* shapes[] = {&circle, &quad, &line, &polygon, &composite};
    for (int type = 0; type < 5; ++type)
    {
        EXPECT_EQ(shapes[type]->GetType(), type);
        EXPECT_EQ(shapes[type]->GetUserData(), &owner);
        EXPECT_EQ(shapes[type]->GetWorld(), nullptr);
    }
}

} // namespace
