/*
 * Follows a static body's outline from model triangles to collision lines. Slicing cuts triangles
 * at the piece's z and stores the result as points plus a flat list of index pairs; optimising
 * then merges and renumbers them. Adding the piece to a game walks the pairs as chains and makes
 * one world line per edge. Direction carries meaning all the way: a line faces out on its left, so
 * swapping the two ends of a pair turns the surface round.
 */
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/CollisionModel.h"
#include "Vorn/StaticBody.h"
#include "Vorn/VornObject.h"
#include "World2D/Composite.h"
#include "World2D/Line.h"
#include "support/ModelWriter.h"
#include "support/PieceRig.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

using Vorn::StaticBody;

using StaticPtr = PieceTest::Owned<StaticBody>;

// Directed: Start and End are not interchangeable, since the facing side is on the left of the way
// from one to the other.
struct Segment
{
    Math::Vec2 Start;
    Math::Vec2 End;
};

class StaticBodyTest : public testing::Test
{
protected:
    StaticBodyTest() { StaticBody::RegClass(); }

    // The z given here is the height of the plane at which SliceTriangle cuts.
    StaticPtr NewBody(float z = 0.0f)
    {
        StaticPtr body(static_cast<StaticBody*>(StaticBody::Inst()));
        body->SetPosition(Math::Vec3(0.0f, 0.0f, z));
        return body;
    }
    static void SetOutline(StaticBody& body, const std::vector<Math::Vec2>& points,
                           const std::vector<int>& lines)
    {
        // The constructor argument is the default for new elements, not a first element; the array
        // starts empty.
        CF::ArrayOfVec2s newPoints(Math::Vec2(0.0f, 0.0f));
        for (const Math::Vec2& point : points)
            newPoints.Append(point);
        // New indices default to -1, which names no point.
        CF::ArrayOfInts newLines(-1);
        for (int index : lines)
            newLines.Append(index);
        body.SetPoints(newPoints);
        body.SetLines(newLines);
    }
    static std::vector<Segment> Segments(const StaticBody& body)
    {
        const auto& points = body.GetPoints().GetElements();
        const auto& lines = body.GetLines().GetElements();
        std::vector<Segment> out;
        // Takes the indices two at a time and drops an odd one at the end. They are used
        // unchecked, so this suits outlines made by slicing, not the tables below that hold -1 or
        // indices past the points.
        for (std::size_t k = 0; k + 1 < lines.size(); k += 2)
            out.push_back({points[lines[k]], points[lines[k + 1]]});
        return out;
    }
    // The lines of the piece's shape, in order.
    static std::vector<World2D::Line*> Lines(StaticBody& body)
    {
        // No shape gives an empty list, so callers can compare counts without a null check.
        // Anything that is not a single line is taken to be a composite whose children are all
        // lines; the casts do not verify it.
        World2D::IShape* shape = body.GetStaticCollision();
        std::vector<World2D::Line*> out;
        if (!shape)
            return out;
        if (shape->GetType() == World2D::ShapeLine)
            out.push_back(static_cast<World2D::Line*>(shape));
        else
            for (World2D::IShape* child : static_cast<World2D::Composite*>(shape)->GetChildren())
                out.push_back(static_cast<World2D::Line*>(child));
        return out;
    }

    PieceTest::PieceRig m_Rig;
};

