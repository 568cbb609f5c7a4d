/*
 * Builds the border meshes and the template that spline piece tests load, as files in the rig's
 * game data. WriteBorderModel fills vertex and index arrays for a flat strip, wraps them in one
 * sub-mesh and one detail level, and hands that to the rig to write. WriteJungleGround calls it
 * for three lengths and adds the template that refers to them by number.
 */
#include "support/BorderModels.h"

#include "ExampleLevels.h"

#include <cstdint>
#include <vector>

namespace PieceTest
{

// `columns` must be at least 1, because x is divided by it, and at most 32767, because the highest
// index, 2 * columns + 1, has to fit in 16 bits.
void WriteBorderModel(const RenderTest::MeshRig& rig, const std::string& name, float length, int columns)
{
    New3D::BoundingInfo bounds{};
    bounds.Min = Math::Vec4(0.0f, 0.0f, -1.0f, 1.0f);
    bounds.Max = Math::Vec4(length, 1.0f, 1.0f, 1.0f);

    MeshWriter::SubMeshDesc strip;
    strip.bounds = bounds;
    strip.name = System::FourCC("BORD");
    strip.vertices.elements = {MeshWriterTest::Element(0, New3D::VertexUsagePosition),
                               MeshWriterTest::Element(12, New3D::VertexUsageNormal)};
    // Three floats of position and three of normal, 24 bytes, in the order in which the loop below
    // appends them.
    strip.vertices.stride = 24;
    std::vector<float> data;
    std::vector<std::uint16_t> indices;
    // There is one more column of vertices than of quads. Length 5 with 4 columns gives x = 0,
    // 1.25, 2.5, 3.75 and 5, which is 10 vertices.
    for (int column = 0; column <= columns; ++column)
    {
        const float x = length * static_cast<float>(column) / static_cast<float>(columns);
        for (const float y : {0.0f, 1.0f})
            data.insert(data.end(), {x, y, 0.0f, 0.0f, 1.0f, 0.0f});
        if (column < columns)
        {
            // Each column adds its y = 0 vertex, then its y = 1 vertex, so the next column starts
            // 2 further on. The first quad is 0, 2, 1 and 1, 2, 3, both counter-clockwise seen
            // from +z.
            const auto base = static_cast<std::uint16_t>(2 * column);
            indices.insert(indices.end(),
                           {base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1),
                            static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                            static_cast<std::uint16_t>(base + 3)});
        }
    }
    strip.vertices.vertexCount = static_cast<std::uint32_t>(2 * (columns + 1));
    strip.vertices.data = MeshWriterTest::FloatBytes(data);
    strip.batches.push_back(MeshWriterTest::TriangleList16(indices));

    MeshWriter::LevelDesc level;
    level.displayDistance = 100.0f;
    New3D::MeshMaterialRecord material{};
    material.Source.SetName("border");
    material.Source.flags = New3D::MaterialSourceData::NoTexture;
    material.LocalName = System::FourCC("BORD");
    level.materials.push_back(material);
    // Index of the only material in the level. It is set before the strip is copied into the level
    // below; a later change would not reach the copy.
    strip.materialNumber = 0;
    level.bounds = bounds;
    level.subMeshes.push_back(strip);
    rig.WriteLodSet(name, {level});
}

void WriteJungleGround(RenderTest::MeshRig& rig)
{
    WriteBorderModel(rig, "border_0", 4.0f);
    WriteBorderModel(rig, "border_1", 3.0f);
    WriteBorderModel(rig, "border_2", 5.0f);
    // The %d in the model name stands for the numbers of the files written above, so the names
    // have to change together.
    rig.Data().Write("templates/jungle.tpl",
                     "<Template parent=\"SplinePieceTemplate\"><DisplayName>jungle</DisplayName>"
                     "<ModelNameTemplate>border_%d</ModelNameTemplate><SegmentLength>1</SegmentLength>"
                     "<Thickness>2</Thickness><Depth>4</Depth><Friction>50</Friction></Template>");
}

} // namespace PieceTest
