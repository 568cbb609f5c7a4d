// The contour builder against UpdateSimpleContours, the reference it must match bit for bit.
#include "Tesselator/ContourBuilder.h"
#include "Tesselator/Tesselator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{

using Contour = System::TVector<Math::Vec3>;
using ContourList = System::TVector<Contour>;

bool SameBits(const Contour& a, const Contour& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

// Draws the points both ways and compares the outlines and contour lists exactly; the number of loops cut.
size_t ExpectSameAsReference(const Contour& points)
{
    Contour outline;
    ContourList contours;
    Tesselator::ContourBuilder builder;
    for (const Math::Vec3& point : points)
    {
        if (outline.size() >= 3)
            Tesselator::UpdateSimpleContours(outline, point, contours);
        outline.push_back(point);
        builder.Add(point);
    }
    EXPECT_TRUE(SameBits(builder.Outline(), outline)) << "outline of " << outline.size() << " points";
    const ContourList built = builder.Contours();
    EXPECT_EQ(built.size(), contours.size());
    for (size_t i = 0; i < contours.size() && i < built.size(); ++i)
        EXPECT_TRUE(SameBits(built[i], contours[i])) << "contour " << i;
    return contours.size();
}

// A random walk: its steps cross its earlier path often.
Contour RandomWalk(std::mt19937& random, int n, float step, float scale)
{
    std::uniform_real_distribution<float> turn(-2.0f, 2.0f);
    std::uniform_real_distribution<float> length(0.2f, 1.0f);
    Contour points;
    float angle = 0.0f;
    Math::Vec3 at(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        angle += turn(random);
        at += Math::Vec3(std::cos(angle), std::sin(angle), 0.0f) * (step * length(random));
        points.push_back(Math::Vec3(at.x * scale, at.y * scale, static_cast<float>(i % 7)));
    }
    return points;
}

// Points anywhere in a square: nearly every segment crosses others.
Contour Scatter(std::mt19937& random, int n, float side)
{
    std::uniform_real_distribution<float> coordinate(-side, side);
    Contour points;
    for (int i = 0; i < n; ++i)
        points.push_back(Math::Vec3(coordinate(random), coordinate(random), 0.0f));
    return points;
}

// A circle sampled loop after loop with a wobble, closed on its first point, as a spline's fill.
Contour WobblyCircle(std::mt19937& random, int n, int turns, float radius)
{
    std::uniform_real_distribution<float> wobble(-0.02f, 0.02f);
    Contour points;
    for (int i = 0; i < n * turns; ++i)
    {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        const float r = radius * (1.0f + wobble(random));
        points.push_back(Math::Vec3(r * std::cos(angle), r * std::sin(angle), 0.5f));
    }
    points.push_back(points[0]);
    return points;
}

TEST(ContourBuilderTest, MatchesTheReferenceOnRandomOutlines)
{
    std::mt19937 random(60);
    size_t loops = 0;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        loops += ExpectSameAsReference(RandomWalk(random, 400, 1.0f, 1.0f));
        // Beyond 4096 units the float outline no longer holds every fixed-point value.
        loops += ExpectSameAsReference(RandomWalk(random, 300, 1.0f, 9000.0f));
        loops += ExpectSameAsReference(Scatter(random, 120, 50.0f));
        loops += ExpectSameAsReference(Scatter(random, 60, 0.01f));
        loops += ExpectSameAsReference(WobblyCircle(random, 200, 1 + round % 3, 1000.0f));
    }
    // The outlines cross themselves often: thousands of loops are cut.
    EXPECT_GT(loops, 2000u);
}

TEST(ContourBuilderTest, MatchesTheReferenceOnDegenerateOutlines)
{
    const Contour cases[] = {
        {},
        {{0, 0, 0}, {1, 0, 0}},
        // repeated points and a segment back along the last one
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 1, 0}, {-1, 0.5f, 0}},
        // collinear back and forth
        {{0, 0, 0}, {4, 0, 0}, {1, 0, 0}, {3, 0, 0}, {2, 0, 0}, {2, 3, 0}, {2, -3, 0}},
        // one long segment across many short ones
        {{0, 0, 0},
         {0.1f, 1, 0},
         {0.2f, 0, 0},
         {0.3f, 1, 0},
         {0.4f, 0, 0},
         {0.5f, 1, 0},
         {-100, 0.5f, 0},
         {200, 0.6f, 0}},
        // a point out of the fixed-point range stops every later cut
        {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1e9f, 0, 0}, {0, 2, 0}, {1, -1, 0}},
        {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, -1, 0}, {1e9f, 0, 0}, {1, 5, 0}, {1, -5, 0}},
        // near the edge of the range, where rounding to a float can leave it
        {{262143.9f, 0, 0},
         {262143.9f, 10, 0},
         {262133, 10, 0},
         {262140, -5, 0},
         {262143.99f, 5, 0},
         {262130, 3, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        ExpectSameAsReference(cases[i]);
    }
}

} // namespace
