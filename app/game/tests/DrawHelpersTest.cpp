// Ribbons, arrows and tubes as they land in a draw batch: vertex positions, widths, texture coordinates,
// colours and the tube's index pattern.
#include "Vorn/DrawHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using Colored = New3D::DXDefaultVertices::Colored;
using Lit = New3D::DXDefaultVertices::Lit;

// What the helper wrote into a batch: everything between the cursors before and after the call, read by
// probing the batch with empty reservations.
template <typename Vertex> class BatchProbe
{
public:
    // Takes the start cursors, so the probe has to be built before the helper runs. The batch is
    // kept by reference and must outlive the probe.
    explicit BatchProbe(New3D::DrawBatch<Vertex>& batch) : m_Batch(batch)
    {
        Probe(m_FirstVertex, m_FirstIndex);
    }

    // Call after the helper.
    void Finish() { Probe(m_EndVertex, m_EndIndex); }
    // The two cursors bound one contiguous run, which is copied out here. Needs Finish() first:
    // until then the end cursor is null.
    std::vector<Vertex> Vertices() const { return {m_FirstVertex, m_EndVertex}; }
    std::vector<std::uint16_t> Indices() const
    {
        if (!m_FirstIndex)
            return {};
        return {m_FirstIndex, m_EndIndex};
    }

private:
    // A request for 0 vertices and 0 indices takes no room and returns the place where the next
    // vertex would go. The index cursor is asked for only if the batch has index room; otherwise
    // it stays null.
    void Probe(Vertex*& vertex, std::uint16_t*& index)
    {
        vertex =
            m_Batch.AddPrimitives(ProbeMaterial, 0, &Math::Mat4::Identity, New3D::PrimitiveType::PointList, 0,
                                  m_Batch.GetMaxIndices() ? &index : nullptr, false);
    }

    static constexpr System::EntityId ProbeMaterial = 0x7E57;
    New3D::DrawBatch<Vertex>& m_Batch;
    Vertex* m_FirstVertex = nullptr;
    Vertex* m_EndVertex = nullptr;
    std::uint16_t* m_FirstIndex = nullptr;
    std::uint16_t* m_EndIndex = nullptr;
};

Math::Vec3 Position(const Colored& v)
{
    return {v.x, v.y, v.z};
}

// Half the distance between the two vertices of pair i.
float HalfWidthAt(const std::vector<Colored>& vertices, size_t pair)
{
    return (Position(vertices[2 * pair]) - Position(vertices[2 * pair + 1])).Length() / 2.0f;
}

