// The ear walk with its grid search against the plain walk, which tests every remaining
// point for every candidate: on every contour both must give the same triangles, or the
// same failure.
#include "EarClipper.h"

#include "support/Contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace Tesselator
{

bool operator==(const FixedPoint& p, const FixedPoint& q)
{
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

namespace
{

using Points = std::vector<FixedPoint>;

// The walk as the contour's order gives it, with the inclusion test run over every
// other remaining point and the remaining points shifted down after each ear.
EarClipResult PlainClipEars(const Points& contour, Points* triangles)
{
    triangles->clear();
    const int n = static_cast<int>(contour.size());
    if (n <= 2)
        return EarClipResult::TooSmall;
    int64_t area = 0;
    for (int i = 0; i < n; ++i)
    {
        const FixedPoint& p = contour[i == 0 ? n - 1 : i - 1];
        const FixedPoint& q = contour[i];
        area += FixMul(p.x, q.y) - FixMul(q.x, p.y);
    }
    area /= 2;
    if (area >= -4 && area <= 4)
        return EarClipResult::TooSmall;
    std::vector<int> remaining(n);
    for (int k = 0; k < n; ++k)
        remaining[k] = area > 0 ? k : n - 1 - k;
    int count = n;
    int u = count - 1;
    int failures = 0;
    while (count > 2)
    {
        if (u >= count)
            u = 0;
        const int v = u + 1 >= count ? 0 : u + 1;
        const int w = v + 1 >= count ? 0 : v + 1;
        const FixedPoint& a = contour[remaining[u]];
        const FixedPoint& b = contour[remaining[v]];
        const FixedPoint& c = contour[remaining[w]];
        bool ear =
            FixMul(int64_t(b.x) - a.x, int64_t(c.y) - a.y) - FixMul(int64_t(c.x) - a.x, int64_t(b.y) - a.y) >=
            0;
        for (int k = 0; ear && k < count; ++k)
            ear = k == u || k == v || k == w || !IsInTriangle(a, b, c, contour[remaining[k]]);
        if (ear)
        {
            triangles->insert(triangles->end(), {a, b, c});
            remaining.erase(remaining.begin() + v);
            --count;
            failures = 0;
        }
        else if (++failures >= count)
        {
            triangles->clear();
            return EarClipResult::NoEar;
        }
        u = v;
    }
    return EarClipResult::Done;
}

// Tallies of the results, so that a suite is seen to reach both outcomes.
struct Outcomes
{
    int done = 0;
    int noEar = 0;
};

void ExpectSameAsPlainWalk(const Points& contour, Outcomes* outcomes)
{
    Points expected;
    Points produced;
    const EarClipResult expectedResult = PlainClipEars(contour, &expected);
    const EarClipResult result = ClipEars(contour, &produced);
    ASSERT_EQ(result, expectedResult);
    ASSERT_EQ(produced, expected);
    outcomes->done += result == EarClipResult::Done;
    outcomes->noEar += result == EarClipResult::NoEar;
}

FixedPoint Fixed(int64_t x, int64_t y)
{
    return FixedPoint{static_cast<int32_t>(x), static_cast<int32_t>(y), 0};
}

Points Reversed(Points points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

// A simple polygon around (cx, cy) whose points are taken in order of angle, each at a
// random radius; every coordinate is snapped to a multiple of step, which makes
// duplicates, collinear runs and points on diagonals common when step is coarse.
Points RandomStar(std::mt19937& random, int n, int64_t cx, int64_t cy, double radius, int64_t step)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> angles(n);
    for (double& angle : angles)
        angle = unit(random) * 2.0 * M_PI;
    std::sort(angles.begin(), angles.end());
    Points points;
    for (const double angle : angles)
    {
        const double r = radius * (0.2 + 0.8 * unit(random));
        const int64_t x = cx + static_cast<int64_t>(std::llround(r * std::cos(angle) / double(step))) * step;
        const int64_t y = cy + static_cast<int64_t>(std::llround(r * std::sin(angle) / double(step))) * step;
        points.push_back(Fixed(x, y));
    }
    return points;
}

// Any sequence of points on a small lattice: crossing itself, doubling back, repeating.
Points RandomWalk(std::mt19937& random, int n, int64_t side, int64_t step)
{
    std::uniform_int_distribution<int64_t> coordinate(0, side);
    Points points;
    for (int i = 0; i < n; ++i)
        points.push_back(Fixed(coordinate(random) * step, coordinate(random) * step));
    return points;
}

Points ToFixedPoints(const System::TVector<Math::Vec3>& contour)
{
    Points points;
    for (const Math::Vec3& p : contour)
    {
        FixedPoint q{0, 0, 0};
        EXPECT_TRUE(ToFixed(p.x, &q.x) && ToFixed(p.y, &q.y));
        points.push_back(q);
    }
    return points;
}

struct RandomSuite
{
    const char* name;
    int contours;
    std::function<Points(std::mt19937&)> make;
};

TEST(EarClipperTest, RandomContoursMatchThePlainWalk)
{
    constexpr int64_t Unit = FixedOne;
    // Just inside the fixed-point range (262143 units).
    constexpr int64_t Far = (int64_t(1) << 30) - 4096;
    const RandomSuite suites[] = {
        {"stars of whole units", 800,
         [](std::mt19937& r) { return RandomStar(r, 3 + int(r() % 60), 0, 0, 40.0 * Unit, Unit); }},
        {"stars on a coarse lattice: duplicates, collinear runs", 800,
         [](std::mt19937& r)
         { return RandomStar(r, 4 + int(r() % 80), 3 * Unit, -2 * Unit, 6.0 * Unit, Unit); }},
        {"stars a few hundred fixed units wide: every edge within the rounding", 800,
         [](std::mt19937& r) { return RandomStar(r, 4 + int(r() % 40), 0, 0, 300.0, 1); }},
        {"stars of fine fixed coordinates", 400,
         [](std::mt19937& r) { return RandomStar(r, 3 + int(r() % 300), 0, 0, 200.0 * Unit, 1); }},
        {"stars near the edge of the range", 300,
         [](std::mt19937& r) {
             return RandomStar(r, 3 + int(r() % 100), Far / 2, -Far / 2, double(Far / 2),
                               1 + int64_t(r() % 3));
         }},
        {"stars spanning the whole range", 200,
         [](std::mt19937& r) { return RandomStar(r, 3 + int(r() % 100), 0, 0, double(Far), 1); }},
        {"random walks on a lattice: self-crossing, repeating", 800,
         [](std::mt19937& r) { return RandomWalk(r, 3 + int(r() % 12), 4, Unit); }},
        {"random walks of fine coordinates", 400,
         [](std::mt19937& r) { return RandomWalk(r, 3 + int(r() % 30), 2000, 1); }},
    };
    std::mt19937 random(35);
    for (const RandomSuite& suite : suites)
    {
        SCOPED_TRACE(suite.name);
        Outcomes outcomes;
        for (int i = 0; i < suite.contours; ++i)
        {
            const Points contour = suite.make(random);
            // Both orientations: a clockwise contour walks its reversed order.
            ExpectSameAsPlainWalk(i % 2 ? Reversed(contour) : contour, &outcomes);
            if (HasFatalFailure())
            {
                ADD_FAILURE() << "contour " << i << " of " << contour.size() << " points";
                return;
            }
        }
        EXPECT_GT(outcomes.done, 0);
    }
}

// A fan of n thin ears around a corner far below, as on spline ground: every candidate
// reaches across the contour.
Points Fan(int n, int64_t radius, int64_t wobble)
{
    Points points;
    for (int i = 0; i < n; ++i)
    {
        const double angle = 0.2 + 0.2 * i / (n - 1);
        const int64_t r = radius + (i % 3 == 1 ? wobble : 0);
        points.push_back(Fixed(std::llround(r * std::cos(angle)), std::llround(r * std::sin(angle))));
    }
    points.push_back(Fixed(0, 0));
    return points;
}

// n points along an arc of a circle so large that every ear is nearly flat, closed by its chord.
Points FlatArc(int n, double radius, double length)
{
    Points points;
    for (int i = 0; i < n; ++i)
    {
        const double angle = length / radius * (double(i) / (n - 1) - 0.5);
        points.push_back(
            Fixed(std::llround(radius * std::sin(angle)), std::llround(radius * std::cos(angle) - radius)));
    }
    return points;
}

// A square with points on its sides, a square hole joined to it by a doubled bridge, and
// a second square touching the first at a corner: duplicates, collinear runs and
// self-touching in one outline.
Points SelfTouchingOutline()
{
    const int64_t u = FixedOne;
    Points points;
    for (int i = 0; i <= 8; ++i)
        points.push_back(Fixed(i * u, 0));
    points.insert(points.end(), {Fixed(8 * u, 8 * u), Fixed(12 * u, 8 * u), Fixed(12 * u, 12 * u),
                                 Fixed(8 * u, 12 * u), Fixed(8 * u, 8 * u)}); // touching square
    for (int i = 7; i >= 0; --i)
        points.push_back(Fixed(i * u, 8 * u));
    // Bridge from (0, 8) down to the hole and back.
    points.insert(points.end(), {Fixed(2 * u, 6 * u), Fixed(2 * u, 2 * u), Fixed(6 * u, 2 * u),
                                 Fixed(6 * u, 6 * u), Fixed(2 * u, 6 * u), Fixed(0, 8 * u)});
    points.insert(points.end(), {Fixed(0, 6 * u), Fixed(0, 3 * u)});
    return points;
}

// A convex polygon with every other vertex pulled onto the diagonal between its neighbours'
// neighbours, so that remaining points lie exactly on the far edges of candidates.
Points PointsOnDiagonals(int n, int64_t radius)
{
    Points points;
    for (int i = 0; i < n; ++i)
    {
        const double angle = 2.0 * M_PI * i / n;
        points.push_back(
            Fixed(2 * std::llround(radius * std::cos(angle)), 2 * std::llround(radius * std::sin(angle))));
    }
    for (int i = 1; i + 1 < n; i += 3)
    {
        const FixedPoint& p = points[i - 1];
        const FixedPoint& q = points[i + 1];
        points[i] = Fixed((int64_t(p.x) + q.x) / 2, (int64_t(p.y) + q.y) / 2);
    }
    return points;
}

// Spikes of alternating radius; sharp reflex vertices block most candidates.
Points Spiky(int n, int64_t inner, int64_t outer)
{
    Points points;
    for (int i = 0; i < n; ++i)
    {
        const double angle = 2.0 * M_PI * i / n;
        const int64_t r = i % 2 ? inner : outer;
        points.push_back(Fixed(std::llround(r * std::cos(angle)), std::llround(r * std::sin(angle))));
    }
    return points;
}

// A polygon walked twice, and one crossing itself like a figure of eight.
Points Twice(const Points& once)
{
    Points twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    return twice;
}

TEST(EarClipperTest, AdversarialContoursMatchThePlainWalk)
{
    const int64_t u = FixedOne;
    const struct
    {
        const char* name;
        Points contour;
    } cases[] = {
        {"wavy ground of 200 points", ToFixedPoints(TesselateTest::WavyGround(200))},
        {"wavy ground of 2000 points", ToFixedPoints(TesselateTest::WavyGround(2000))},
        {"fan of thin ears", Fan(400, 300 * u, 0)},
        {"fan of thin ears, every third pushed out", Fan(400, 300 * u, 3)},
        {"fan of thin ears within the rounding", Fan(200, 300 * u, 1)},
        {"nearly flat arc", FlatArc(300, 1.0e9, 2.0e6)},
        {"nearly flat arc of fine steps", FlatArc(300, 1.0e7, 3.0e4)},
        {"self-touching outline with a hole and duplicates", SelfTouchingOutline()},
        {"points on diagonals", PointsOnDiagonals(60, 50 * u)},
        {"points on diagonals, fixed units", PointsOnDiagonals(30, 200)},
        {"spiky star", Spiky(100, 10 * u, 40 * u)},
        {"spiky star of slivers", Spiky(400, 39 * u, 40 * u)},
        {"square walked twice", Twice({Fixed(0, 0), Fixed(u, 0), Fixed(u, u), Fixed(0, u)})},
        {"figure of eight", {Fixed(0, 0), Fixed(4 * u, 4 * u), Fixed(4 * u, 0), Fixed(0, 4 * u)}},
        {"corners of the range",
         {Fixed(-1073737728, -1073737728), Fixed(1073737728, -1073737728), Fixed(1073737728, 1073737728),
          Fixed(0, 1), Fixed(-1073737728, 1073737728)}},
    };
    Outcomes outcomes;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectSameAsPlainWalk(c.contour, &outcomes);
        ExpectSameAsPlainWalk(Reversed(c.contour), &outcomes);
    }
    EXPECT_GT(outcomes.done, 0);
    EXPECT_GT(outcomes.noEar, 0);
}

} // namespace
} // namespace Tesselator
