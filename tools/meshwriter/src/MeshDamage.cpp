/*
 * Builds level files that are broken in one chosen way. AppendLevel first writes the level and
 * returns the offsets of its parts; damages to the chunk order go in through the ChunkSequence,
 * and the others change the finished bytes at those offsets. A patch overwrites in place, so the
 * size and the positions of the other parts stay as they were. Damages that need a sub-mesh,
 * batch, palette, element, material or tag assert that the level has one.
 */
#include "LevelWriter.h"

#include "MeshWriter/MeshWriter.h"
#include "System/Failure.h"

namespace MeshWriter
{

namespace
{

// Even at two bytes a record this count claims 512 MiB, far beyond the chunks of the example
// levels.
constexpr std::uint32_t kHuge = 0x10000000;

const SubMeshLayout& FirstSubMesh(const LevelLayout& layout)
{
    VORN_ASSERT(!layout.subMeshes.empty() && "the damage needs a sub-mesh");
    return layout.subMeshes.front();
}

std::size_t FirstBatch(const LevelLayout& layout)
{
    VORN_ASSERT(!FirstSubMesh(layout).batchHeaders.empty() && "the damage needs a batch");
    return FirstSubMesh(layout).batchHeaders.front();
}

std::size_t FirstPalette(const LevelLayout& layout)
{
    VORN_ASSERT(!FirstSubMesh(layout).palettes.empty() && "the damage needs a palette");
    return FirstSubMesh(layout).palettes.front();
}

// Each comparison moves one switch, for its own damage alone. A damage other than these four gets
// the default sequence, so its bytes start out the same as WriteLevel's.
ChunkSequence SequenceFor(Damage damage)
{
    ChunkSequence sequence;
    sequence.head = damage != Damage::NoHead;
    sequence.meshBeforeHead = damage == Damage::MeshBeforeHead;
    sequence.nestedEnd = damage != Damage::NoNestedEnd;
    sequence.end = damage != Damage::NoEnd;
    return sequence;
}

} // namespace

std::vector<std::uint8_t> WriteDamagedLevel(const LevelDesc& level, Damage damage)
{
    std::vector<std::uint8_t> bytes;
    const LevelLayout layout = AppendLevel(bytes, level, SequenceFor(damage));
    switch (damage)
    {
    case Damage::CutInsideSubMesh:
        // Ends the data four bytes past the vertex header, halfway through the first 8-byte
        // element.
        bytes.resize(FirstSubMesh(layout).vertexHeader + sizeof(New3D::MeshVertexBufferHeader) + 4);
        break;
    case Damage::MeshLengthZero:
        // A chunk's length is the word after its tag and counts the 16-byte header, so a reader
        // that steps by zero would stay on this chunk.
        Patch32(bytes, layout.ChunkOffset(New3D::MeshChunk::Mesh) + 4, 0);
        break;
    case Damage::MeshLengthBelowHeader:
        Patch32(bytes, layout.ChunkOffset(New3D::MeshChunk::Mesh) + 4, 8);
        break;
    case Damage::MeshLengthPastEnd:
    {
        const std::size_t mesh = layout.ChunkOffset(New3D::MeshChunk::Mesh);
        // For the 602-byte worked example, with its mesh at 204, this is 602 - 204 + 4096 = 4494.
        Patch32(bytes, mesh + 4, static_cast<std::uint32_t>(bytes.size() - mesh + 4096));
        break;
    }
    case Damage::NoHead:
    case Damage::MeshBeforeHead:
    case Damage::NoEnd:
    case Damage::NoNestedEnd:
        break;
    case Damage::MaterialCountPastChunk:
        VORN_ASSERT(!level.materials.empty() && "the damage needs materials");
        Patch32(bytes, layout.materialCount, kHuge);
        break;
    case Damage::MaterialNumberPastList:
        // Numbers count from zero, so the list's size is the first one past it: 2 for two
        // materials.
        Patch32(bytes, FirstSubMesh(layout).materialNumber,
                static_cast<std::uint32_t>(level.materials.size()));
        break;
    case Damage::MoreSubMeshesThanCount:
    case Damage::FewerSubMeshesThanCount:
    {
        // Called for its assertion: with no sub-mesh, count - 1 would wrap to 0xFFFFFFFF.
        FirstSubMesh(layout);
        const auto count = static_cast<std::uint32_t>(level.subMeshes.size());
        Patch32(bytes, layout.subMeshCount, damage == Damage::MoreSubMeshesThanCount ? count - 1 : count + 1);
        break;
    }
    case Damage::ElementCountPastChunk:
    {
        // The element count is the 16-bit word after the element slot.
        const std::size_t at = FirstSubMesh(layout).vertexHeader + 4;
        bytes[at] = 0xFF;
        bytes[at + 1] = 0xFF;
        break;
    }
    case Damage::VertexCountPastChunk:
        Patch32(bytes, FirstSubMesh(layout).vertexHeader + 8, kHuge);
        break;
    case Damage::ElementPastStride:
    {
        VORN_ASSERT(!level.subMeshes.front().vertices.elements.empty() && "the damage needs an element");
        // The first element's offset word, after its stream word.
        const std::size_t at = FirstSubMesh(layout).vertexHeader + sizeof(New3D::MeshVertexBufferHeader) + 2;
        const std::uint16_t stride = level.subMeshes.front().vertices.stride;
        // An offset equal to the stride puts the element's first byte just past its vertex.
        bytes[at] = static_cast<std::uint8_t>(stride);
        bytes[at + 1] = static_cast<std::uint8_t>(stride >> 8);
        break;
    }
    case Damage::UnknownIndexFormat:
        Patch32(bytes, FirstBatch(layout) + 8, 103);
        break;
    case Damage::IndexCountPastChunk:
        Patch32(bytes, FirstBatch(layout) + 12, kHuge);
        break;
    case Damage::PrimitivesPastIndices:
    {
        const BatchDesc& batch = level.subMeshes.front().batches.front();
        // Too many for any list of triangles: 3 indices get 4 primitives instead of 1.
        Patch32(bytes, FirstBatch(layout) + 4, batch.indexCount + 1);
        break;
    }
    case Damage::BatchCountPastChunk:
        Patch32(bytes, FirstSubMesh(layout).batchCount, kHuge);
        break;
    case Damage::PaletteCountPastChunk:
        Patch32(bytes, FirstSubMesh(layout).paletteCount, kHuge);
        break;
    case Damage::PaletteEntriesPastChunk:
        Patch32(bytes, FirstPalette(layout) + 4, kHuge);
        break;
    case Damage::BonesPerVertexOutOfRange:
        Patch32(bytes, FirstPalette(layout) + 8, 5);
        break;
    case Damage::PaletteBatchesPastBatches:
        // A single palette then claims more batches than the sub-mesh has: 3 where there are 2.
        Patch32(bytes, FirstPalette(layout),
                static_cast<std::uint32_t>(level.subMeshes.front().batches.size() + 1));
        break;
    case Damage::TagCountPastChunk:
        VORN_ASSERT(!level.tags.empty() && "the damage needs tags");
        Patch32(bytes, layout.tagCount, kHuge);
        break;
    }
    return bytes;
}

} // namespace MeshWriter
