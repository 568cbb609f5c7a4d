// Contact generation per pair kind, run the way the pair pass runs it: the pair's bounds test, then the
// collider. Normals point from the second geometry towards the first.
#include "Flatland/Collide.h"
#include "Flatland/ContactList.h"
#include "Flatland/Geometry.h"
#include "support/GeometryBuilders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GameTest
{
namespace
{

struct ExpectedContact
{
    Math::Vec2 position;
    Math::Vec2 normal;
    float depth;
};

using GeometryMaker = std::function<std::unique_ptr<Flatland::Geometry>()>;

struct PairCase
{
    std::string name;
    GeometryMaker first;
    GeometryMaker second;
    bool overlaps;
    std::vector<ExpectedContact> contacts;
};

std::ostream& operator<<(std::ostream& out, const PairCase& pairCase)
{
    return out << pairCase.name;
}

class PairCollider : public ::testing::TestWithParam<PairCase>
{
};

TEST_P(PairCollider, GivesTheExpectedContacts)
{
    const PairCase& pairCase = GetParam();
    const std::unique_ptr<Flatland::Geometry> a = pairCase.first();
    const std::unique_ptr<Flatland::Geometry> b = pairCase.second();
    Flatland::ContactList list;
    list.Reset(nullptr, nullptr);

    const bool overlaps = Flatland::BoundsOverlap(*a, *b);
    EXPECT_EQ(overlaps, pairCase.overlaps);
    if (overlaps)
        Flatland::Collide(*a, *b, list);

    ASSERT_EQ(list.GetCount(), static_cast<int>(pairCase.contacts.size()));
    for (int i = 0; i < list.GetCount(); ++i)
    {
        SCOPED_TRACE("contact " + std::to_string(i));
        const ExpectedContact& expected = pairCase.contacts[i];
        EXPECT_NEAR(list.GetPosition(i).x, expected.position.x, 1e-4f);
        EXPECT_NEAR(list.GetPosition(i).y, expected.position.y, 1e-4f);
        EXPECT_NEAR(list.GetNormal(i).x, expected.normal.x, 1e-4f);
        EXPECT_NEAR(list.GetNormal(i).y, expected.normal.y, 1e-4f);
        EXPECT_NEAR(list.GetDepth(i), expected.depth, 1e-4f);
        EXPECT_EQ(list.GetContact(i).geom.pos[2], 0.0f);
        EXPECT_EQ(list.GetContact(i).geom.normal[2], 0.0f);
    }
}

std::string CaseName(const ::testing::TestParamInfo<PairCase>& info)
{
    return info.param.name;
}

GeometryMaker Box(float x, float y, float width, float height, float angleDegrees = 0.0f)
{
    return [=] { return MakeBox({x, y}, {width, height}, angleDegrees); };
}

GeometryMaker Segment(Math::Vec2 start, Math::Vec2 end)
{
    return [=] { return MakeLine(start, end); };
}

GeometryMaker Disc(float x, float y, float radius)
{
    return [=] { return MakeCircle({x, y}, radius); };
}

const Math::Vec2 Up{0.0f, 1.0f};
const Math::Vec2 Down{0.0f, -1.0f};
const Math::Vec2 Left{-1.0f, 0.0f};
const Math::Vec2 Right{1.0f, 0.0f};

INSTANTIATE_TEST_SUITE_P(
    BoxBox, PairCollider,
    ::testing::Values(
        // Equal separations on A's and B's y axes: A's axis wins, so the contacts lie on B's top face.
        PairCase{"OffsetBoxOnBox",
                 Box(0.5f, 0.9f, 2, 1),
                 Box(0, 0, 2, 1),
                 true,
                 {{{-0.5f, 0.5f}, Up, 0.1f}, {{1.0f, 0.5f}, Up, 0.1f}}},
        // The same pair the other way round: the reference face is the lower box's.
        PairCase{"BoxUnderOffsetBox",
                 Box(0, 0, 2, 1),
                 Box(0.5f, 0.9f, 2, 1),
                 true,
                 {{{1.0f, 0.4f}, Down, 0.1f}, {{-0.5f, 0.4f}, Down, 0.1f}}},
        // A box turned 45 degrees rests one corner on a wide box.
        PairCase{"CornerOnBox",
                 Box(0, 1.2f, 1, 1, 45),
                 Box(0, 0, 4, 1),
                 true,
                 {{{0.0f, 1.2f - 0.70710678f}, Up, 0.5f - (1.2f - 0.70710678f)}}},
        // Touching passes the separating axes but not the strict bounds.
        PairCase{"TouchingBoxes", Box(0, 1, 2, 1), Box(0, 0, 2, 1), true, {}},
        PairCase{"SeparateBoxes", Box(0, 1.5f, 2, 1), Box(0, 0, 2, 1), false, {}},
        // Two lines are collided as boxes of height 0.
        PairCase{"CrossingLines",
                 Segment({-1, 0}, {1, 0}),
                 Segment({0, -1}, {0, 1}),
                 true,
                 {{{0, 0}, Right, 1.0f}, {{0, 0}, Right, 1.0f}}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    LineBox, PairCollider,
    ::testing::Values(
        PairCase{"BoxOnLine",
                 Segment({-5, 0}, {5, 0}),
                 Box(0, 0.45f, 1, 1),
                 true,
                 {{{-0.5f, -0.05f}, Down, 0.05f}, {{0.5f, -0.05f}, Down, 0.05f}}},
        PairCase{"LineUnderBox",
                 Box(0, 0.45f, 1, 1),
                 Segment({-5, 0}, {5, 0}),
                 true,
                 {{{-0.5f, -0.05f}, Up, 0.05f}, {{0.5f, -0.05f}, Up, 0.05f}}},
        // A corner at most 0.1 deep may lie up to 0.1 before the start; the start lies inside the box.
        PairCase{"ShallowCornerBeforeStart",
                 Segment({0, 0}, {4, 0}),
                 Box(0.42f, 0.45f, 1, 1),
                 true,
                 {{{-0.08f, -0.05f}, Down, 0.05f}, {{0.92f, -0.05f}, Down, 0.05f}, {{0, 0}, Down, 0.05f}}},
        // A deeper corner before the start does not count; the start pushes along the line's normal.
        PairCase{"DeepCornerBeforeStart",
                 Segment({0, 0}, {4, 0}),
                 Box(0.42f, 0.35f, 1, 1),
                 true,
                 {{{0.92f, -0.15f}, Down, 0.15f}, {{0, 0}, Down, 0.08f}}},
        // Sunk deeper than its half width: no corner counts and no end is inside, so each crossed
        // edge gives a crossing of depth 0.5.
        PairCase{"LineAcrossTallBox",
                 Segment({-5, 0}, {5, 0}),
                 Box(0, 0.1f, 1, 3),
                 true,
                 {{{0.5f, 0}, Down, 0.5f}, {{-0.5f, 0}, Down, 0.5f}}},
        // Behind the line only the end inside the box counts.
        PairCase{
            "BoxBehindLineEnd", Segment({0, 0}, {4, 0}), Box(0, -0.3f, 1, 1), true, {{{0, 0}, Down, 0.2f}}},
        PairCase{"BoxAboveLine", Segment({-5, 0}, {5, 0}), Box(0, 0.6f, 1, 1), false, {}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    BoxCircle, PairCollider,
    ::testing::Values(
        PairCase{"CircleAboveBox", Box(0, 0, 2, 2), Disc(0, 1.4f, 0.5f), true, {{{0, 1}, Down, 0.1f}}},
        PairCase{"BoxUnderCircle", Disc(0, 1.4f, 0.5f), Box(0, 0, 2, 2), true, {{{0, 1}, Up, 0.1f}}},
        // Inside, the nearest face pushes: the depth is the radius plus the way to that face.
        PairCase{
            "CentreInsideBox", Box(0, 0, 2, 2), Disc(0.8f, 0.3f, 0.5f), true, {{{0.8f, 0.3f}, Left, 0.7f}}},
        PairCase{"CentreOnBoxBoundary",
                 Box(0, 0, 2, 2),
                 Disc(1.0f, 0.2f, 0.5f),
                 true,
                 {{{1.0f, 0.2f}, Left, 0.5f}}},
        // The bounds overlap, the corner is out of reach.
        PairCase{"CircleOffTheCorner", Box(0, 0, 2, 2), Disc(1.4f, 1.4f, 0.5f), true, {}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    LineCircle, PairCollider,
    ::testing::Values(
        PairCase{"CircleOnLine", Segment({-5, 0}, {5, 0}), Disc(1, 0.3f, 0.5f), true, {{{1, 0}, Down, 0.2f}}},
        PairCase{
            "LineUnderCircle", Disc(1, 0.3f, 0.5f), Segment({-5, 0}, {5, 0}), true, {{{1, 0}, Up, 0.2f}}},
        // Past the end the end point pushes, towards the line from the centre.
        PairCase{"CirclePastTheEnd",
                 Segment({-5, 0}, {5, 0}),
                 Disc(5.3f, 0.4f, 0.6f),
                 true,
                 {{{5, 0}, {-0.6f, -0.8f}, 0.1f}}},
        PairCase{"CircleBehindLine", Segment({-5, 0}, {5, 0}), Disc(0, -0.3f, 0.5f), false, {}},
        PairCase{"CircleBeyondTheEnd", Segment({-5, 0}, {5, 0}), Disc(5.4f, 0.4f, 0.5f), false, {}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    CircleCircle, PairCollider,
    ::testing::Values(
        PairCase{"OverlappingCircles", Disc(0, 0, 1), Disc(1.5f, 0, 1), true, {{{0.75f, 0}, Left, 0.5f}}},
        PairCase{"ConcentricCircles", Disc(2, 3, 1), Disc(2, 3, 0.5f), true, {{{2, 3}, Left, 1.5f}}},
        PairCase{"DiagonalApart", Disc(0, 0, 1), Disc(1.5f, 1.5f, 1), false, {}}),
    CaseName);

// Collide asked without the bounds test first works the test out itself: a turned box whose bounding box
// overlaps the other's but that an axis separates gives nothing; overlapping boxes give what they give
// after the test.
TEST(Collide, WorksTheTestOutWhenAskedAlone)
{
    const std::unique_ptr<Flatland::Geometry> turned = MakeBox({-1.0f, 1.6f}, {1, 1}, 30);
    const std::unique_ptr<Flatland::Geometry> box = MakeBox({0, 0}, {2, 2}, 0);
    Flatland::ContactList list;
    list.Reset(nullptr, nullptr);
    Flatland::Collide(*turned, *box, list);
    EXPECT_EQ(list.GetCount(), 0);

    const std::unique_ptr<Flatland::Geometry> resting = MakeBox({0.5f, 0.9f}, {2, 1}, 0);
    const std::unique_ptr<Flatland::Geometry> ground = MakeBox({0, 0}, {2, 1}, 0);
    list.Reset(nullptr, nullptr);
    Flatland::Collide(*resting, *ground, list);
    Flatland::ContactList tested;
    tested.Reset(nullptr, nullptr);
    ASSERT_TRUE(Flatland::BoundsOverlap(*resting, *ground));
    Flatland::Collide(*resting, *ground, tested);
    ASSERT_EQ(list.GetCount(), 2);
    ASSERT_EQ(tested.GetCount(), list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i)
    {
        EXPECT_EQ(list.GetPosition(i), tested.GetPosition(i));
        EXPECT_EQ(list.GetNormal(i), tested.GetNormal(i));
        EXPECT_EQ(list.GetDepth(i), tested.GetDepth(i));
    }
}

TEST(IntersectSegments, GivesBothParametersOrRefusesParallels)
{
    float t = -1.0f;
    float u = -1.0f;
    ASSERT_TRUE(Flatland::IntersectSegments({0, 0}, {4, 0}, {1, -1}, {0, 2}, t, u));
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FALSE(Flatland::IntersectSegments({0, 0}, {4, 0}, {0, 1}, {2, 0}, t, u));
}

TEST(ContactList, StopsAtItsCapacity)
{
    Flatland::ContactList list;
    list.Reset(nullptr, nullptr);
    for (int i = 0; i < Flatland::ContactList::Capacity + 3; ++i)
        list.AddContact({float(i), 0}, Up, 0.1f);
    EXPECT_EQ(list.GetCount(), Flatland::ContactList::Capacity);
    EXPECT_FLOAT_EQ(list.GetPosition(Flatland::ContactList::Capacity - 1).x,
                    Flatland::ContactList::Capacity - 1);
}

} // namespace
} // namespace GameTest