// The bound has to stay well below 0.0001, the difference between the points at 0.01 and 0.0101 in
// the optimising table.
void ExpectNear(const Math::Vec2& actual, const Math::Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

// ---- slicing

struct SliceRow
{
    const char* Name;
    Math::Vec3 A, B, C;
    float PlaneZ;
    // When false, no segment may be added and Expected is not looked at.
    bool Cuts;
    Segment Expected;
};

// In the crossing row, the edge from z = 1 to z = -1 meets the plane halfway, at (1, 0), and the
// edge back to the first point meets it at (0, 0). The face normal is (0, 1, 0), so the segment
// runs from (0, 0) to (1, 0) with that normal on its left. In the row just beyond the tolerance,
// the point at 0.0002 counts as above, leaving a single point on the plane and thus no segment.
const SliceRow SliceRows[] = {
    {"three on the plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.0f, false, {}},
    // The face normal (0, -1, 0) turns the in-plane edge round.
    {"edge in the plane, third above", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.0f, true, {{1, 0}, {0, 0}}},
    {"edge in the plane, third below", {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, 0.0f, false, {}},
    {"one on the plane, one each side", {0, 0, 0}, {1, 0, 1}, {1, 0, -1}, 0.0f, true, {{0, 0}, {1, 0}}},
    {"one on the plane, both others above", {0, 0, 0}, {1, 0, 1}, {2, 0, 1}, 0.0f, false, {}},
    {"crossing, from the second point to the first",
     {0, 0, 1},
     {2, 0, -1},
     {0, 0, -1},
     0.0f,
     true,
     {{0, 0}, {1, 0}}},
    {"wholly above", {0, 0, 1}, {2, 0, 1}, {0, 0, 2}, 0.0f, false, {}},
    {"within the tolerance counts as on",
     {0, 0, 0.0001f},
     {1, 0, 0},
     {0, 0, 1},
     0.0f,
     true,
     {{1, 0}, {0, 0}}},
    {"just beyond the tolerance", {0, 0, 0.0002f}, {1, 0, 0}, {0, 0, 1}, 0.0f, false, {}},
    {"the plane is the piece's z", {0, 0, 5}, {2, 0, 3}, {0, 0, 3}, 4.0f, true, {{0, 0}, {1, 0}}},
};

TEST_F(StaticBodyTest, SlicingATriangleAtThePiecesPlane)
{
    for (const SliceRow& row : SliceRows)
    {
        SCOPED_TRACE(row.Name);
        StaticPtr body = NewBody(row.PlaneZ);
        body->SliceTriangle(StaticBody::Triangle(row.A, row.B, row.C));
        const std::vector<Segment> segments = Segments(*body);
        // Fatal on purpose: the lines below index the first segment.
        ASSERT_EQ(segments.size(), row.Cuts ? 1u : 0u);
        if (!row.Cuts)
            continue;
        ExpectNear(segments[0].Start, row.Expected.Start);
        ExpectNear(segments[0].End, row.Expected.End);
    }
}

// Only the triangle above the plane contributes an edge lying in it; the one below adds nothing.
// Without that rule, a surface passing straight through the plane would give its edge twice.
TEST_F(StaticBodyTest, AnEdgeSharedByTrianglesOnBothSidesIsAddedOnce)
{
    StaticPtr body = NewBody();
    body->SliceTriangle(StaticBody::Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    body->SliceTriangle(StaticBody::Triangle({1, 0, 0}, {0, 0, 0}, {0, 0, -1}));
    EXPECT_EQ(Segments(*body).size(), 1u);
}

TEST_F(StaticBodyTest, SegmentsTurnSoThatTheirLeftNormalFollowsTheFace)
{
    StaticPtr body = NewBody();
    // From (0, 0) to (1, 0) the left normal is (0, 1), which agrees with this face, so the ends
    // stay. The next call has the opposite normal, so its ends are swapped and it starts at (1,
    // 0).
    body->AddSegment({0, 0}, {1, 0}, Math::Vec3(0, 1, 0));
    body->AddSegment({0, 0}, {1, 0}, Math::Vec3(0, -1, 0));
    const std::vector<Segment> segments = Segments(*body);
    ASSERT_EQ(segments.size(), 2u);
    ExpectNear(segments[0].Start, {0, 0});
    ExpectNear(segments[1].Start, {1, 0});
    // Both segments share their two points.
    EXPECT_EQ(body->GetPoints().GetSize(), 2u);
}

TEST_F(StaticBodyTest, PointsWithinTheSquaredToleranceAreOne)
{
    StaticPtr body = NewBody();
    // The result is the index of the point, whether found or just added: 0.00005 away finds point
    // 0, while 0.0002 away makes point 1.
    EXPECT_EQ(body->FindOrAddPoint({0, 0}), 0);
    EXPECT_EQ(body->FindOrAddPoint({0.00005f, 0}), 0);
    EXPECT_EQ(body->FindOrAddPoint({0.0002f, 0}), 1);
}

TEST_F(StaticBodyTest, ModelTrianglesNamingMissingVerticesAreNotSliced)
{
    GameTest::ModelWriter writer;
    // Vertices (0, 0.5, 0), (1, 1.5, -1), (2, 2.5, -2): the plane z = -0.5 crosses the triangle (in one
    // point, the vertices being in line).
    writer.Chunk("HEAD", writer.Head(0, 0, 1))
        .Chunk("TMSH", writer.Mesh(3, {0, 1, 2, 0, 0, 1, 9, 0}))
        .Chunk("END.", {});
    GameTest::Bytes bytes = writer.GetBytes();
    System::MemoryStream stream(bytes.data(), bytes.size(), false);
    Vorn::CollisionModel model;
    ASSERT_TRUE(Vorn::LoadCollisionModel(stream, model));
    StaticPtr body = NewBody(-0.5f);
    // The first triangle's edges meet the plane at the same place, (0.5, 1): halfway along 0 to 1
    // and a quarter along 0 to 2. That still counts as one segment, of length 0. The second names
    // vertex 9 of 3 and must be skipped, so the total stays at one.
    body->SliceCollisionModel(model);
    EXPECT_EQ(Segments(*body).size(), 1u);
}

// ---- optimising

struct OptimizeRow
{
    const char* Name;
    std::vector<Math::Vec2> Points;
    std::vector<int> Lines;
    std::vector<Math::Vec2> ExpectedPoints;
    // Indices into ExpectedPoints, that is, after unused points are removed and the rest
    // renumbered.
    std::vector<int> ExpectedLines;
};

// In the row where the last segment merges into the first, 2 to 0 and 0 to 1 run on in one line
// through (1, 0), so they become 2 to 1. Point 0 is then unused and goes, the others move down by
// one, and the pair reads 1, 0. In the row with indices outside the points, -1 and the unpaired
// last 2 survive, while the unused point 3 is still removed.
const OptimizeRow OptimizeRows[] = {
    {"points 0.01 apart merge", {{0, 0}, {5, 0}, {0.01f, 0}}, {0, 1, 1, 2}, {{0, 0}, {5, 0}}, {0, 1, 1, 0}},
    {"points 0.0101 apart stay",
     {{0, 0}, {5, 0}, {0.0101f, 0}},
     {0, 1, 1, 2},
     {{0, 0}, {5, 0}, {0.0101f, 0}},
     {0, 1, 1, 2}},
    {"three collinear segments become one",
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
     {0, 1, 1, 2, 2, 3},
     {{0, 0}, {3, 0}},
     {0, 1}},
    {"a bend beyond the tolerance stays",
     {{0, 0}, {1, 0}, {2, 0.1f}},
     {0, 1, 1, 2},
     {{0, 0}, {1, 0}, {2, 0.1f}},
     {0, 1, 1, 2}},
    {"the last segment merges into the first",
     {{1, 0}, {2, 0}, {0, 0}},
     {0, 1, 2, 0},
     {{2, 0}, {0, 0}},
     {1, 0}},
    {"a single segment stays", {{0, 0}, {1, 0}}, {0, 1}, {{0, 0}, {1, 0}}, {0, 1}},
    {"unused points go", {{7, 7}, {0, 0}, {8, 8}, {1, 0}}, {1, 3}, {{0, 0}, {1, 0}}, {0, 1}},
    {"indices outside the points are left alone",
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
     {0, -1, 1, 2, 2},
     {{0, 0}, {1, 0}, {2, 0}},
     {0, -1, 1, 2, 2}},
};

TEST_F(StaticBodyTest, OptimizingTheOutline)
{
    for (const OptimizeRow& row : OptimizeRows)
    {
        SCOPED_TRACE(row.Name);
        StaticPtr body = NewBody();
        SetOutline(*body, row.Points, row.Lines);
        // Merging, joining and renumbering all happen in this one call, so points and lines are
        // compared together: a right point list with stale indices would still be a broken
        // outline.
        body->OptimizeLines();
        const auto& points = body->GetPoints().GetElements();
        ASSERT_EQ(points.size(), row.ExpectedPoints.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            ExpectNear(points[i], row.ExpectedPoints[i]);
        EXPECT_EQ(
            std::vector<int>(body->GetLines().GetElements().begin(), body->GetLines().GetElements().end()),
            row.ExpectedLines);
    }
}

// ---- collision at level start

const std::vector<Math::Vec2> Square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};

struct BuildRow
{
    const char* Name;
    std::vector<Math::Vec2> Points;
    std::vector<int> Lines;
    // Counts the lines built for collision, which can differ from the number of index pairs: an
    // invalid pair builds none, and an open chain gains a closing edge.
    unsigned ExpectedLines;
};

// Each edge of a chain counts once, so the last row gives 6 from two chains of three edges. An
// outline whose point 0 is in no segment gives no lines at all, even though its other points form
// a closed chain.
const BuildRow BuildRows[] = {
    {"a closed square", Square, {0, 1, 1, 2, 2, 3, 3, 0}, 4},
    {"points without lines", Square, {}, 0},
    {"an unused first point", {{9, 9}, {0, 0}, {4, 0}, {4, 4}}, {1, 2, 2, 3, 3, 1}, 0},
    // The open chain 1, 2, 3 still closes with an edge from its last point to its first.
    {"a segment still holding -1", Square, {0, 1, 1, 2, 2, 3, 3, -1}, 3},
    {"a segment past the points", Square, {0, 1, 1, 2, 2, 3, 3, 7}, 3},
    // One point reached and no way on: no line of length 0.
    {"a lone segment", {{0, 0}, {1, 0}}, {0, 1}, 0},
    {"two squares",
     {{0, 0}, {4, 0}, {4, 4}, {10, 0}, {14, 0}, {14, 4}},
     {0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3},
     6},
};

TEST_F(StaticBodyTest, LevelStartBuildsOneLineAndObjectPerEdgeOfEveryClosedChain)
{
    for (const BuildRow& row : BuildRows)
    {
        SCOPED_TRACE(row.Name);
        GameTest::TestGame game;
        {
            // The inner scope destroys the piece while the game is still alive, so that the check
            // after it can show the piece took its lines out of the world.
            StaticPtr body = NewBody();
            body->SetFriction(12.0f);
            body->SetBounciness(0.5f);
            // Friction, bounciness and outline are set before AddPiece, because the lines and
            // their objects are built in that call.
            SetOutline(*body, row.Points, row.Lines);
            game.AddPiece(body.get());
            const std::vector<World2D::Line*> lines = Lines(*body);
            ASSERT_EQ(lines.size(), row.ExpectedLines);
            // The world holds the single lines and not the composite around them, which would add
            // one to the count.
            EXPECT_EQ(game.GetWorld2D().GetShapes().size(), row.ExpectedLines);
            // The composite exists even when no chain was found; it is then merely empty. Only a
            // piece without points has no shape.
            EXPECT_EQ(body->GetStaticCollision()->GetType(), World2D::ShapeComposite);
            EXPECT_EQ(body->GetStaticCollision()->GetUserData(),
                      static_cast<Flatland::Object*>(body->GetStaticObject()));
            std::vector<void*> objects;
            for (World2D::Line* line : lines)
            {
                // User data is a void pointer stored from a Flatland::Object pointer, so it must
                // be cast back to that type first and only then down to VornObject. A direct cast
                // could give a wrong address if the base does not sit at the start of the object.
                auto* object =
                    static_cast<Vorn::VornObject*>(static_cast<Flatland::Object*>(line->GetUserData()));
                EXPECT_TRUE(object->IsStatic());
                EXPECT_EQ(object->GetOwner(), body.get());
                EXPECT_FLOAT_EQ(object->GetSurface().friction, 12.0f);
                EXPECT_FLOAT_EQ(object->GetSurface().bounce, 0.5f);
                EXPECT_NE(object, body->GetStaticObject());
                objects.push_back(object);
            }
            std::sort(objects.begin(), objects.end());
            // After sorting, equal pointers would be neighbours, so unique reaching the end proves
            // that each line has an object of its own.
            EXPECT_EQ(std::unique(objects.begin(), objects.end()), objects.end());
        }
        EXPECT_TRUE(game.GetWorld2D().GetShapes().empty());
    }
}

TEST_F(StaticBodyTest, ASquaresLinesRunRoundItAndMeetAtTheirPointNormals)
{
    GameTest::TestGame game;
    StaticPtr body = NewBody();
    SetOutline(*body, Square, {0, 1, 1, 2, 2, 3, 3, 0});
    Math::Mat4 transform;
    transform.SetPosition(Math::Vec3(10, 20, 0));
    // Set before the piece is added: the lines are built in world space, so the square's corner 0
    // ends up at (10, 20).
    body->SetTransform(transform);
    game.AddPiece(body.get());
    const std::vector<World2D::Line*> lines = Lines(*body);
    ASSERT_EQ(lines.size(), 4u);
    // The walk from point 0 reaches point 1 first and ends back at 0.
    ExpectNear(lines[0]->GetStartPoint(), {14, 20});
    ExpectNear(lines[0]->GetEndPoint(), {14, 24});
    ExpectNear(lines[3]->GetStartPoint(), {10, 20});
    ExpectNear(lines[3]->GetEndPoint(), {14, 20});
    // The corner normal between the last and the first line points out of the corner.
    ExpectNear(lines[0]->GetStartPointNormal(), Math::Vec2(-1, 1).Normalized());
}

// Mirroring turns a counter-clockwise chain clockwise and would put the left side of every line on
// the other side of the outline. Reversing the order of the points undoes that, so the facing
// stays as drawn.
TEST_F(StaticBodyTest, AMirroredPieceReversesItsChains)
{
    GameTest::TestGame game;
    StaticPtr body = NewBody();
    SetOutline(*body, Square, {0, 1, 1, 2, 2, 3, 3, 0});
    Math::Mat4 transform;
    transform.Scale(Math::Vec3(-1, 1, 1));
    body->SetTransform(transform);
    game.AddPiece(body.get());
    const std::vector<World2D::Line*> lines = Lines(*body);
    ASSERT_EQ(lines.size(), 4u);
    // Chain (-4, 0), (-4, 4), (0, 4), (0, 0) reversed.
    ExpectNear(lines[0]->GetStartPoint(), {0, 0});
    ExpectNear(lines[0]->GetEndPoint(), {0, 4});
}

// Both rules are the collision layer's (a line faces out on its left; no common category bit, no
// collision): the level's log tells the designer of a piece that they leave unable to meet anything.
TEST_F(StaticBodyTest, ThePiecesThatMeetNothingAreNamedAtLevelLoad)
{
    struct Case
    {
        const char* Name;
        std::vector<int> Lines;
        // The high 16 bits are categories, the low 16 groups: 0x00010001 has one of each, while
        // 0x0000FFFF has every group and no category.
        std::int32_t Mask;
        bool Mirrored;
        // How many times each of the two warnings is expected.
        int OutlineLines, Masks;
    };
    // Going clockwise, the first line runs from (0, 0) to (0, 4) with its left towards negative x,
    // outside the square. Mirroring does not change the verdict, because the chains are reversed
    // along with it.
    const Case cases[] = {
        {"clockwise, a category", {0, 3, 3, 2, 2, 1, 1, 0}, 0x00010001, false, 0, 0},
        {"counter-clockwise", {0, 1, 1, 2, 2, 3, 3, 0}, 0x00010001, false, 1, 0},
        {"counter-clockwise, mirrored", {0, 1, 1, 2, 2, 3, 3, 0}, 0x00010001, true, 1, 0},
        {"clockwise, mask 0", {0, 3, 3, 2, 2, 1, 1, 0}, 0, false, 0, 1},
        {"clockwise, a group but no category", {0, 3, 3, 2, 2, 1, 1, 0}, 0x0000FFFF, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        GameTest::TestGame game;
        StaticPtr body = NewBody();
        SetOutline(*body, Square, c.Lines);
        body->SetCollisionMask(c.Mask);
        if (c.Mirrored)
        {
            Math::Mat4 transform;
            transform.Scale(Math::Vec3(-1, 1, 1));
            body->SetTransform(transform);
        }
        game.AddPiece(body.get());
        // Created after AddPiece, so only what OnLevelLoaded writes is counted.
        TestSupport::LogCapture log;
        body->OnLevelLoaded();
        EXPECT_EQ(log.Count("its outline runs counter-clockwise, so its lines face into it"), c.OutlineLines)
            << c.Name;
        EXPECT_EQ(log.Count("without a category bit (the high 16 bits) it meets nothing"), c.Masks) << c.Name;
        // The prefix count must equal the sum of both, so no other design warning may slip in.
        EXPECT_EQ(log.Count("LEVEL DESIGN WARNING> "), c.OutlineLines + c.Masks) << c.Name;
    }
}

TEST_F(StaticBodyTest, LevelStartSetsTheRaycastAndFlyingFlagsWhateverTheyHeld)
{
    for (bool notStatic : {false, true})
    {
        GameTest::TestGame game;
        StaticPtr body = NewBody();
        body->SetNotStaticForRaycast(notStatic);
        // Starts with the opposite of the expected value, so the check passes only if level start
        // derives the flag from the not-static one and overwrites what was there.
        body->SetIsStaticForRaycast(notStatic);
        game.AddPiece(body.get());
        EXPECT_EQ(body->GetIsStaticForRaycast(), !notStatic);
        EXPECT_FALSE(body->GetCanMakeCharactersFly());
        EXPECT_FALSE(body->IsDynamic());
        // No points: no collision at all.
        EXPECT_EQ(body->GetStaticCollision(), nullptr);
    }
}

TEST_F(StaticBodyTest, PointsAndLinesRoundTripThroughTheirPropertyTexts)
{
    StaticPtr body = NewBody();
    SetOutline(*body, Square, {0, 1, 1, 2});
    // The copy has to arrive with both arrays filled, without SetOutline being called on it.
    StaticPtr copy(static_cast<StaticBody*>(body->Clone()));
    EXPECT_EQ(copy->GetPoints().GetSize(), 4u);
    EXPECT_EQ(copy->GetLines().GetSize(), 4u);
    // New elements take the defaults of their arrays.
    CF::ArrayOfInts lines = copy->GetLines();
    // Growing from 4 to 5 leaves half a segment. The new index is -1, which names no point,
    // whereas 0 would silently refer to the first one.
    lines.Resize(5);
    EXPECT_EQ(lines.GetElements()[4], -1);
}

} // namespace
