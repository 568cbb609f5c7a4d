// The mesh file format. A mesh is a set of levels of detail, one file per level: level 0 is
// "N.meshdx", level i "N_i.meshdx", numbered without gaps. A level is a sequence of chunks, each
// with a 16-byte header whose length counts from the header's first byte to the next chunk; all
// numbers are little-endian. The reader loads a level whole into one block aligned to 32 bytes and
// uses most records in place, so the records below are the file's bytes and the objects built from a
// level point into that block. The file's 32-bit pointer slots are never written: the objects keep
// the addresses themselves.
//
// Top-level chunks, in this order: "HEAD" (display distance), "MTRL" (material records), "SKEL"
// (skeleton image), "MESH" (mesh header, bounds, then nested "SMSH" sub-mesh chunks up to a nested
// "END."), "CSTR" (constraints image), "TAGS" (tag records), "END.".
#pragma once

#include "Math/CylinderXZ.h"
#include "Math/Mat4.h"
#include "Math/Sphere.h"
#include "Math/Vec4.h"
#include "New3D/MaterialData.h"
#include "System/FourCC.h"
#include "System/TString.h"

#include <cstddef>
#include <cstdint>

namespace New3D
{

constexpr const char* MeshFileExtension = "meshdx";

// The file of level `level` of the set `name` (a path without extension).
System::TString MeshFileName(const System::TString& name, unsigned level);

namespace MeshChunk
{
constexpr System::FourCC Head{"HEAD"};
constexpr System::FourCC Materials{"MTRL"};
constexpr System::FourCC Skeleton{"SKEL"};
constexpr System::FourCC Mesh{"MESH"};
constexpr System::FourCC SubMesh{"SMSH"};
constexpr System::FourCC Constraints{"CSTR"};
constexpr System::FourCC Tags{"TAGS"};
constexpr System::FourCC End{"END."};
} // namespace MeshChunk

// The FourCC that names no material ("NULL").
constexpr System::FourCC NoMaterialName{"NULL"};
// The material number of a sub-mesh without a material.
constexpr std::uint32_t NoMaterialNumber = 0xFFFFFFFF;

struct MeshChunkHeader
{
    System::FourCC Tag;
    std::uint32_t Length; // from this header's first byte to the next chunk's
    std::uint32_t Unused[2];
};

// One record of "MTRL", after its count.
struct MeshMaterialRecord
{
    MaterialSourceData Source;
    System::FourCC LocalName;
};

// One record of "TAGS", after its count.
struct MeshTagRecord
{
    Math::Mat4 Matrix;
    System::FourCC Name;
    std::int32_t Joint; // the skeleton joint that carries the tag
};

// Bounds of a level or a sub-mesh, after a pad to 16. The entities read the sphere, the planet the
// cylinder.
struct BoundingInfo
{
    Math::Vec4 Min; // w = 1
    Math::Vec4 Max; // w = 1
    Math::Sphere Sphere;
    Math::CylinderXZ Cylinder;
    std::uint32_t Reserved[2]; // zero
};

// Vertex declaration element (the layout and usage numbers of Direct3D 9's declarations).
struct VertexElement
{
    std::uint16_t Stream; // not read
    std::uint16_t Offset; // in a source vertex, bytes
    std::uint8_t Type;    // not read: the usage fixes the form
    std::uint8_t Method;  // not read
    std::uint8_t Usage;   // VertexUsage
    std::uint8_t UsageIndex;
};

// The usages the renderer reads, with the bytes it takes from a source vertex; others are ignored.
enum VertexUsage : std::uint8_t
{
    VertexUsagePosition = 0,     // 3 floats
    VertexUsageBlendWeights = 1, // 4 floats, the first three used
    VertexUsageBlendIndices = 2, // 4 bytes, palette slots
    VertexUsageNormal = 3,       // 3 floats
    VertexUsageTexCoord = 5,     // 2 floats; the usage index is the set
    VertexUsageColor = 10,       // packed ARGB
};

// Vertex buffer block: after a pad to 4, this header, ElementCount elements, then Stride x
// VertexCount bytes of vertex data.
struct MeshVertexBufferHeader
{
    std::uint32_t ElementsSlot; // pointer slot
    std::uint16_t ElementCount;
    std::uint16_t Stride;
    std::uint32_t VertexCount;
    std::uint32_t DataSlot; // pointer slot
    std::uint32_t Unused;
};

// Primitive batch block: after a pad to 4, this header, then IndexCount indices of 2 bytes (format
// 101) or 4 bytes (102); no index bytes for another format.
struct MeshBatchHeader
{
    std::uint32_t PrimitiveType; // Direct3D's numbers, 1 to 6
    std::uint32_t PrimitiveCount;
    std::uint32_t IndexFormat;
    std::uint32_t IndexCount;
    std::uint32_t IndicesSlot; // pointer slot
};

// One skin cluster of a sub-mesh, read in place after a pad to 4: the cluster draws the next
// BatchCount batches of its sub-mesh with the matrix of bone Entry.Bone in blend slot Entry.Slot,
// for each of its EntryCount entries, which follow the three words.
struct SkinPalette
{
    struct Entry
    {
        std::uint32_t Bone; // index into the skeleton's joints
        std::uint32_t Slot; // blend-matrix slot, named by the vertices' blend indices
    };

    std::uint32_t BatchCount;
    std::uint32_t EntryCount;
    std::uint32_t BonesPerVertex; // 1 to 4: weights per vertex

    // Entry k, below EntryCount.
    const Entry& GetEntry(std::uint32_t k) const { return reinterpret_cast<const Entry*>(this + 1)[k]; }
    // Bytes of a record with that many entries.
    static constexpr std::size_t SizeOf(std::uint32_t entryCount) { return 12 + 8 * std::size_t(entryCount); }
};

static_assert(sizeof(MeshChunkHeader) == 16, "a chunk header is 16 bytes");
static_assert(sizeof(MeshMaterialRecord) == 164, "a material record is 164 bytes");
static_assert(sizeof(MeshTagRecord) == 72, "a tag record is 72 bytes");
static_assert(sizeof(BoundingInfo) == 80, "a bounding record is 80 bytes");
static_assert(offsetof(BoundingInfo, Sphere) == 32 && offsetof(BoundingInfo, Cylinder) == 52,
              "the sphere and the cylinder sit at bytes 32 and 52 of the bounding record");
static_assert(sizeof(VertexElement) == 8, "a vertex element is 8 bytes");
static_assert(sizeof(MeshVertexBufferHeader) == 20, "a vertex buffer header is 20 bytes");
static_assert(sizeof(MeshBatchHeader) == 20, "a batch header is 20 bytes");
static_assert(sizeof(SkinPalette) == 12 && sizeof(SkinPalette::Entry) == 8,
              "a skin palette is 12 + 8 n bytes");

} // namespace New3D