// The helper is called with a first v of 0.5, 0.5 of v per unit of length and a half width of 2.
// The last point only gives the direction of the step that leads to it, so four points make three
// pairs, six vertices.
TEST(DrawHelpersTest, ARibbonPutsAPairOnEveryPointButTheLast)
{
    struct Case
    {
        const char* What;
        std::vector<Math::Vec3> Points;
        float FadeStart;
        // Pair k of n sits at s = k / (n - 1). The width is full up to the fade start and narrows
        // to 0 at s = 1. Three pairs have s = 0, 0.5 and 1, so fade start 0 gives 2, 1, 0 and fade
        // start 0.5 gives 2, 2, 0.
        std::vector<float> HalfWidths; // per pair
        // v grows with the length travelled: the points at 0, 3 and 7 units give 0.5, 0.5 + 0.5 *
        // 3 = 2 and 0.5 + 0.5 * 7 = 4.
        std::vector<float> Vs;         // per pair
    };
    const Case cases[] = {
        {"two points: one pair, no triangle", {{0, 0, 0}, {4, 0, 0}}, 0.0f, {2.0f}, {0.5f}},
        {"fade start 1 keeps the full width",
         {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 8, 0}},
         1.0f,
         {2, 2, 2},
         {0.5f, 2.0f, 4.0f}},
        {"fade start 0 narrows to a point",
         {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 8, 0}},
         0.0f,
         {2, 1, 0},
         {0.5f, 2.0f, 4.0f}},
        {"fade start 0.5", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 8, 0}}, 0.5f, {2, 2, 0}, {0.5f, 2.0f, 4.0f}},
        {"a zero-length step has no side offset",
         {{1, 1, 0}, {1, 1, 0}, {2, 1, 0}},
         1.0f,
         {0, 2},
         {0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        Vorn::ColoredDrawBatch batch(64, 4, 0);
        BatchProbe<Colored> probe(batch);
        Vorn::AddColoredRibbon(batch, 3, static_cast<unsigned>(c.Points.size()), 1.0f, 0.5f, 0.0f, 1.0f, 0.5f,
                               0.5f, c.Points.data(), c.FadeStart, 2.0f);
        probe.Finish();
        const std::vector<Colored> vertices = probe.Vertices();
        ASSERT_EQ(vertices.size(), 2 * c.Points.size() - 2);
        for (size_t pair = 0; pair < c.HalfWidths.size(); ++pair)
        {
            SCOPED_TRACE(pair);
            EXPECT_NEAR(HalfWidthAt(vertices, pair), c.HalfWidths[pair], 1e-5f);
            const Math::Vec3 middle =
                (Position(vertices[2 * pair]) + Position(vertices[2 * pair + 1])) * 0.5f;
            EXPECT_NEAR((middle - c.Points[pair]).Length(), 0.0f, 1e-5f) << "the pair sits on its point";
            EXPECT_EQ(vertices[2 * pair].u, 0.0f);
            EXPECT_EQ(vertices[2 * pair + 1].u, 1.0f);
            EXPECT_FLOAT_EQ(vertices[2 * pair].v, c.Vs[pair]);
            EXPECT_FLOAT_EQ(vertices[2 * pair + 1].v, c.Vs[pair]);
            // A zero-length step divided by its own length would put NaN into the vertex.
            EXPECT_FALSE(std::isnan(vertices[2 * pair].x));
        }
    }
}

// The step runs along +x, so counter-clockwise seen from +z is +y: the first vertex of the pair
// goes to y = 0.5, the second to -0.5. z stays at the point's 1, and both vertices carry the
// normal passed in.
TEST(DrawHelpersTest, TheLeftVertexLiesCounterClockwiseOfTheDirection)
{
    const Math::Vec3 points[] = {{0, 0, 1}, {2, 0, 1}};
    Vorn::LitDrawBatch batch(8, 2, 0);
    BatchProbe<Lit> probe(batch);
    Vorn::AddLitRibbon(batch, 3, 2, Math::Vec3(0.0f, 0.0f, -1.0f), 0.0f, 1.0f, points, 1.0f, 0.5f);
    probe.Finish();
    const std::vector<Lit> vertices = probe.Vertices();
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_FLOAT_EQ(vertices[0].y, 0.5f);
    EXPECT_FLOAT_EQ(vertices[1].y, -0.5f);
    EXPECT_FLOAT_EQ(vertices[0].z, 1.0f);
    for (const Lit& v : vertices)
        EXPECT_EQ(Math::Vec3(v.nx, v.ny, v.nz), Math::Vec3(0.0f, 0.0f, -1.0f));
}

// Components are scaled by 255, cut to an integer and masked to eight bits with no clamp, so one
// outside 0 to 1 wraps into an unrelated shade: -1 gives 1, not 0.
TEST(DrawHelpersTest, ColoursPackAsARGBThroughTheirLowEightBits)
{
    struct Case
    {
        float R, G, B, A;
        std::uint32_t Packed;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 1.0f, 0xFFFF0000u},
        {0.5f, 0.25f, 1.0f, 0.0f, 0x007F3FFFu}, // truncated: 127.5 -> 127, 63.75 -> 63
        {2.0f, -1.0f, 0.0f, 1.0f, 0xFFFE0100u}, // 510 -> 0xFE, -255 -> 0x01
    };
    for (const Case& c : cases)
    {
        const Math::Vec3 points[] = {{0, 0, 0}, {1, 0, 0}};
        Vorn::ColoredDrawBatch batch(8, 2, 0);
        BatchProbe<Colored> probe(batch);
        Vorn::AddColoredRibbon(batch, 1, 2, c.R, c.G, c.B, c.A, 0.0f, 1.0f, points, 1.0f, 1.0f);
        probe.Finish();
        for (const Colored& v : probe.Vertices())
            EXPECT_EQ(v.color, c.Packed) << std::hex << c.Packed;
    }
}

