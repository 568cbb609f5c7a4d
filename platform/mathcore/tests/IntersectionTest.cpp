#include "MathTestHelpers.h"

#include "Math/Frustum.h"
#include "Math/Intersection.h"
#include "Math/Mat4.h"

#include <gtest/gtest.h>

using namespace Math;
using MathTest::Pi;

namespace
{

// A camera at the origin looking along +z with a 90° field of view: the side planes are
// x = ±z and y = ±z. It sees the x-y plane from behind, so its left is +x.
class FrustumTest : public ::testing::Test
{
protected:
    FrustumTest()
    {
        const Mat4 view = Mat4::MakeLookat(Vec3(0, 0, 1), Vec3::Zero, Vec3::Up).InversedRotTrans();
        frustum.Update(view * Mat4::MakeProj(Pi / 2, 1.0f, 1.0f, 100.0f), Vec3::Zero, 1.0f, 100.0f);
    }

    IntersectState Test(const AABB& box, unsigned count, unsigned hint = 0, unsigned* hintOut = nullptr,
                        uint32_t mask = 0xFFFFFFFFu)
    {
        return Intersection::TestAABBAgainstPlanes(box, frustum.GetPlanePointer(0), count, hint, hintOut,
                                                   mask);
    }

    Frustum frustum;
};

} // namespace

TEST_F(FrustumTest, PlanesFaceInwardAndAreUnitLength)
{
    const Vec3 inside(0, 0, 10);
    for (int i = 0; i < Frustum::PlaneCount; ++i)
    {
        const Vec4& p = *frustum.GetPlanePointer(i);
        EXPECT_NEAR(1.0f, Vec3(p.x, p.y, p.z).Length(), 1e-5f) << i;
        EXPECT_GT(Vec3(p.x, p.y, p.z).Dot(inside) + p.w, 0.0f) << i;
    }
    const Vec4& left = *frustum.GetPlanePointer(Frustum::Left);
    EXPECT_NEAR(0.0f, left.x * 5 + left.z * 5 + left.w, 1e-4f); // (5, 0, 5) lies on it
    const Vec4& nearPlane = *frustum.GetPlanePointer(Frustum::Near);
    EXPECT_NEAR(0.0f, nearPlane.z * 1 + nearPlane.w, 1e-5f);
    const Vec4& farPlane = *frustum.GetPlanePointer(Frustum::Far);
    EXPECT_NEAR(0.0f, farPlane.z * 100 + farPlane.w, 1e-4f);
}

TEST_F(FrustumTest, ThreeAnswers)
{
    const struct
    {
        AABB box;
        unsigned count;
        IntersectState expected;
    } cases[] = {
        {AABB(Vec3(-1, -1, 9), Vec3(1, 1, 11)), 4, IS_Inside},
        {AABB(Vec3(-1, -1, 9), Vec3(1, 1, 11)), 6, IS_Inside},
        {AABB(Vec3(5, -1, 9), Vec3(20, 1, 11)), 4, IS_Crossing},       // across the left plane
        {AABB(Vec3(20, -1, 9), Vec3(30, 1, 11)), 4, IS_Outside},       // left of it
        {AABB(Vec3(-1, 50, 9), Vec3(1, 60, 11)), 4, IS_Outside},       // above
        {AABB(Vec3(-1, -1, -11), Vec3(1, 1, -9)), 6, IS_Outside},      // behind the eye
        {AABB(Vec3(-1, -1, 0.5f), Vec3(1, 1, 2)), 6, IS_Crossing},     // across the near plane
        {AABB(Vec3(-10, -10, 90), Vec3(10, 10, 200)), 6, IS_Crossing}, // across the far plane
        {AABB(Vec3(-1, -1, 150), Vec3(1, 1, 160)), 4, IS_Inside},      // only the sides tested
        {AABB(), 4, IS_Outside},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Test(c.box, c.count)) << c.box.min.x << " " << c.box.min.z;
}

