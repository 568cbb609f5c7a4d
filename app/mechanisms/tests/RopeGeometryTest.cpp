// The rope's rest geometry in the editor: segment counts, start and end points under scaling, the sag, the
// break limits along the rope, the pointer's offer before play and a rope of no length.
#include "Vorn/Rope.h"
#include "support/MechanismRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace RopeGeometryTests
{

using Vorn::Rope;

constexpr System::EntityId RopeId = 0x4B0E0001;

// These tests never start play. Add configures a rope, puts it in the level and returns it, and
// the test then reads its rest geometry. Nothing is cleared between rows, so ropes pile up in the
// level until the fixture goes.
class RopeGeometryTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.Ok()); }

    template <class Setup> Rope& Add(const Math::Vec2& position, Setup setup)
    {
        auto* rope = static_cast<Rope*>(Rope::Inst());
        setup(*rope);
        // The setup has already run, so the rope enters the level with its final vector and
        // density. The running count gives every rope of a test its own id.
        m_Rig.Builder().AddPiece(rope, RopeId + m_Count++, position);
        m_Rig.Builder().Flush();
        return *rope;
    }

    MechanismTest::MechanismRig m_Rig;
    System::EntityId m_Count = 0;
};

TEST_F(RopeGeometryTest, TheSegmentCountFollowsLengthDensityAndBothEndsAnchored)
{
    // The count is length times density, so 7.5 * 2 = 15, and it does not fall below 3: 10 * 0.01
    // = 0.1 still gives 3. Fixing and anchoring both ends adds one, 10 becoming 11. The last two
    // rows ask for 1e11 segments, more than an int holds, and must still end at the cap, which is
    // one lower for the fixed and anchored rope.
    const struct
    {
        Math::Vec2 Vector;
        float Density;
        bool BothFixedAndAnchored;
        int Segments;
    } rows[] = {
        {{10.0f, 0.0f}, 0.25f, false, 3},
        {{10.0f, 0.0f}, 1.0f, false, 10},
        {{10.0f, 0.0f}, 1.0f, true, 11},
        {{10.0f, 0.0f}, 0.01f, false, 3},
        {{0.0f, -7.5f}, 2.0f, false, 15},
        {{1.0e9f, 0.0f}, 100.0f, false, Rope::MaxSegments},
        {{1.0e9f, 0.0f}, 100.0f, true, Rope::MaxSegments - 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.Vector.x << "," << row.Vector.y << " at " << row.Density
                                        << (row.BothFixedAndAnchored ? " fixed" : ""));
        Rope& rope = Add(Math::Vec2(0.0f, 30.0f),
                         [&row](Rope& r)
                         {
                             r.SetVector(row.Vector);
                             r.SetSegmentDensity(row.Density);
                             r.SetStartFixed(row.BothFixedAndAnchored);
                             r.SetEndFixed(row.BothFixedAndAnchored);
                             r.SetIsAnchored(row.BothFixedAndAnchored);
                         });
        EXPECT_EQ(rope.GetNumSegments(), row.Segments);
    }
}

TEST_F(RopeGeometryTest, ScalingKeepsTheStartAndGrowsTheRopeAtItsEnd)
{
    for (float scale : {1.0f, 2.0f, 0.5f})
    {
        SCOPED_TRACE(scale);
        Rope& rope = Add(Math::Vec2(-40.0f, 30.0f),
                         [scale](Rope& r)
                         {
                             r.SetVector(Math::Vec2(10.0f, 0.0f));
                             r.SetSegmentDensity(1.0f);
                             r.SetScaleLength(scale);
                         });
        // The position is the middle of the unscaled rope, so the start is -40 - 5 = -45 at every
        // scale. The end is -25 at scale 2 and -40 at scale 0.5, which means a scaled rope is no
        // longer centred on its position.
        EXPECT_NEAR(rope.GetStartPoint().x, -45.0f, 1e-4f);
        EXPECT_NEAR(rope.GetEndPoint().x, -45.0f + 10.0f * scale, 1e-4f);
        EXPECT_NEAR(rope.GetRestPoint(0).x, -45.0f, 1e-4f);
        // A rope of n segments has n + 1 rest points, so the segment count is itself the index of
        // the last point.
        EXPECT_NEAR(rope.GetRestPoint(rope.GetNumSegments()).x, -45.0f + 10.0f * scale, 1e-4f);
    }
}

TEST_F(RopeGeometryTest, TheMiddleSagsBelowALeftToRightRopeAndAboveARightToLeftOne)
{
    for (float direction : {1.0f, -1.0f})
    {
        SCOPED_TRACE(direction);
        Rope& rope = Add(Math::Vec2(0.0f, 30.0f),
                         [direction](Rope& r)
                         {
                             r.SetVector(Math::Vec2(10.0f * direction, 0.0f));
                             r.SetSegmentDensity(1.0f);
                             r.SetGravityDepth(2.0f);
                         });
        ASSERT_EQ(rope.GetNumSegments(), 10);
        EXPECT_NEAR(rope.GetRestPoint(0).y, 30.0f, 1e-4f);
        EXPECT_NEAR(rope.GetRestPoint(10).y, 30.0f, 1e-4f);
        EXPECT_NEAR(rope.GetRestPoint(5).y, 30.0f - 2.0f * direction, 1e-4f);
        // The sag is a parabola with its full depth of 2 at point 5. Point 2 lies 3 points from
        // the middle and loses 2 / 25 * 3 * 3 = 0.72 of it, leaving 1.28: y is 28.72 for the
        // left-to-right rope and 31.28 for the other.
        EXPECT_NEAR(rope.GetRestPoint(2).y, 30.0f - direction * (2.0f - 0.08f * 9.0f), 1e-4f);
        Math::Vec2 centre;
        Math::Vec2 along;
        Math::Vec2 normal;
        Math::Vec2 size;
        ASSERT_TRUE(rope.GetSegmentRestPose(4, centre, along, normal, size));
        EXPECT_NEAR(size.y, 1.0f, 1e-6f);
        EXPECT_NEAR(normal.x, -along.y, 1e-6f);
        // Ten segments have indices 0 to 9; the index one past the last is refused by the return
        // value.
        EXPECT_FALSE(rope.GetSegmentRestPose(10, centre, along, normal, size));
    }
}

