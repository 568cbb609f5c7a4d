/*
 * Reads a chunked collision model out of a stream's memory into lists of spheres, boxes and
 * meshes, and decodes their fields on request. LoadCollisionModel runs a ChunkReader from the
 * stream's position, which walks the chunks, checks each record against the bytes it has and adds
 * it to the model. When the stream is byte-swapped, records are turned to host order in the buffer
 * itself before they are added, so the getters read plain values at fixed offsets. Damage stops
 * the walk but keeps what was read before it.
 */
#include "Vorn/CollisionModel.h"

#include "System/IDataStream.h"
#include "System/Log.h"

#include <algorithm>
#include <cstring>

namespace Vorn
{

namespace
{

constexpr std::uint64_t ChunkHeaderSize = 16;
constexpr std::uint64_t HeadSize = 12;

constexpr System::FourCC TagHead("HEAD");
constexpr System::FourCC TagBox("BOX.");
constexpr System::FourCC TagSphere("SHER");
constexpr System::FourCC TagMesh("TMSH");
constexpr System::FourCC TagEnd("END.");

// Copies the bytes because a record may start at an address that is not aligned for T.
template <typename T> T ReadField(const unsigned char* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

void ReverseInPlace(unsigned char* at, std::size_t size)
{
    std::reverse(at, at + size);
}

// `count` consecutive fields of `size` bytes each.
void ReverseFields(unsigned char* at, std::uint64_t count, std::size_t size)
{
    for (std::uint64_t i = 0; i < count; ++i)
        ReverseInPlace(at + i * size, size);
}

// Swaps a local copy, so chunk headers and the HEAD counts stay in stream order in the buffer,
// unlike the records.
std::uint32_t ReadUint32(const unsigned char* at, bool swap)
{
    unsigned char bytes[4];
    std::memcpy(bytes, at, 4);
    if (swap)
        ReverseInPlace(bytes, 4);
    return ReadField<std::uint32_t>(bytes);
}

Math::Vec3 ReadVec3(const unsigned char* at)
{
    return {ReadField<float>(at), ReadField<float>(at + 4), ReadField<float>(at + 8)};
}

// Whether `count` items of `size` bytes from `offset` lie inside `available` bytes.
bool FitsInside(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t available)
{
    // Checking the offset first keeps the subtraction from wrapping, and dividing avoids a product
    // that could overflow. With offset 20, size 32 and 120 bytes available, 100 / 32 = 3, so three
    // items fit and a fourth does not.
    return offset <= available && count <= (available - offset) / size;
}

// Bytes [begin, end) of a record; empty spans overlap nothing.
struct Span
{
    std::uint64_t begin;
    std::uint64_t end;

    bool Overlaps(const Span& other) const
    {
        // Ends are exclusive, so [0, 20) and [20, 40) merely touch and do not overlap.
        return begin < end && other.begin < other.end && begin < other.end && other.begin < end;
    }
};

// The bytes of a mesh array; an offset of 0 gives no array, so no bytes.
Span ArraySpan(std::uint32_t offset, std::uint32_t count, std::uint64_t size)
{
    // The 64-bit size widens the product and the sum, so two 32-bit inputs cannot wrap here.
    return offset == 0 ? Span{0, 0} : Span{offset, offset + count * size};
}

constexpr const char* RecordPastTheChunk = "holds a record that reaches past the chunk";

class ChunkReader
{
public:
    ChunkReader(unsigned char* data, std::uint64_t size, bool swap, CollisionModel& model)
        : m_Data(data), m_Size(size), m_Swap(swap), m_Model(model)
    {
    }

    // Reads the chunks from `position` on; returns where reading stopped.
    std::uint64_t ReadFrom(std::uint64_t position)
    {
        for (;;)
        {
            const std::uint64_t left = m_Size - position;
            // Data that ends on a chunk boundary without "END." ends the model there.
            if (left == 0)
                return position;
            if (left < ChunkHeaderSize)
                return Damaged(position, "is cut short in its header");
            const unsigned char* header = m_Data + position;
            const System::FourCC tag(ReadUint32(header, m_Swap));
            const std::uint64_t length = ReadUint32(header + 4, m_Swap);
            // Tested before the length, so the length field of an end chunk does not matter.
            if (tag == TagEnd)
                return position + ChunkHeaderSize;
            // The length counts the header too. Refusing less than 16 also guarantees that each
            // turn of the loop moves forward.
            if (length < ChunkHeaderSize)
                return Damaged(position, "is shorter than its header");
            if (length > left)
            {
                // Its records still count where they lie inside the data; the next header cannot.
                ReadChunk(tag, position, left);
                return Damaged(position, "reaches past the end of the data");
            }
            if (const char* damage = ReadChunk(tag, position, length))
                return Damaged(position, damage);
            // An unknown tag gets here as well, since ReadChunk reports no damage for it, and is
            // skipped by its length.
            position += length;
        }
    }

    bool WasReadWhole() const { return m_ReadWhole; }

private:
    // Reading stops at damaged data: the records read before it stay in the model.
    std::uint64_t Damaged(std::uint64_t chunkPosition, const char* what)
    {
        Tprintf("ERROR> Damaged collision model: the chunk at byte %llu %s\n",
                static_cast<unsigned long long>(chunkPosition), what);
        m_ReadWhole = false;
        return chunkPosition;
    }

    // Null when the chunk's record was read, else what is wrong with it.
    const char* ReadChunk(System::FourCC tag, std::uint64_t position, std::uint64_t length)
    {
        unsigned char* record = m_Data + position + ChunkHeaderSize;
        const std::uint64_t available = length - ChunkHeaderSize;
        if (tag == TagHead)
            return ReadHead(record, available, position + length) ? nullptr : RecordPastTheChunk;
        if (tag == TagSphere)
            return ReadSphere(record, available) ? nullptr : RecordPastTheChunk;
        if (tag == TagBox)
            return ReadBox(record, available) ? nullptr : RecordPastTheChunk;
        if (tag == TagMesh)
            return ReadMesh(record, available);
        return nullptr;
    }

    // The counts only reserve room, and never more than the rest of the data could hold.
    bool ReadHead(const unsigned char* record, std::uint64_t available, std::uint64_t restStart)
    {
        if (available < HeadSize)
            return false;
        // Cannot wrap: ReadFrom passes a length no greater than the bytes left, so restStart is at
        // most m_Size.
        const std::uint64_t rest = m_Size - restStart;
        Reserve(m_Model.m_Spheres, ReadUint32(record, m_Swap),
                rest / (ChunkHeaderSize + CollisionSphere::RecordSize));
        Reserve(m_Model.m_Boxes, ReadUint32(record + 4, m_Swap),
                rest / (ChunkHeaderSize + CollisionBox::RecordSize));
        Reserve(m_Model.m_Meshes, ReadUint32(record + 8, m_Swap),
                rest / (ChunkHeaderSize + CollisionMesh::RecordSize));
        return true;
    }

    template <typename List> static void Reserve(List& list, std::uint64_t count, std::uint64_t cap)
    {
        // The cap keeps a damaged count from asking for far more memory than the data could fill.
        list.reserve(std::min(count, cap));
    }

    bool ReadSphere(unsigned char* record, std::uint64_t available)
    {
        if (available < CollisionSphere::RecordSize)
            return false;
        if (m_Swap)
        {
            // Six four-byte fields cover bytes 0 to 23, and a two-byte field follows at 24. Each
            // field must be reversed by its own width, and before the record joins the model.
            ReverseFields(record, 6, 4);
            ReverseInPlace(record + 24, 2);
        }
        m_Model.m_Spheres.emplace_back(record);
        return true;
    }

    bool ReadBox(unsigned char* record, std::uint64_t available)
    {
        if (available < CollisionBox::RecordSize)
            return false;
        if (m_Swap)
        {
            // Eight corners of four fields each and the tag make 33 fields, or 132 bytes, with a
            // two-byte field after them.
            ReverseFields(record, 33, 4);
            ReverseInPlace(record + 132, 2);
        }
        m_Model.m_Boxes.emplace_back(record);
        return true;
    }

    // The arrays are reversed in place: one lying over the head or the other array would change a
    // count after it was checked, so such a mesh is refused before anything is reversed.
    const char* ReadMesh(unsigned char* record, std::uint64_t available)
    {
        if (available < CollisionMesh::RecordSize)
            return RecordPastTheChunk;
        // The head has to be in host order first, because the counts and offsets read next drive
        // the checks below.
        if (m_Swap)
            ReverseFields(record, 5, 4);
        const std::uint32_t vertexCount = ReadField<std::uint32_t>(record + 4);
        const std::uint32_t vertexOffset = ReadField<std::uint32_t>(record + 8);
        const std::uint32_t triangleCount = ReadField<std::uint32_t>(record + 12);
        const std::uint32_t triangleOffset = ReadField<std::uint32_t>(record + 16);
        // Offsets count from the start of the record, so they are compared with the chunk's bytes
        // after its header. A zero offset skips the check and later becomes a null array.
        if ((vertexOffset != 0 &&
             !FitsInside(vertexOffset, vertexCount, CollisionMesh::VertexSize, available)) ||
            (triangleOffset != 0 &&
             !FitsInside(triangleOffset, triangleCount, CollisionMesh::TriangleSize, available)))
            return RecordPastTheChunk;
        const Span vertexSpan = ArraySpan(vertexOffset, vertexCount, CollisionMesh::VertexSize);
        const Span triangleSpan = ArraySpan(triangleOffset, triangleCount, CollisionMesh::TriangleSize);
        const Span head{0, CollisionMesh::RecordSize};
        if (vertexSpan.Overlaps(head) || triangleSpan.Overlaps(head) || vertexSpan.Overlaps(triangleSpan))
            return "holds a mesh whose arrays overlap its head or each other";
        unsigned char* vertices = vertexOffset != 0 ? record + vertexOffset : nullptr;
        unsigned char* triangles = triangleOffset != 0 ? record + triangleOffset : nullptr;
        // Each vertex is reversed as eight four-byte fields and each triangle as four two-byte
        // ones. The counts are widened first so that the products do not overflow 32 bits.
        if (m_Swap && vertices)
            ReverseFields(vertices, std::uint64_t(vertexCount) * 8, 4);
        if (m_Swap && triangles)
            ReverseFields(triangles, std::uint64_t(triangleCount) * 4, 2);
        m_Model.m_Meshes.emplace_back(record, vertices, triangles);
        return nullptr;
    }

    unsigned char* m_Data;
    std::uint64_t m_Size;
    bool m_Swap;
    CollisionModel& m_Model;
    bool m_ReadWhole = true;
};

} // namespace

Math::Vec3 CollisionSphere::GetCentre() const
{
    return ReadVec3(m_Record);
}

float CollisionSphere::GetSize() const
{
    return ReadField<float>(m_Record + 16);
}

System::FourCC CollisionSphere::GetTag() const
{
    return System::FourCC(ReadField<std::uint32_t>(m_Record + 20));
}

// Corners lie 16 bytes apart, of which the first 12 are read. The tag follows at byte 128, so i
// must be 0 to 7.
Math::Vec3 CollisionBox::GetCorner(int i) const
{
    return ReadVec3(m_Record + 16 * i);
}

System::FourCC CollisionBox::GetTag() const
{
    return System::FourCC(ReadField<std::uint32_t>(m_Record + 128));
}

std::uint32_t CollisionMesh::GetVertexCount() const
{
    return ReadField<std::uint32_t>(m_Record + 4);
}

std::uint32_t CollisionMesh::GetTriangleCount() const
{
    return ReadField<std::uint32_t>(m_Record + 12);
}

// There is no range check: i must be below GetVertexCount and the mesh must have a vertex array.
// Widening i keeps the byte offset from wrapping.
Math::Vec3 CollisionMesh::GetVertexPosition(std::uint32_t i) const
{
    return ReadVec3(m_Vertices + std::uint64_t(i) * VertexSize);
}

// Indices are two bytes each, so corner 1 of triangle i is read 2 bytes into its entry. The result
// is not checked against the vertex count.
std::uint16_t CollisionMesh::GetTriangleIndex(std::uint32_t i, int corner) const
{
    return ReadField<std::uint16_t>(m_Triangles + std::uint64_t(i) * TriangleSize + 2 * corner);
}

// Returns false only when a stream with data has no memory to read from. A damaged model still
// returns true, so a caller that needs all of it must pass readWhole, which may be null. Records
// are appended; the model is not cleared first.
bool LoadCollisionModel(System::IDataStream& stream, CollisionModel& model, bool* readWhole)
{
    if (readWhole)
        *readWhole = false;
    unsigned char* data = static_cast<unsigned char*>(stream.GetMemory());
    // An empty stream may have no memory: the reader then stops at once and the load succeeds with
    // nothing added.
    if (!data && stream.GetSize() > 0)
    {
        Tprintf("ERROR> Collision model stream '%s' is not in memory\n", stream.GetName());
        return false;
    }
    ChunkReader reader(data, stream.GetSize(), stream.IsByteSwapped(), model);
    const std::uint64_t end = reader.ReadFrom(std::min(stream.Tell(), stream.GetSize()));
    // Leaves the stream just past the end chunk, so that whatever follows the model can be read
    // next.
    stream.Seek(static_cast<std::int64_t>(end), System::IDataStream::SeekStart);
    if (readWhole)
        *readWhole = reader.WasReadWhole();
    return true;
}

} // namespace Vorn
