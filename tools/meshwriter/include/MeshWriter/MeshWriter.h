// Writes mesh level files ("meshdx", laid out in New3D/MeshFormat.h) from a description of their
// contents, for tests, the world writer and the demo data. The writer lays out every chunk, pad and
// record as the renderer reads them, leaves the pointer slots and unread words zero, and writes the
// counts and bytes the description gives without checking them against each other, so that a
// description can also make a file that lies. The skeleton and constraints images belong to the
// animation library: the caller hands them over as bytes, and the writer places each at a payload
// offset that is a multiple of 16.
#pragma once

#include "New3D/MeshFormat.h"
#include "System/FourCC.h"
#include "System/TString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace MeshWriter
{

struct VertexBufferDesc
{
    std::vector<New3D::VertexElement> elements;
    std::uint16_t stride = 0; // bytes per source vertex
    std::uint32_t vertexCount = 0;
    std::vector<std::uint8_t> data; // written as given; stride x vertexCount bytes in a sound file
};

struct BatchDesc
{
    std::uint32_t primitiveType = 4; // Direct3D's numbers: 4 is a triangle list
    std::uint32_t primitiveCount = 0;
    std::uint32_t indexFormat = 101; // 101: 16-bit indices, 102: 32-bit
    std::uint32_t indexCount = 0;
    std::vector<std::uint8_t> indices; // written as given
};

struct PaletteDesc
{
    std::uint32_t batchCount = 0;
    std::uint32_t bonesPerVertex = 1;
    std::vector<New3D::SkinPalette::Entry> entries;
};

struct SubMeshDesc
{
    New3D::BoundingInfo bounds{};
    System::FourCC name;
    std::uint32_t materialNumber = New3D::NoMaterialNumber; // into the level's materials
    std::uint32_t matrixIndex = 0;
    VertexBufferDesc vertices;
    std::vector<BatchDesc> batches;
    std::vector<PaletteDesc> palettes; // none for a rigid sub-mesh
};

struct LevelDesc
{
    float displayDistance = 0.0f;
    std::vector<New3D::MeshMaterialRecord> materials; // no "MTRL" chunk when empty
    std::vector<std::uint8_t> skeleton;               // no "SKEL" chunk when empty
    bool hasMesh = true;                              // false: no "MESH" chunk
    std::uint32_t meshFlags = 0;
    New3D::BoundingInfo bounds{};
    std::vector<SubMeshDesc> subMeshes;
    std::vector<std::uint8_t> constraints;  // no "CSTR" chunk when empty
    std::vector<New3D::MeshTagRecord> tags; // no "TAGS" chunk when empty
};

// Byte offsets of a written level's parts, counted from the start of the written data.
struct SubMeshLayout
{
    std::size_t chunk = 0; // its "SMSH" header
    std::size_t materialNumber = 0;
    std::size_t vertexHeader = 0;
    std::size_t batchCount = 0;
    std::vector<std::size_t> batchHeaders;
    std::size_t paletteCount = 0;
    std::vector<std::size_t> palettes;
};

struct LevelLayout
{
    std::size_t start = 0;
    std::size_t end = 0; // one past the level's last byte
    struct Chunk
    {
        System::FourCC tag;
        std::size_t offset; // its header
    };
    std::vector<Chunk> chunks; // top-level, in file order
    std::size_t materialCount = 0;
    std::size_t subMeshCount = 0;
    std::size_t tagCount = 0;
    std::vector<SubMeshLayout> subMeshes;

    // The offset of the first top-level chunk of that tag; the level must have one.
    std::size_t ChunkOffset(System::FourCC tag) const;
};

// One level file.
std::vector<std::uint8_t> WriteLevel(const LevelDesc& level);
// Appends a level at the next multiple of 16 of `out` (zero bytes in between), as a world file
// embeds them; returns where its parts lie.
LevelLayout AppendLevel(std::vector<std::uint8_t>& out, const LevelDesc& level);
// Writes the levels of the set `name` (a path without extension) as N.meshdx, N_1.meshdx, ... through
// the file accessor, each file whole or not at all. False when a file could not be written.
bool WriteLodSet(const System::TString& name, const std::vector<LevelDesc>& levels);

// Ways a level file can be damaged; each names the part it changes. The level given must have that
// part: materials, tags, a first sub-mesh with an element, a batch and a palette, as the damage needs.
enum class Damage
{
    CutInsideSubMesh,          // the file ends inside the first sub-mesh's vertex elements
    MeshLengthZero,            // the "MESH" chunk's length is 0
    MeshLengthBelowHeader,     // the "MESH" chunk's length is 8
    MeshLengthPastEnd,         // the "MESH" chunk's length reaches 4096 bytes past the end
    NoHead,                    // no "HEAD" chunk
    MeshBeforeHead,            // "MESH" comes before "HEAD"
    NoEnd,                     // no top-level "END." chunk
    NoNestedEnd,               // "MESH" holds no nested "END." chunk
    MaterialCountPastChunk,    // the "MTRL" count is 0x10000000
    MaterialNumberPastList,    // the first sub-mesh names the record after the last
    MoreSubMeshesThanCount,    // the sub-mesh count is one below the "SMSH" chunks
    FewerSubMeshesThanCount,   // the sub-mesh count is one above the "SMSH" chunks
    ElementCountPastChunk,     // the first sub-mesh's element count is 0xFFFF
    VertexCountPastChunk,      // the first sub-mesh's vertex count is 0x10000000
    ElementPastStride,         // the first element of the first sub-mesh lies at the stride
    UnknownIndexFormat,        // the first batch's index format is 103
    IndexCountPastChunk,       // the first batch's index count is 0x10000000
    PrimitivesPastIndices,     // the first batch's primitive count needs more indices than it has
    BatchCountPastChunk,       // the first sub-mesh's batch count is 0x10000000
    PaletteCountPastChunk,     // the first sub-mesh's skin cluster count is 0x10000000
    PaletteEntriesPastChunk,   // the first palette's entry count is 0x10000000
    BonesPerVertexOutOfRange,  // the first palette's bones per vertex is 5
    PaletteBatchesPastBatches, // the first palette's batch count is one more than the batches
    TagCountPastChunk,         // the "TAGS" count is 0x10000000
};

// The level file with one damage.
std::vector<std::uint8_t> WriteDamagedLevel(const LevelDesc& level, Damage damage);

} // namespace MeshWriter