TEST_F(RopeGeometryTest, TheBreakLimitIsFlatOrSmallestAtAFifthOfTheRope)
{
    Rope& rope = Add(Math::Vec2(0.0f, 30.0f),
                     [](Rope& r)
                     {
                         r.SetVector(Math::Vec2(11.0f, 0.0f));
                         r.SetSegmentDensity(1.0f);
                         r.SetBreakForce(100.0f);
                     });
    ASSERT_EQ(rope.GetNumSegments(), 11);
    // Eleven segments have ten joins, so the limits are read from 1 to 10. Until the adaptative
    // setting is made, each equals the break force.
    for (int i = 1; i < 11; ++i)
        EXPECT_FLOAT_EQ(rope.GetBreakLimit(i), 100.0f) << i;
    rope.SetAdaptativeBreakForce(1.0f);
    // Join 2 of 10 lies at a fifth of the rope. Both values fit the break force times the square
    // of twice the distance from that fifth: 0 at join 2, and at join 10 2 * (1.0 - 0.2) = 1.6,
    // whose square 2.56 makes 256.
    EXPECT_NEAR(rope.GetBreakLimit(2), 0.0f, 1e-4f);
    EXPECT_NEAR(rope.GetBreakLimit(10), 256.0f, 1e-3f);
    EXPECT_GT(rope.GetBreakLimit(1), rope.GetBreakLimit(2));
    EXPECT_GT(rope.GetBreakLimit(3), rope.GetBreakLimit(2));
}

TEST_F(RopeGeometryTest, BeforePlayThePointerTakesTheSagOrTheEndSegmentByTheFixedEnds)
{
    const struct
    {
        bool StartFixed;
        bool EndFixed;
        Math::Vec2 Offset;
    } rows[] = {
        {true, true, {0.0f, 28.0f}},
        {true, false, {4.5f, 30.0f}},
        {false, false, {-4.5f, 30.0f}},
        {false, true, {-4.5f, 30.0f}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.StartFixed << row.EndFixed);
        Rope& rope = Add(Math::Vec2(0.0f, 30.0f),
                         [&row](Rope& r)
                         {
                             r.SetVector(Math::Vec2(10.0f, 0.0f));
                             r.SetSegmentDensity(1.0f);
                             r.SetGravityDepth(2.0f);
                             r.SetStartFixed(row.StartFixed);
                             r.SetEndFixed(row.EndFixed);
                         });
        // Despite its name this is compared as a point in the level, not as a distance from the
        // rope's position.
        const Math::Vec3 offset = rope.GetGrabOffset();
        EXPECT_NEAR(offset.x, row.Offset.x, 1e-4f);
        EXPECT_NEAR(offset.y, row.Offset.y, 1e-4f);
    }
}

TEST_F(RopeGeometryTest, ARopeOfNoLengthHasNoSagAndThePointerTakesItsPosition)
{
    // Zero and NaN must both count as no length. A NaN that leaked into the result would fail the
    // exact comparisons below, since NaN equals nothing.
    for (float x : {0.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(x);
        Rope& rope = Add(Math::Vec2(5.0f, 30.0f),
                         [x](Rope& r)
                         {
                             r.SetVector(Math::Vec2(x, 0.0f));
                             // A rope of normal length fixed like this one would offer its sagging
                             // middle, 3 lower at 27; the expected 30 shows that the sag is
                             // dropped.
                             r.SetGravityDepth(3.0f);
                             r.SetStartFixed(true);
                             r.SetEndFixed(true);
                         });
        const Math::Vec3 offset = rope.GetGrabOffset();
        EXPECT_EQ(offset.x, 5.0f);
        EXPECT_EQ(offset.y, 30.0f);
        if (x == 0.0f)
        {
            EXPECT_EQ(rope.GetRestPoint(1), Math::Vec2(5.0f, 30.0f));
        }
    }
}

TEST_F(RopeGeometryTest, TheTubeRadiusGoesFromNearToFarWithTheCameraHeight)
{
    Rope& rope = Add(Math::Vec2(0.0f, 30.0f),
                     [](Rope& r)
                     {
                         r.SetVector(Math::Vec2(10.0f, 0.0f));
                         r.SetVisualGurth(1.0f);
                         r.SetFarVisualGurth(3.0f);
                     });
    // The radius grows evenly with the height up to 100 and then stays: at 50 it is 1 + (3 - 1) *
    // 0.5 = 2.
    EXPECT_FLOAT_EQ(rope.GetTubeRadius(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(rope.GetTubeRadius(50.0f), 2.0f);
    EXPECT_FLOAT_EQ(rope.GetTubeRadius(100.0f), 3.0f);
    EXPECT_FLOAT_EQ(rope.GetTubeRadius(400.0f), 3.0f);
    // The far radius is left at its default here, so near and far agree and the height makes no
    // difference.
    Rope& plain = Add(Math::Vec2(0.0f, 30.0f), [](Rope& r) { r.SetVisualGurth(0.7f); });
    EXPECT_FLOAT_EQ(plain.GetFarVisualGurth(), 0.7f) << "a negative far radius takes the near one";
    EXPECT_FLOAT_EQ(plain.GetTubeRadius(100.0f), 0.7f);
}

} // namespace RopeGeometryTests