TEST_F(FrustumTest, HintIsTheRejectingPlaneAndStartsTheNextTest)
{
    // Left of the left plane and below the bottom one.
    const AABB corner(Vec3(40, -50, 9), Vec3(50, -40, 11));
    unsigned hint = 99;
    EXPECT_EQ(IS_Outside, Test(corner, 4, 0, &hint));
    EXPECT_EQ(unsigned(Frustum::Left), hint);
    EXPECT_EQ(IS_Outside, Test(corner, 4, Frustum::Bottom, &hint));
    EXPECT_EQ(unsigned(Frustum::Bottom), hint);
    // A hint out of range starts at plane 0.
    EXPECT_EQ(IS_Outside, Test(corner, 4, 17, &hint));
    EXPECT_EQ(unsigned(Frustum::Left), hint);
    // Boxes that are not rejected leave the hint alone.
    hint = 3;
    EXPECT_EQ(IS_Inside, Test(AABB(Vec3(-1, -1, 9), Vec3(1, 1, 11)), 4, hint, &hint));
    EXPECT_EQ(3u, hint);
}

TEST_F(FrustumTest, MaskLeavesPlanesOut)
{
    const AABB acrossLeft(Vec3(5, -1, 9), Vec3(20, 1, 11));
    const AABB leftOf(Vec3(20, -1, 9), Vec3(30, 1, 11));
    const uint32_t allButLeft = ~(1u << Frustum::Left);
    EXPECT_EQ(IS_Inside, Test(acrossLeft, 4, 0, nullptr, allButLeft));
    EXPECT_EQ(IS_Inside, Test(leftOf, 4, 0, nullptr, allButLeft));
    EXPECT_EQ(IS_Outside, Test(leftOf, 4, 0, nullptr, 1u << Frustum::Left));
    EXPECT_EQ(IS_Inside, Test(leftOf, 4, 0, nullptr, 0));
}

TEST(IntersectLines2D, CrossingAndParallelLines)
{
    const struct
    {
        Vec2 p, r, q, s;
        bool crosses;
        float t, u;
    } cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {0, 2}, true, 0.5f, 0.5f},
        {{0, 0}, {1, 1}, {4, 0}, {-1, 1}, true, 2.0f, 2.0f},
        {{0, 0}, {1, 0}, {0, 1}, {3, 0}, false, 0, 0},  // parallel
        {{0, 0}, {1, 0}, {5, 0}, {-2, 0}, false, 0, 0}, // same line
        {{0, 0}, {0, 0}, {0, 1}, {1, 0}, false, 0, 0},  // no direction
        // Short and long directions are not mistaken for parallel ones.
        {{0, 0}, {1e-3f, 0}, {5e-4f, -1}, {0, 1e3f}, true, 0.5f, 1e-3f},
    };
    for (const auto& c : cases)
    {
        float t = -7.0f, u = -7.0f;
        EXPECT_EQ(c.crosses, IntersectLines2D(c.p, c.r, c.q, c.s, &t, &u));
        if (c.crosses)
        {
            EXPECT_NEAR(c.t, t, 1e-5f);
            EXPECT_NEAR(c.u, u, 1e-5f);
        }
        else
        {
            EXPECT_EQ(-7.0f, t);
            EXPECT_EQ(-7.0f, u);
        }
    }
}

TEST(SegmentDistToPoint, NearestPointOfTheSegment)
{
    const struct
    {
        Vec2 a, b, point;
        float distance;
    } cases[] = {
        {{0, 0}, {10, 0}, {5, 3}, 3.0f},   // over the middle
        {{0, 0}, {10, 0}, {-3, 4}, 5.0f},  // before the start: the start
        {{0, 0}, {10, 0}, {13, -4}, 5.0f}, // past the end: the end
        {{0, 0}, {10, 0}, {7, 0}, 0.0f},   // on it
        {{2, 2}, {2, 2}, {5, 6}, 5.0f},    // no length: the point
        {{0, 0}, {-4, -4}, {0, -4}, 2.828427f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.distance, SegmentDistToPoint(c.a, c.b, c.point), 1e-5f);
}
