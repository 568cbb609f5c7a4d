/*
 * Turns a level description into file bytes in one pass and records where each part landed.
 * AppendLevel makes a Writer for a single call; its Write emits the chunks in file order, and the
 * ChunkSequence decides whether the head and end chunks appear and whether the mesh goes before
 * the head. Offsets count from the output vector's first byte, so they still hold for a level
 * appended behind other data and can be given to Patch32 to change a field afterwards.
 */
#include "LevelWriter.h"

#include "MeshWriter/ChunkBytes.h"
#include "System/Failure.h"

namespace MeshWriter
{

namespace
{

// An end chunk: its header alone.
void EndChunkAlone(ChunkBytes& bytes)
{
    // The length comes to 16, the four header words.
    bytes.EndChunk(bytes.BeginChunk(New3D::MeshChunk::End));
}

// Holds references to the output and the description, so both must outlive it. The layout builds
// up over the call, so one object writes one level.
class Writer
{
public:
    Writer(std::vector<std::uint8_t>& out, const LevelDesc& level) : m_Bytes(out), m_Level(level) {}

    LevelLayout Write(const ChunkSequence& sequence)
    {
        // Padding precedes the start: after 20 bytes of other data the level starts at 32. Pads
        // inside the level then fall the same way as in a file of its own.
        m_Bytes.Pad(16);
        m_Layout.start = m_Bytes.Size();
        // The same flag guards both calls, so the mesh is written in one place or the other, never
        // twice.
        if (sequence.meshBeforeHead)
            Mesh(sequence);
        if (sequence.head)
            Head();
        if (!m_Level.materials.empty())
            Materials();
        if (!m_Level.skeleton.empty())
            Image(New3D::MeshChunk::Skeleton, m_Level.skeleton);
        if (!sequence.meshBeforeHead)
            Mesh(sequence);
        if (!m_Level.constraints.empty())
            Image(New3D::MeshChunk::Constraints, m_Level.constraints);
        if (!m_Level.tags.empty())
            Tags();
        if (sequence.end)
        {
            // Only this end chunk enters the list; the one nested in the mesh is not top-level.
            Top(New3D::MeshChunk::End);
            EndChunkAlone(m_Bytes);
        }
        m_Layout.end = m_Bytes.Size();
        return m_Layout;
    }

private:
    // Notes a top-level chunk, which starts where the previous one ends.
    void Top(System::FourCC tag) { m_Layout.chunks.push_back({tag, m_Bytes.Size()}); }

    void Head()
    {
        Top(New3D::MeshChunk::Head);
        const std::size_t start = m_Bytes.BeginChunk(New3D::MeshChunk::Head);
        m_Bytes.Record(m_Level.displayDistance);
        m_Bytes.EndChunk(start);
    }

    void Materials()
    {
        Top(New3D::MeshChunk::Materials);
        const std::size_t start = m_Bytes.BeginChunk(New3D::MeshChunk::Materials);
        // Noted before the count is written, so the offset is that of the count itself.
        m_Layout.materialCount = m_Bytes.Size();
        m_Bytes.U32(static_cast<std::uint32_t>(m_Level.materials.size()));
        for (const New3D::MeshMaterialRecord& record : m_Level.materials)
            m_Bytes.Record(record);
        m_Bytes.EndChunk(start);
    }

    // An image used in place gets a payload at a multiple of 16: the chunk before it carries the
    // pad bytes.
    void Image(System::FourCC tag, const std::vector<std::uint8_t>& image)
    {
        // A header is 16 bytes, so a chunk starting at a multiple of 16 has its payload at one
        // too. After a head that fills bytes 0 to 19, the pad reaches 32, the head's length is
        // patched again from 20 to 32, and the image's payload begins at 48. With no chunk before
        // it, the level's own start is already aligned.
        if (!m_Layout.chunks.empty() && m_Bytes.Size() % 16 != 0)
        {
            m_Bytes.Pad(16);
            m_Bytes.EndChunk(m_Layout.chunks.back().offset);
        }
        Top(tag);
        const std::size_t start = m_Bytes.BeginChunk(tag);
        m_Bytes.Raw(image.data(), image.size());
        m_Bytes.EndChunk(start);
    }

