// The oriented rectangle tests, the box against an oriented box, and the dot product of the creatures.
#include "Vorn/OrientedRect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

const Math::Vec2 X(1.0f, 0.0f);
const Math::Vec2 Y(0.0f, 1.0f);
// The axes turned by 45 degrees.
const float R = std::sqrt(0.5f);
const Math::Vec2 DX(R, R);
const Math::Vec2 DY(-R, R);

TEST(OrientedRectTest, APointIsNearWhenInsideOrWithinTheRadiusOfTheNearestRectanglePoint)
{
    struct Case
    {
        const char* What;
        Math::Vec2 AxisX, AxisY, Point;
        float Radius;
        bool Near;
    };
    // A 4 by 2 rectangle about (10, 0).
    const Case cases[] = {
        {"inside", X, Y, {11.0f, 0.5f}, 0.0f, true},
        {"on the border, radius 0", X, Y, {12.0f, 0.0f}, 0.0f, true},
        {"beside an edge, within", X, Y, {12.5f, 0.0f}, 0.5f, true},
        {"beside an edge, beyond", X, Y, {12.6f, 0.0f}, 0.5f, false},
        // (13, 2) is 1 along each axis from the corner (12, 1): sqrt 2 away, not 1.
        {"outside a corner, edge distance only", X, Y, {13.0f, 2.0f}, 1.2f, false},
        {"outside a corner, corner distance", X, Y, {13.0f, 2.0f}, 1.5f, true},
        // Turned by 45 degrees, the far corner lies at 10 + 2 R along x.
        {"turned, along its axis", DX, DY, {10.0f + 2.0f * R + 0.5f * R, 2.0f * R + 0.5f * R}, 0.4f, false},
        {"turned, inside", DX, DY, {10.0f + R, R}, 0.0f, true},
        {"turned, unturned corner outside", DX, DY, {12.0f, -1.0f}, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(
            Vorn::PointNearOrientedRect({10.0f, 0.0f}, c.AxisX, c.AxisY, {4.0f, 2.0f}, c.Point, c.Radius),
            c.Near);
    }
}

TEST(OrientedRectTest, TwoRectanglesOverlapUnlessAnAxisSeparatesThem)
{
    struct Case
    {
        const char* What;
        Math::Vec2 CentreB, AxisXB, AxisYB, SizeB;
        bool Overlap;
    };
    // A is the square of size 2 about the origin.
    const Case cases[] = {
        {"touching along x", {2.0f, 0.0f}, X, Y, {2.0f, 2.0f}, true},
        {"apart along x", {2.0001f, 0.0f}, X, Y, {2.0f, 2.0f}, false},
        {"touching along y", {0.0f, -2.0f}, X, Y, {2.0f, 2.0f}, true},
        {"apart along y", {0.0f, -2.0001f}, X, Y, {2.0f, 2.0f}, false},
        {"contained", {0.2f, 0.1f}, X, Y, {0.5f, 0.5f}, true},
        // A diamond whose tip reaches into A along x.
        {"turned, tip inside", {2.3f, 0.0f}, DX, DY, {2.0f, 2.0f}, true},
        // Past A's corner only B's own axes separate them.
        {"turned, beyond the corner", {2.3f, 2.3f}, DX, DY, {2.0f, 2.0f}, false},
        {"long and thin across", {0.0f, 0.0f}, X, Y, {100.0f, 0.01f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Vorn::OrientedRectsOverlap({0.0f, 0.0f}, X, Y, {2.0f, 2.0f}, c.CentreB, c.AxisXB, c.AxisYB,
                                             c.SizeB),
                  c.Overlap);
        EXPECT_EQ(Vorn::OrientedRectsOverlap(c.CentreB, c.AxisXB, c.AxisYB, c.SizeB, {0.0f, 0.0f}, X, Y,
                                             {2.0f, 2.0f}),
                  c.Overlap)
            << "either order";
    }
}

TEST(OrientedRectTest, ABoxOverlapsAnOrientedBoxOfHalfSizes)
{
    const Math::AABB box(Math::Vec3(4.0f, 0.0f, -5.0f), Math::Vec3(6.0f, 2.0f, 5.0f));
    struct Case
    {
        Math::Vec2 Centre;
        float HalfW, HalfH;
        bool Overlap;
    };
    const Case cases[] = {
        {{7.0f, 1.0f}, 1.0f, 1.0f, true}, // touches at x = 6
        {{7.0f, 1.0f}, 0.99f, 1.0f, false},
        {{5.0f, 3.0f}, 0.5f, 1.0f, true}, // touches at y = 2
        {{5.0f, 3.0f}, 0.5f, 0.9f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vorn::AABBOverlapsOrientedBox(box, c.Centre, X, Y, c.HalfW, c.HalfH), c.Overlap);
    EXPECT_TRUE(Vorn::AABBOverlapsOrientedBox(box, {7.0f, 1.0f}, DX, DY, 0.8f, 0.8f))
        << "turned corner reaches in";
    EXPECT_FALSE(Vorn::AABBOverlapsOrientedBox(box, {7.0f, 3.0f}, DX, DY, 0.5f, 0.5f));
}

TEST(OrientedRectTest, Dot2IsTheDotProductOfTheTwoVectors)
{
    EXPECT_EQ(Vorn::Dot2({2.0f, 3.0f}, {4.0f, 5.0f}), 23.0f);
    EXPECT_EQ(Vorn::Dot2(DX, DY), 0.0f);
    EXPECT_EQ(Vorn::Dot2({-1.0f, 0.5f}, {3.0f, -2.0f}), -4.0f);
}

} // namespace
