// Writes world files ("WRLD" octree with its "MODL" model table, laid out as the world container and
// World::Octree read them) from a description, for tests, the benchmark and the demo data. Like the
// mesh writer it writes the counts and indices it is given without checking them, so that a
// description can also make a file that lies. Each cell's visibility is given unpacked (2 bits a cell,
// World::Octree::GetVisibility); the writer packs it in our packed form (System/BriefLZ.h).
#pragma once

#include "Math/AABB.h"
#include "Math/Box.h"
#include "Math/Mat4.h"
#include "MeshWriter/MeshWriter.h"
#include "System/FourCC.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace WorldWriter
{

struct InstanceDesc
{
    Math::Mat4 transform;
    Math::AABB box;
    std::int32_t model = -1; // into the model table; -1 for none
    std::uint32_t flags = 0; // bit 0 no cross-fade, bit 1 hidden
};

struct CellDesc
{
    Math::AABB box;
    std::vector<std::uint32_t> children;
    std::vector<InstanceDesc> instances;
    std::vector<std::uint16_t> occluders; // into the world's occluders
    std::vector<std::uint8_t> visibility; // unpacked; none when empty
};

struct OccluderDesc
{
    Math::Box box;
    Math::Vec3 center;
    float area = 0.0f;
};

struct ModelDesc
{
    std::string name;
    std::vector<MeshWriter::LevelDesc> lods;
    // Sub-chunks of these tags (a header alone) come before "LODS".
    std::vector<System::FourCC> chunksBeforeLods;
};

struct WorldDesc
{
    std::vector<ModelDesc> models;
    std::vector<CellDesc> cells;
    std::vector<OccluderDesc> occluders;
};

// Byte offsets of a written world's parts, counted from the start of the written data.
struct WorldLayout
{
    std::size_t models = 0; // the "MODL" header
    std::size_t world = 0;  // the "WRLD" header
    std::size_t end = 0;    // the "END." header
    struct Model
    {
        std::size_t lodsHeader = 0;
        std::size_t name = 0; // its length
        std::vector<std::size_t> lods;
    };
    std::vector<Model> modelParts;
    std::vector<std::size_t> cells; // each cell's box
    std::size_t occluders = 0;      // the first occluder
};

// Packs the bytes in our packed form.
std::vector<std::uint8_t> PackVisibility(const std::vector<std::uint8_t>& bytes);
// Sets cell's 2-bit value (0 to 3) in an unpacked visibility array, which must be long enough.
void SetVisibility(std::vector<std::uint8_t>& visibility, unsigned cell, unsigned value);

// Appends a chunk of that tag holding the bytes; returns where its header is.
std::size_t AppendChunk(std::vector<std::uint8_t>& out, System::FourCC tag,
                        const std::vector<std::uint8_t>& bytes);
// Appends the "MODL" chunk of the models, followed inside the chunk by `trailingBytes` zero bytes that
// its reader does not read.
void AppendModels(std::vector<std::uint8_t>& out, const std::vector<ModelDesc>& models, WorldLayout* layout,
                  std::size_t trailingBytes = 0);
// Appends the "WRLD" chunk of the cells and occluders.
void AppendOctree(std::vector<std::uint8_t>& out, const WorldDesc& world, WorldLayout* layout);
// The whole file: "MODL", "WRLD", "END.".
std::vector<std::uint8_t> WriteWorld(const WorldDesc& world, WorldLayout* layout = nullptr);
// Writes the world as the file `path` through the file accessor, whole or not at all.
bool WriteWorldFile(const std::string& path, const WorldDesc& world);

// A closed box mesh level from -half to +half, one sub-mesh named "BOX0" of twelve triangles with
// positions, normals and the vertex colour.
MeshWriter::LevelDesc BoxLevel(const Math::Vec3& half, std::uint32_t argb);

// A world for the benchmark and the demo data: a full octree of `depth` levels below a root cell of
// `size` on every side centred on the origin, `instanceCount` instances of `modelCount` box models
// spread over the leaves, `occludersPerLeaf` small occluders in each leaf. A leaf sees the leaves
// within two leaf widths at high detail (2), those within four at low detail (1), and no other;
// every inner cell reads 2.
WorldDesc MakeGridWorld(unsigned depth, float size, unsigned instanceCount, unsigned modelCount,
                        unsigned occludersPerLeaf);

} // namespace WorldWriter
