/*
 * Checks the generated mesh parts by their geometry, without writing or loading a file. The first
 * test walks the triangles of four shapes and tests their normals and winding against the shape's
 * middle; the second looks at the columns and texture coordinates of a ground tile. The last turns
 * two boxes into a level and checks its sub-meshes, materials and bounds.
 */
#include "DataBuilder/MeshShapes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// The plain mean of the vertices, not weighted by area, so a position that is stored several times
// counts several times. The part must have vertices, or the sum is divided by zero.
Math::Vec3 Centroid(const DataBuilder::MeshPart& part)
{
    Math::Vec3 sum(0, 0, 0);
    for (const DataBuilder::MeshVertex& vertex : part.vertices)
        sum = sum + vertex.position;
    return sum / float(part.vertices.size());
}

struct ShapeCase
{
    const char* name;
    DataBuilder::MeshPart part;
};

TEST(MeshShapesTest, TrianglesFaceOutwardAndWindCounterClockwiseFromOutside)
{
    const ShapeCase cases[] = {
        {"box", DataBuilder::BoxPart("box", Math::Vec3(1.0f, 2.0f, -1.0f), Math::Vec3(3.0f, 5.0f, 1.0f))},
        {"wheel", DataBuilder::WheelPart("wheel", 3.0f, 1.0f, 12)},
        // Without its open ends the tile's middle is the middle of its band.
        {"ground tile", DataBuilder::GroundTilePart("ground", 8.0f, 1.0f, 4.0f, 4, 4.0f)},
        {"sphere", DataBuilder::SpherePart("sphere", 5.0f, 6, 8)},
    };
    for (const ShapeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Math::Vec3 middle = Centroid(c.part);
        // Without this, a part with no triangles would skip the loop below and pass.
        ASSERT_FALSE(c.part.indices.empty());
        for (std::size_t t = 0; t < c.part.indices.size(); t += 3)
        {
            SCOPED_TRACE("triangle " + std::to_string(t / 3));
            const DataBuilder::MeshVertex& a = c.part.vertices[c.part.indices[t]];
            const DataBuilder::MeshVertex& b = c.part.vertices[c.part.indices[t + 1]];
            const DataBuilder::MeshVertex& d = c.part.vertices[c.part.indices[t + 2]];
            // For the box the middle is (2, 3.5, 0), so a triangle on its +x side lies 1 unit out
            // along its normal. Both comparisons are strict, so a triangle with no area fails the
            // winding check as well. Only the first corner's normal is used.
            const Math::Vec3 triangleMiddle = (a.position + b.position + d.position) / 3.0f;
            // The normal points away from the shape's middle.
            EXPECT_GT((triangleMiddle - middle).Dot(a.normal), 0.0f);
            // Counter-clockwise seen from outside: the edge product points along the normal.
            EXPECT_GT((b.position - a.position).Cross(d.position - a.position).Dot(a.normal), 0.0f);
        }
    }
}

TEST(MeshShapesTest, GroundTileIsCutIntoColumnsAlongItsLength)
{
    // A length of 12 in 6 columns gives columns 2 units wide, and so 7 different x values from 0
    // to 12.
    const DataBuilder::MeshPart tile = DataBuilder::GroundTilePart("ground", 12.0f, 1.0f, 4.0f, 6, 4.0f);
    std::vector<float> xs;
    for (const DataBuilder::MeshVertex& vertex : tile.vertices)
        xs.push_back(vertex.position.x);
    std::sort(xs.begin(), xs.end());
    // std::unique drops only equal neighbours, hence the sort. It compares exactly: columns
    // meeting at an edge must store the very same x, or more than 7 values remain.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    ASSERT_EQ(xs.size(), 7u);
    EXPECT_FLOAT_EQ(xs.front(), 0.0f);
    EXPECT_FLOAT_EQ(xs[1], 2.0f);
    EXPECT_FLOAT_EQ(xs.back(), 12.0f);
    // The texture repeats every 4 units: three times along the tile.
    float widestU = 0.0f;
    for (const DataBuilder::MeshVertex& vertex : tile.vertices)
        widestU = std::max(widestU, vertex.u);
    EXPECT_FLOAT_EQ(widestU, 3.0f);
    // Its front looks at the camera, on +z, with the texture running along +x.
    const auto front = std::find_if(tile.vertices.begin(), tile.vertices.end(),
                                    [](const DataBuilder::MeshVertex& v) { return v.normal.z > 0.5f; });
    ASSERT_NE(front, tile.vertices.end());
    EXPECT_FLOAT_EQ(front->position.z, 4.0f);
    for (const DataBuilder::MeshVertex& vertex : tile.vertices)
    {
        // Only the front is held to this rule: u is x divided by the repeat length, so the column
        // edge at x = 2 has u = 0.5.
        if (vertex.normal.z > 0.5f)
        {
            EXPECT_FLOAT_EQ(vertex.u, vertex.position.x / 4.0f);
        }
    }
}

TEST(MeshShapesTest, LevelHasASubMeshAndMaterialPerPartWithEnclosingBounds)
{
    // The two boxes touch only at the origin, so the bounds of each part differ clearly from those
    // of the whole level.
    const DataBuilder::MeshPart low =
        DataBuilder::BoxPart("low", Math::Vec3(-1.0f, -1.0f, -1.0f), Math::Vec3(0.0f, 0.0f, 0.0f));
    const DataBuilder::MeshPart high =
        DataBuilder::BoxPart("high", Math::Vec3(0.0f, 0.0f, 0.0f), Math::Vec3(2.0f, 4.0f, 1.0f));
    const MeshWriter::LevelDesc level = DataBuilder::RigidLevel({low, high});
    ASSERT_EQ(level.subMeshes.size(), 2u);
    ASSERT_EQ(level.materials.size(), 2u);
    EXPECT_EQ(level.materials[1].Source.GetName(), "high");
    // The material number is an index into the level's materials, so the second part must point at
    // entry 1.
    EXPECT_EQ(level.subMeshes[1].materialNumber, 1u);
    EXPECT_EQ(level.materials[1].LocalName, level.subMeshes[1].name);
    EXPECT_NE(level.subMeshes[0].name, level.subMeshes[1].name);
    // The vertex data is one flat block, and its size must be the vertex count times the stride.
    EXPECT_EQ(level.subMeshes[1].vertices.data.size(),
              high.vertices.size() * level.subMeshes[1].vertices.stride);

    // The level's bounds join both boxes, taking -1 from the low one and 4 from the high one,
    // while the first sub-mesh keeps its own maximum of 0.
    EXPECT_FLOAT_EQ(level.bounds.Min.x, -1.0f);
    EXPECT_FLOAT_EQ(level.bounds.Max.y, 4.0f);
    EXPECT_FLOAT_EQ(level.subMeshes[0].bounds.Max.x, 0.0f);
    // Every corner lies inside the sphere.
    const Math::Vec3 corner(2.0f, 4.0f, 1.0f);
    // The margin allows for rounding in the square root. A sphere centred on the middle of the
    // bounds, (0.5, 1.5, 0), needs a radius of about 3.08 to reach this corner.
    EXPECT_LE((corner - level.bounds.Sphere.center).Length(), level.bounds.Sphere.radius + 1e-4f);
}

} // namespace
