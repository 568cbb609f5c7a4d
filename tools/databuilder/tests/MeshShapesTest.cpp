#include "DataBuilder/MeshShapes.h"

#include <gtest/gtest.h>

namespace
{

Math::Vec3 Centroid(const DataBuilder::MeshPart& part)
{
    Math::Vec3 sum(0, 0, 0);
    for (const DataBuilder::MeshVertex& vertex : part.vertices)
        sum = sum + vertex.position;
    return sum / float(part.vertices.size());
}

TEST(MeshShapesTest, BoxTrianglesFaceOutwardAndWindClockwiseFromOutside)
{
    const DataBuilder::MeshPart box =
        DataBuilder::BoxPart("box", Math::Vec3(1.0f, 2.0f, -1.0f), Math::Vec3(3.0f, 5.0f, 1.0f));
    ASSERT_EQ(box.vertices.size(), 24u);
    ASSERT_EQ(box.indices.size(), 36u);
    const Math::Vec3 middle = Centroid(box);
    for (std::size_t t = 0; t < box.indices.size(); t += 3)
    {
        SCOPED_TRACE("triangle " + std::to_string(t / 3));
        const DataBuilder::MeshVertex& a = box.vertices[box.indices[t]];
        const DataBuilder::MeshVertex& b = box.vertices[box.indices[t + 1]];
        const DataBuilder::MeshVertex& c = box.vertices[box.indices[t + 2]];
        const Math::Vec3 triangleMiddle = (a.position + b.position + c.position) / 3.0f;
        // The normal points away from the box's middle.
        EXPECT_GT((triangleMiddle - middle).Dot(a.normal), 0.0f);
        // Seen against the normal in the renderer's left-handed space, a clockwise triangle's edge
        // product points along the normal.
        EXPECT_GT((b.position - a.position).Cross(c.position - a.position).Dot(a.normal), 0.0f);
    }
}

TEST(MeshShapesTest, LevelHasASubMeshAndMaterialPerPartWithEnclosingBounds)
{
    const DataBuilder::MeshPart low =
        DataBuilder::BoxPart("low", Math::Vec3(-1.0f, -1.0f, -1.0f), Math::Vec3(0.0f, 0.0f, 0.0f));
    const DataBuilder::MeshPart high =
        DataBuilder::BoxPart("high", Math::Vec3(0.0f, 0.0f, 0.0f), Math::Vec3(2.0f, 4.0f, 1.0f));
    const MeshWriter::LevelDesc level = DataBuilder::RigidLevel({low, high});
    ASSERT_EQ(level.subMeshes.size(), 2u);
    ASSERT_EQ(level.materials.size(), 2u);
    EXPECT_EQ(level.materials[1].Source.GetName(), "high");
    EXPECT_EQ(level.subMeshes[1].materialNumber, 1u);
    EXPECT_EQ(level.materials[1].LocalName, level.subMeshes[1].name);
    EXPECT_NE(level.subMeshes[0].name, level.subMeshes[1].name);
    EXPECT_EQ(level.subMeshes[1].vertices.data.size(), 24u * level.subMeshes[1].vertices.stride);

    EXPECT_FLOAT_EQ(level.bounds.Min.x, -1.0f);
    EXPECT_FLOAT_EQ(level.bounds.Max.y, 4.0f);
    EXPECT_FLOAT_EQ(level.subMeshes[0].bounds.Max.x, 0.0f);
    // Every corner lies inside the sphere.
    const Math::Vec3 corner(2.0f, 4.0f, 1.0f);
    EXPECT_LE((corner - level.bounds.Sphere.center).Length(), level.bounds.Sphere.radius + 1e-4f);
}

} // namespace