// The fade start is the shaft's share of the length, 6 / (6 + 2) = 0.75 in the first case; a total
// length of 0 would make that a division by zero. Four points make three pairs, at s = 0, 0.5 and
// 1, and only the last lies past 0.75.
TEST(DrawHelpersTest, AnArrowIsAFourPointRibbonThatNarrowsOverItsHead)
{
    struct Case
    {
        const char* What;
        float Shaft, Head;
        size_t Vertices;
        std::vector<float> HalfWidths;
    };
    const Case cases[] = {
        {"shaft and head", 6.0f, 2.0f, 6, {1.0f, 1.0f, 0.0f}}, // fade start 0.75: full at s = 0.5
        // The shaft's end and the head's end coincide: that step has no side offset.
        {"head 0: no tip", 4.0f, 0.0f, 6, {1.0f, 0.0f, 1.0f}},
        {"no shaft: nothing", 0.0f, 2.0f, 0, {}},
        {"shaft and head cancel: nothing", 1.0f, -1.0f, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        Vorn::ColoredDrawBatch batch(16, 4, 0);
        BatchProbe<Colored> probe(batch);
        Vorn::AddArrow(Math::Vec3(1.0f, 1.0f, 0.0f), Math::Vec3(1.0f, 0.0f, 0.0f), c.Shaft, c.Head, 1.0f,
                       0.0f, 1.0f, batch, 2, Math::Color(0.0f, 1.0f, 0.0f, 1.0f));
        probe.Finish();
        const std::vector<Colored> vertices = probe.Vertices();
        ASSERT_EQ(vertices.size(), c.Vertices);
        for (size_t pair = 0; pair < c.HalfWidths.size(); ++pair)
            EXPECT_NEAR(HalfWidthAt(vertices, pair), c.HalfWidths[pair], 1e-5f) << pair;
        if (!vertices.empty())
        {
            // The base is at x = 1, so shaft 6 and head 2 put the tip at 1 + 6 + 2 = 9.
            EXPECT_FLOAT_EQ(vertices[4].x, 1.0f + c.Shaft + c.Head) << "the last pair at the tip";
            EXPECT_EQ(vertices[0].color, 0xFF00FF00u);
        }
    }
}

// Rings along x, one unit apart, unturned.
struct TubeRings
{
    explicit TubeRings(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
        {
            Math::Mat4 frame = Math::Mat4::Identity;
            frame.SetPosition(Math::Vec3(static_cast<float>(i), 0.0f, 0.0f));
            Frames.push_back(frame);
            Rotations.push_back(Math::Mat3::Identity);
        }
    }
    // Frames and Rotations run in parallel, one entry per ring; the tube reads both through bare
    // pointers with one shared count.
    std::vector<Math::Mat4> Frames;
    std::vector<Math::Mat3> Rotations;
};

// Each ring has sides + 1 vertices, so 3 rings of 4 sides make 15, and vertex k of ring r is 5r +
// k. The extra vertex repeats the first one's position with u = 1 instead of 0, which lets the
// texture close without running backwards over the last side.
TEST(DrawHelpersTest, ATubeWritesRingsWithASeamAndTwoTrianglesPerSide)
{
    const unsigned sides = 4;
    TubeRings rings(3);
    Vorn::LitDrawBatch batch(64, 4, 64);
    BatchProbe<Lit> probe(batch);
    Vorn::AddLitTube(rings.Frames.data(), rings.Rotations.data(), 3, 2.0f, sides, batch, 5, 1.0f, 4.0f);
    probe.Finish();
    const std::vector<Lit> vertices = probe.Vertices();
    ASSERT_EQ(vertices.size(), 15u);
    // Ring 1, side 1: angle pi / 2, direction (0, 0, 1).
    const Lit& v = vertices[5 + 1];
    EXPECT_NEAR(v.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    EXPECT_NEAR(v.z, 2.0f, 1e-5f);
    EXPECT_NEAR(v.nz, 1.0f, 1e-5f);
    EXPECT_NEAR(v.u, 0.25f, 1e-5f);
    // v is spread over the gaps between rings: ring 1 of 3 gets 4 * 1 / 2 = 2.
    EXPECT_FLOAT_EQ(v.v, 2.0f);
    EXPECT_NEAR(vertices[4].x, vertices[0].x, 1e-5f) << "the seam repeats the first vertex";
    EXPECT_NEAR(vertices[4].z, vertices[0].z, 1e-5f);
    EXPECT_NEAR(vertices[4].u, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(vertices[14].v, 4.0f);

    const std::vector<std::uint16_t> indices = probe.Indices();
    // Two gaps of four sides with six indices each make 48. A side starting at vertex a uses a, a
    // + 5, a + 1 and a + 1, a + 5, a + 6; the last one starts at 5 + 3 = 8.
    ASSERT_EQ(indices.size(), 2u * sides * 6);
    EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.begin() + 12),
              (std::vector<std::uint16_t>{0, 5, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7}));
    EXPECT_EQ(std::vector<std::uint16_t>(indices.end() - 6, indices.end()),
              (std::vector<std::uint16_t>{8, 13, 9, 9, 13, 14}));
}

// With one ring there are 0 gaps, so v cannot be ring / gaps; it has to come out as 0, not NaN.
// Six sides still give 6 + 1 = 7 vertices.
TEST(DrawHelpersTest, AOneRingTubeHasOneRingAtVZeroAndNoIndex)
{
    TubeRings rings(1);
    Vorn::LitDrawBatch batch(16, 4, 16);
    BatchProbe<Lit> probe(batch);
    Vorn::AddLitTube(rings.Frames.data(), rings.Rotations.data(), 1, 1.0f, 6, batch, 5, 1.0f, 4.0f);
    probe.Finish();
    const std::vector<Lit> vertices = probe.Vertices();
    ASSERT_EQ(vertices.size(), 7u);
    for (const Lit& v : vertices)
        EXPECT_EQ(v.v, 0.0f);
    EXPECT_TRUE(probe.Indices().empty());
}

// The tube needs 15 vertices, the ribbon 4 and the arrow 6. The reservation for a batch's full
// size succeeds afterwards only if the refused calls took no room, indices included.
TEST(DrawHelpersTest, ARefusedReservationWritesNothing)
{
    // Each batch is one vertex short; afterwards its whole room is still free.
    TubeRings rings(3);
    Vorn::LitDrawBatch tubeBatch(14, 4, 64);
    Vorn::AddLitTube(rings.Frames.data(), rings.Rotations.data(), 3, 1.0f, 4, tubeBatch, 5, 1.0f, 1.0f);
    std::uint16_t* indices = nullptr;
    EXPECT_NE(tubeBatch.AddPrimitives(1, 14, &Math::Mat4::Identity, New3D::PrimitiveType::TriangleList, 64,
                                      &indices, false),
              nullptr);

    const Math::Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    Vorn::ColoredDrawBatch ribbonBatch(3, 4, 0);
    Vorn::AddColoredRibbon(ribbonBatch, 1, 3, 1, 1, 1, 1, 0, 1, points, 1.0f, 1.0f);
    Vorn::AddArrow(Math::Vec3(0, 0, 0), Math::Vec3(1, 0, 0), 2.0f, 1.0f, 1.0f, 0.0f, 1.0f, ribbonBatch, 1,
                   Math::Color(1, 1, 1, 1));
    EXPECT_NE(ribbonBatch.AddPrimitives(1, 3, &Math::Mat4::Identity, New3D::PrimitiveType::TriangleList, 0,
                                        nullptr, false),
              nullptr);
}

} // namespace
