/*
 * Pins down the rules of the 3D and 2D boxes: what counts as empty, how boxes grow, and that their
 * boundaries belong to them. An empty box holds its corners at opposite extremes, so growing needs
 * no special first step, while the queries must turn it away. The line, sphere and transform tests
 * use shapes whose distances can be worked out by hand, and tolerance is used only where rounding
 * enters.
 */
#include "MathTestHelpers.h"

#include "Math/AABB.h"
#include "Math/AABB2.h"
#include "Math/Mat4.h"

#include <gtest/gtest.h>

using namespace Math;
using MathTest::Near;

TEST(AABB, DefaultIsEmptyAndGrowsToItsFirstPoint)
{
    AABB box;
    EXPECT_TRUE(box.IsEmpty());
    // The corners start inverted, so taking the minimum and maximum with the first point gives
    // exactly that point.
    EXPECT_EQ(Vec3::Max, box.min);
    EXPECT_EQ(Vec3::Min, box.max);
    box.Extend(Vec3(1, 2, 3));
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_EQ(Vec3(1, 2, 3), box.min);
    EXPECT_EQ(Vec3(1, 2, 3), box.max);
    box.Extend(Vec3(-1, 5, 3));
    EXPECT_EQ(Vec3(-1, 2, 3), box.min);
    EXPECT_EQ(Vec3(1, 5, 3), box.max);
}

TEST(AABB, UnionSkipsEmptyBoxes)
{
    const AABB a(Vec3(0, 0, 0), Vec3(1, 1, 1));
    const struct
    {
        AABB other;
        AABB expected;
    } cases[] = {
        {AABB(), a},
        // Either corner at its empty value makes the whole box empty.
        {AABB(Vec3::Max, Vec3(5, 5, 5)), a},
        {AABB(Vec3(-5, -5, -5), Vec3::Min), a},
        {AABB(Vec3(-1, 0.5f, 0), Vec3(0.5f, 3, 0.5f)), AABB(Vec3(-1, 0, 0), Vec3(1, 3, 1))},
    };
    for (const auto& c : cases)
    {
        AABB box = a;
        box.Extend(c.other);
        EXPECT_EQ(c.expected.min, box.min);
        EXPECT_EQ(c.expected.max, box.max);
    }
    // The other way round: an empty box takes over the corners of the one it is extended by.
    AABB empty;
    empty.Extend(a);
    EXPECT_EQ(a.min, empty.min);
    EXPECT_EQ(a.max, empty.max);
    // Two empty boxes must stay empty; otherwise the extreme values would turn into a huge real
    // box.
    AABB stillEmpty;
    stillEmpty.Extend(AABB());
    EXPECT_TRUE(stillEmpty.IsEmpty());
}

TEST(AABB, ContainsIsClosed)
{
    const AABB box(Vec3(-1, -2, -3), Vec3(1, 2, 3));
    EXPECT_TRUE(box.Contains(Vec3(0, 0, 0)));
    // A corner lies on three faces at once, so this covers the boundary on each axis.
    EXPECT_TRUE(box.Contains(Vec3(1, -2, 3)));
    EXPECT_FALSE(box.Contains(Vec3(1.0001f, 0, 0)));
    EXPECT_FALSE(box.Contains(Vec3(0, 0, -3.0001f)));
    EXPECT_FALSE(AABB().Contains(Vec3::Zero));
}

TEST(AABB, IntersectsSphere)
{
    const AABB box(Vec3(0, 0, 0), Vec3(2, 2, 2));
    EXPECT_TRUE(box.Intersects(Sphere(Vec3(1, 1, 1), 0.1f)));  // inside
    EXPECT_TRUE(box.Intersects(Sphere(Vec3(3, 1, 1), 1.0f)));  // touching a face
    // The nearest point of the box is (2, 2, 1), one unit away on both x and y, so the distance is
    // the square root of 2. A test against a box merely widened by the radius would wrongly accept
    // 1.3.
    EXPECT_FALSE(box.Intersects(Sphere(Vec3(3, 3, 1), 1.3f))); // short of the edge (1.414)
    EXPECT_TRUE(box.Intersects(Sphere(Vec3(3, 3, 1), 1.5f)));
    // Even a radius of 1e30 must not reach an empty box, whatever distance its extreme corners
    // would give.
    EXPECT_FALSE(AABB().Intersects(Sphere(Vec3::Zero, 1e30f)));
}

