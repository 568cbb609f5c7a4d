/*
 * Turns a collision model held in memory into the bytes of a .meshcol file and writes it under its
 * mesh's name. Boxes can be built from two opposite corners and meshes from the parts of a drawn
 * mesh. The encoder lays out a HEAD chunk with the three counts, then the spheres, boxes and
 * meshes in that order, a chunk each, and a closing END. chunk.
 */
#include "DataBuilder/CollisionModelFile.h"

#include "MeshWriter/ChunkBytes.h"

namespace DataBuilder
{

namespace
{

// Five 32-bit values precede a mesh's vertices: 5 x 4 = 20 bytes. The offsets written in that head
// are computed from this.
constexpr std::uint32_t CollisionMeshHeadBytes = 20;
constexpr std::uint32_t CollisionVertexBytes = 32;

void AppendPoint(MeshWriter::ChunkBytes& out, const Math::Vec3& point)
{
    out.F32(point.x);
    out.F32(point.y);
    out.F32(point.z);
    out.F32(1.0f);
}

} // namespace

CollisionBoxDesc CollisionBoxOf(const Math::Vec3& min, const Math::Vec3& max)
{
    CollisionBoxDesc box;
    // Bit 0 of the index picks x, bit 1 y and bit 2 z: corner 5 is (max.x, min.y, max.z).
    for (unsigned i = 0; i < 8; ++i)
        box.corners[i] = Math::Vec3(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
    return box;
}

CollisionMeshDesc CollisionMeshOf(const std::vector<MeshPart>& parts)
{
    CollisionMeshDesc mesh;
    for (const MeshPart& part : parts)
    {
        // A part's indices count from its own first vertex, so they are shifted by the vertices
        // already merged: after a 24-vertex part, index 3 becomes 27. The sum has to fit 16 bits.
        const std::uint16_t first = static_cast<std::uint16_t>(mesh.positions.size());
        for (const MeshVertex& vertex : part.vertices)
            mesh.positions.push_back(vertex.position);
        for (std::uint16_t index : part.indices)
            mesh.indices.push_back(static_cast<std::uint16_t>(first + index));
    }
    return mesh;
}

std::vector<std::uint8_t> EncodeCollisionModel(const CollisionModelDesc& model)
{
    std::vector<std::uint8_t> bytes;
    MeshWriter::ChunkBytes out(bytes);
    std::size_t chunk = out.BeginChunk(System::FourCC("HEAD"));
    out.U32(static_cast<std::uint32_t>(model.spheres.size()));
    out.U32(static_cast<std::uint32_t>(model.boxes.size()));
    out.U32(static_cast<std::uint32_t>(model.meshes.size()));
    out.EndChunk(chunk);
    for (const CollisionSphereDesc& sphere : model.spheres)
    {
        chunk = out.BeginChunk(System::FourCC("SHER"));
        AppendPoint(out, sphere.centre);
        out.F32(sphere.size);
        out.U32(sphere.tag.GetValue());
        out.U16(0);
        out.EndChunk(chunk);
    }
    for (const CollisionBoxDesc& box : model.boxes)
    {
        chunk = out.BeginChunk(System::FourCC("BOX."));
        for (const Math::Vec3& corner : box.corners)
            AppendPoint(out, corner);
        out.U32(box.tag.GetValue());
        out.U16(0);
        out.EndChunk(chunk);
    }
    for (const CollisionMeshDesc& mesh : model.meshes)
    {
        chunk = out.BeginChunk(System::FourCC("TMSH"));
        const std::uint32_t vertexBytes =
            static_cast<std::uint32_t>(mesh.positions.size()) * CollisionVertexBytes;
        out.U32(0);
        out.U32(static_cast<std::uint32_t>(mesh.positions.size()));
        out.U32(mesh.positions.empty() ? 0 : CollisionMeshHeadBytes);
        out.U32(static_cast<std::uint32_t>(mesh.indices.size() / 3));
        // Offsets count from the first value of this head, and an empty array gets 0. Four
        // vertices put the triangles at 20 + 4 x 32 = 148.
        out.U32(mesh.indices.empty() ? 0 : CollisionMeshHeadBytes + vertexBytes);
        for (const Math::Vec3& position : mesh.positions)
        {
            AppendPoint(out, position);
            for (int unused = 0; unused < 4; ++unused)
                out.F32(0.0f);
        }
        // Leftover indices are skipped, matching the division in the count: 7 indices give 2
        // triangles.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        {
            out.U16(mesh.indices[i]);
            out.U16(mesh.indices[i + 1]);
            out.U16(mesh.indices[i + 2]);
            out.U16(0);
        }
        out.EndChunk(chunk);
    }
    out.EndChunk(out.BeginChunk(System::FourCC("END.")));
    return bytes;
}

bool WriteCollisionModel(const System::TString& meshName, const CollisionModelDesc& model)
{
    return MeshWriter::WriteFileAtomically((meshName + ".meshcol").c_str(), EncodeCollisionModel(model));
}

} // namespace DataBuilder
