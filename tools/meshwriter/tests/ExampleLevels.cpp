/*
 * Builds the two levels the tests write, as plain descriptions with their vertices and indices
 * already packed into bytes. The helpers turn lists of values into bytes in the host's order and
 * fill in the fixed fields of elements and batches. The tests compare against these exact values,
 * so a change here needs the matching change in their expected offsets and words.
 */
#include "ExampleLevels.h"

#include <cstring>

namespace MeshWriterTest
{

std::vector<std::uint8_t> FloatBytes(const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

std::vector<std::uint8_t> Index16Bytes(const std::vector<std::uint16_t>& indices)
{
    std::vector<std::uint8_t> bytes(indices.size() * 2);
    std::memcpy(bytes.data(), indices.data(), bytes.size());
    return bytes;
}

New3D::VertexElement Element(std::uint16_t offset, std::uint8_t usage, std::uint8_t usageIndex)
{
    return New3D::VertexElement{0, offset, 2, 0, usage, usageIndex};
}

// The count divides by three, so 3 indices make 1 triangle; one or two left over would stay in
// indexCount and the bytes without a primitive.
MeshWriter::BatchDesc TriangleList16(const std::vector<std::uint16_t>& indices)
{
    MeshWriter::BatchDesc batch;
    batch.primitiveType = 4;
    batch.primitiveCount = static_cast<std::uint32_t>(indices.size() / 3);
    batch.indexFormat = 101;
    batch.indexCount = static_cast<std::uint32_t>(indices.size());
    batch.indices = Index16Bytes(indices);
    return batch;
}

namespace
{

New3D::BoundingInfo UnitBounds()
{
    New3D::BoundingInfo bounds{};
    bounds.Min = Math::Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    bounds.Max = Math::Vec4(1.0f, 1.0f, 0.0f, 1.0f);
    // The corners lie about 0.707 from the centre, inside the radius of 0.75.
    bounds.Sphere = Math::Sphere(Math::Vec3(0.5f, 0.5f, 0.0f), 0.75f);
    bounds.Cylinder = Math::CylinderXZ{0.5f, 0.0f, 0.5f, 0.0f, 1.0f};
    return bounds;
}

New3D::MeshMaterialRecord Material(const char* name, const char* localName)
{
    // Fields not set below keep their defaults, which the byte-for-byte test also expects.
    New3D::MeshMaterialRecord record{};
    record.Source.SetName(name);
    record.LocalName = System::FourCC(localName);
    return record;
}

} // namespace

MeshWriter::LevelDesc MinimalRigidLevel()
{
    MeshWriter::LevelDesc level;
    level.displayDistance = 100.0f;
    level.materials.push_back(Material("rock", "ROCK"));
    level.bounds = UnitBounds();

    MeshWriter::SubMeshDesc triangle;
    triangle.bounds = UnitBounds();
    triangle.name = System::FourCC("TRI0");
    triangle.materialNumber = 0;
    triangle.matrixIndex = 0;
    triangle.vertices.elements = {Element(0, New3D::VertexUsagePosition),
                                  Element(12, New3D::VertexUsageNormal)};
    triangle.vertices.stride = 24;
    triangle.vertices.vertexCount = 3;
    // Three vertices of six floats, position then normal: 3 * 24 = 72 bytes.
    triangle.vertices.data = FloatBytes({0, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, -1, 1, 1, 0, 0, 0, -1});
    triangle.batches.push_back(TriangleList16({0, 1, 2}));
    level.subMeshes.push_back(triangle);
    return level;
}

MeshWriter::LevelDesc SkinnedLevel()
{
    MeshWriter::LevelDesc level;
    level.displayDistance = 50.0f;
    level.materials.push_back(Material("skin", "SKIN"));
    level.materials.push_back(Material("eyes", "EYES"));
    level.skeleton = {'S', 'K', 1, 2, 3};
    level.constraints = {'C', 'S', 9};
    level.bounds = UnitBounds();

    MeshWriter::SubMeshDesc body;
    body.bounds = UnitBounds();
    body.name = System::FourCC("BODY");
    body.materialNumber = 1;
    body.matrixIndex = 2;
    // Position, weights, indices, normal, texture coordinates: 52 bytes.
    body.vertices.elements = {Element(0, New3D::VertexUsagePosition),
                              Element(12, New3D::VertexUsageBlendWeights),
                              Element(28, New3D::VertexUsageBlendIndices),
                              Element(32, New3D::VertexUsageNormal), Element(44, New3D::VertexUsageTexCoord)};
    body.vertices.stride = 52;
    body.vertices.vertexCount = 4;
    for (int v = 0; v < 4; ++v)
    {
        // Twelve floats, 48 bytes, without the four index bytes: position and weights fill the
        // first 28, normal and texture coordinates the other 20. The corners run (0, 0), (1, 0),
        // (0, 1), (1, 1).
        const std::vector<std::uint8_t> vertex = FloatBytes(
            {float(v % 2), float(v / 2), 0, 0.5f, 0.5f, 0, 0, 0, 0, -1, float(v % 2), float(v / 2)});
        body.vertices.data.insert(body.vertices.data.end(), vertex.begin(), vertex.begin() + 28);
        const std::uint8_t indices[4] = {0, 1, 0, 0};
        // The blend indices are bytes, not floats, so they go in between: 28 + 4 + 20 = 52, the
        // stride.
        body.vertices.data.insert(body.vertices.data.end(), indices, indices + 4);
        body.vertices.data.insert(body.vertices.data.end(), vertex.begin() + 28, vertex.end());
    }
    body.batches.push_back(TriangleList16({0, 1, 2}));
    body.batches.push_back(TriangleList16({1, 3, 2}));
    // Each palette covers one batch, together the sub-mesh's two. Entries are pairs of bone and
    // slot: slots 0 and 1 hold bones 0 and 1 in the first palette, bones 1 and 2 in the second.
    body.palettes.push_back(MeshWriter::PaletteDesc{1, 2, {{0, 0}, {1, 1}}});
    body.palettes.push_back(MeshWriter::PaletteDesc{1, 2, {{1, 0}, {2, 1}}});
    level.subMeshes.push_back(body);

    Math::Mat4 hand;
    hand.SetPosition(Math::Vec3(1.0f, 2.0f, 3.0f));
    level.tags.push_back(New3D::MeshTagRecord{hand, System::FourCC("HAND"), 1});
    level.tags.push_back(New3D::MeshTagRecord{Math::Mat4::Identity, System::FourCC("HEAD"), 0});
    return level;
}

} // namespace MeshWriterTest