TEST(AABB, IntersectsLineThroughItInEitherDirection)
{
    // A picking box: thin in z, as the editor's pieces are.
    const AABB box(Vec3(-1, -2, -0.5f), Vec3(1, 2, 0.5f));
    // The line has no start or end, so a box behind the origin counts, and a zero direction
    // reduces the test to whether the origin is inside.
    const struct
    {
        const char* name;
        Line line;
        bool expected;
    } cases[] = {
        {"camera ray straight down the box", Line(Vec3(0, 0, -200), Vec3(0, 0, 1)), true},
        {"the box behind the origin still counts", Line(Vec3(0, 0, 200), Vec3(0, 0, 1)), true},
        {"beside the box", Line(Vec3(1.01f, 0, -200), Vec3(0, 0, 1)), false},
        {"through an edge (closed box)", Line(Vec3(1, 2, -200), Vec3(0, 0, 1)), true},
        {"slanted past the corner", Line(Vec3(-10, 0, -7), Vec3(1, 0, 1)), false},
        {"slanted through the middle", Line(Vec3(-10, 0, -10), Vec3(1, 0, 1)), true},
        {"parallel to a face, inside its slab", Line(Vec3(-50, 1, 0), Vec3(1, 0, 0)), true},
        {"parallel to a face, outside its slab", Line(Vec3(-50, 1, 0.6f), Vec3(1, 0, 0)), false},
        {"unnormalised direction", Line(Vec3(0, 0, -200), Vec3(0.001f, 0.001f, 400)), true},
        {"zero direction inside", Line(Vec3(0.5f, 0.5f, 0), Vec3(0, 0, 0)), true},
        {"zero direction outside", Line(Vec3(5, 0, 0), Vec3(0, 0, 0)), false},
    };
    // Traced for the slanted misses and hits: from (-10, 0, -7) the line is within x -1 to 1 for t
    // 9 to 11, where z is 2 to 4 and above the box's 0.5; from (-10, 0, -10) it passes through the
    // centre at t = 10.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, box.Intersects(c.line)) << c.name;
    EXPECT_FALSE(AABB().Intersects(Line(Vec3(0, 0, -200), Vec3(0, 0, 1))));
    EXPECT_TRUE(Near(Vec3(2, 4, 6), Line(Vec3(1, 2, 3), Vec3(0.5f, 1, 1.5f)).PointAt(2)));
}

TEST(AABB, TransformedBoundsTheCorners)
{
    const AABB box(Vec3(0, 0, 0), Vec3(2, 1, 1));
    // With row vectors, a positive angle about Z turns X towards negative Y, which is why the
    // lower bound on y is below 0.
    Mat4 m = Mat4::MakeRotation(Vec3(0, 0, 3.14159265f / 4));
    m.SetPosition(Vec3(10, 0, 0));
    const AABB out = box.Transformed(m);
    const float s = std::sqrt(0.5f);
    // Corners (2,0) and (0,1) land at (2s, -2s) and (s, s).
    EXPECT_TRUE(Near(Vec3(10, -2 * s, 0), out.min));
    EXPECT_TRUE(Near(Vec3(10 + 3 * s, s, 1), out.max));
    // Transforming the extreme corners as if they were points would lose the empty state.
    EXPECT_TRUE(AABB().Transformed(m).IsEmpty());
    EXPECT_TRUE(Near(Vec3(1, 0.5f, 0.5f), box.GetCenter()));
    EXPECT_TRUE(Near(Vec3(1, 0.5f, 0.5f), box.GetHalfSize()));
}

TEST(AABB2, EmptyRulesAndOverlap)
{
    AABB2 box;
    EXPECT_TRUE(box.IsEmpty());
    box.Extend(AABB2());
    EXPECT_TRUE(box.IsEmpty());
    box.Extend(AABB2(Vec2(0, 0), Vec2(2, 2)));
    // Its min is at the empty value, so it is skipped whole; merging it would push max to (9, 9).
    box.Extend(AABB2(Vec2::Max, Vec2(9, 9)));
    box.Extend(Vec2(-1, 1));
    EXPECT_EQ(Vec2(-1, 0), box.min);
    EXPECT_EQ(Vec2(2, 2), box.max);

    const AABB2 unit(Vec2(0, 0), Vec2(1, 1));
    EXPECT_TRUE(unit.Intersects(AABB2(Vec2(1, 1), Vec2(2, 2)))); // shared corner
    EXPECT_FALSE(unit.Intersects(AABB2(Vec2(1.01f, 0), Vec2(2, 1))));
    // Emptiness is checked on both sides, since either box may be the empty one.
    EXPECT_FALSE(unit.Intersects(AABB2()));
    EXPECT_FALSE(AABB2().Intersects(unit));
    EXPECT_TRUE(unit.Contains(Vec2(1, 0)));
    EXPECT_FALSE(unit.Contains(Vec2(0.5f, -0.01f)));
}