    void Mesh(const ChunkSequence& sequence)
    {
        if (!m_Level.hasMesh)
            return;
        Top(New3D::MeshChunk::Mesh);
        const std::size_t start = m_Bytes.BeginChunk(New3D::MeshChunk::Mesh);
        m_Layout.subMeshCount = m_Bytes.Size();
        m_Bytes.U32(static_cast<std::uint32_t>(m_Level.subMeshes.size()));
        m_Bytes.U32(m_Level.meshFlags);
        // The pad aligns the bounds, not the chunk: a mesh chunk starting at 20 has its count at
        // 36 and flags at 40, so the bounds move from 44 to 48.
        m_Bytes.Pad(16);
        m_Bytes.Record(m_Level.bounds);
        for (const SubMeshDesc& subMesh : m_Level.subMeshes)
            SubMesh(subMesh);
        if (sequence.nestedEnd)
            EndChunkAlone(m_Bytes);
        m_Bytes.EndChunk(start);
    }

    void SubMesh(const SubMeshDesc& subMesh)
    {
        SubMeshLayout layout;
        layout.chunk = m_Bytes.BeginChunk(New3D::MeshChunk::SubMesh);
        m_Bytes.Pad(16);
        m_Bytes.Record(subMesh.bounds);
        m_Bytes.U32(subMesh.name.GetValue());
        layout.materialNumber = m_Bytes.Size();
        m_Bytes.U32(subMesh.materialNumber);
        m_Bytes.U32(subMesh.matrixIndex);

        const VertexBufferDesc& vertices = subMesh.vertices;
        m_Bytes.Pad(4);
        layout.vertexHeader = m_Bytes.Size();
        // The braces zero the fields not set below.
        New3D::MeshVertexBufferHeader header{};
        // The count field has 16 bits, so more than 65535 elements would wrap.
        header.ElementCount = static_cast<std::uint16_t>(vertices.elements.size());
        header.Stride = vertices.stride;
        header.VertexCount = vertices.vertexCount;
        m_Bytes.Record(header);
        m_Bytes.Raw(vertices.elements.data(), vertices.elements.size() * sizeof(New3D::VertexElement));
        m_Bytes.Raw(vertices.data.data(), vertices.data.size());

        layout.batchCount = m_Bytes.Size();
        m_Bytes.U32(static_cast<std::uint32_t>(subMesh.batches.size()));
        for (const BatchDesc& batch : subMesh.batches)
        {
            // Indices may end off a multiple of 4: three 16-bit ones take 6 bytes, leaving 2 to
            // pad before the next header.
            m_Bytes.Pad(4);
            layout.batchHeaders.push_back(m_Bytes.Size());
            const New3D::MeshBatchHeader batchHeader{batch.primitiveType, batch.primitiveCount,
                                                     batch.indexFormat, batch.indexCount, 0};
            m_Bytes.Record(batchHeader);
            m_Bytes.Raw(batch.indices.data(), batch.indices.size());
        }

        // The cluster count follows the indices without a pad.
        layout.paletteCount = m_Bytes.Size();
        m_Bytes.U32(static_cast<std::uint32_t>(subMesh.palettes.size()));
        for (const PaletteDesc& palette : subMesh.palettes)
        {
            // The pad stands here because the unpadded cluster count can end at an odd place.
            m_Bytes.Pad(4);
            layout.palettes.push_back(m_Bytes.Size());
            m_Bytes.U32(palette.batchCount);
            m_Bytes.U32(static_cast<std::uint32_t>(palette.entries.size()));
            m_Bytes.U32(palette.bonesPerVertex);
            for (const New3D::SkinPalette::Entry& entry : palette.entries)
            {
                m_Bytes.U32(entry.Bone);
                m_Bytes.U32(entry.Slot);
            }
        }
        m_Bytes.EndChunk(layout.chunk);
        // Added in the description's order, so index i is the same sub-mesh in both lists.
        m_Layout.subMeshes.push_back(layout);
    }

    void Tags()
    {
        Top(New3D::MeshChunk::Tags);
        const std::size_t start = m_Bytes.BeginChunk(New3D::MeshChunk::Tags);
        m_Layout.tagCount = m_Bytes.Size();
        m_Bytes.U32(static_cast<std::uint32_t>(m_Level.tags.size()));
        for (const New3D::MeshTagRecord& tag : m_Level.tags)
            m_Bytes.Record(tag);
        m_Bytes.EndChunk(start);
    }

    ChunkBytes m_Bytes;
    const LevelDesc& m_Level;
    LevelLayout m_Layout;
};

} // namespace

void Patch32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    // Overwrites bytes already there and never grows the vector, so all four must exist.
    VORN_ASSERT(offset + 4 <= bytes.size());
    // Lowest byte first: 0x10000000 is stored as 00 00 00 10.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

LevelLayout AppendLevel(std::vector<std::uint8_t>& out, const LevelDesc& level, const ChunkSequence& sequence)
{
    return Writer(out, level).Write(sequence);
}

} // namespace MeshWriter
