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
    return offset <= available && count <= (available - offset) / size;
}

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
            if (tag == TagEnd)
                return position + ChunkHeaderSize;
            if (length < ChunkHeaderSize)
                return Damaged(position, "is shorter than its header");
            if (length > left)
            {
                // Its records still count where they lie inside the data; the next header cannot.
                ReadChunk(tag, position, left);
                return Damaged(position, "reaches past the end of the data");
            }
            if (!ReadChunk(tag, position, length))
                return Damaged(position, "holds a record that reaches past the chunk");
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

    bool ReadChunk(System::FourCC tag, std::uint64_t position, std::uint64_t length)
    {
        unsigned char* record = m_Data + position + ChunkHeaderSize;
        const std::uint64_t available = length - ChunkHeaderSize;
        if (tag == TagHead)
            return ReadHead(record, available, position + length);
        if (tag == TagSphere)
            return ReadSphere(record, available);
        if (tag == TagBox)
            return ReadBox(record, available);
        if (tag == TagMesh)
            return ReadMesh(record, available);
        return true;
    }

    // The counts only reserve room, and never more than the rest of the data could hold.
    bool ReadHead(const unsigned char* record, std::uint64_t available, std::uint64_t restStart)
    {
        if (available < HeadSize)
            return false;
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
        list.reserve(std::min(count, cap));
    }

    bool ReadSphere(unsigned char* record, std::uint64_t available)
    {
        if (available < CollisionSphere::RecordSize)
            return false;
        if (m_Swap)
        {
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
            ReverseFields(record, 33, 4);
            ReverseInPlace(record + 132, 2);
        }
        m_Model.m_Boxes.emplace_back(record);
        return true;
    }

    bool ReadMesh(unsigned char* record, std::uint64_t available)
    {
        if (available < CollisionMesh::RecordSize)
            return false;
        if (m_Swap)
        {
            ReverseInPlace(record, 4);      // not used
            ReverseInPlace(record + 4, 4);  // vertex count
            ReverseInPlace(record + 12, 4); // triangle count
            ReverseInPlace(record + 8, 4);  // vertex offset
        }
        const std::uint32_t vertexCount = ReadField<std::uint32_t>(record + 4);
        const std::uint32_t vertexOffset = ReadField<std::uint32_t>(record + 8);
        unsigned char* vertices = nullptr;
        if (vertexOffset != 0)
        {
            if (!FitsInside(vertexOffset, vertexCount, CollisionMesh::VertexSize, available))
                return false;
            vertices = record + vertexOffset;
            if (m_Swap)
                ReverseFields(vertices, std::uint64_t(vertexCount) * 8, 4);
        }
        if (m_Swap)
            ReverseInPlace(record + 16, 4); // triangle offset
        const std::uint32_t triangleCount = ReadField<std::uint32_t>(record + 12);
        const std::uint32_t triangleOffset = ReadField<std::uint32_t>(record + 16);
        unsigned char* triangles = nullptr;
        if (triangleOffset != 0)
        {
            if (!FitsInside(triangleOffset, triangleCount, CollisionMesh::TriangleSize, available))
                return false;
            triangles = record + triangleOffset;
            if (m_Swap)
                ReverseFields(triangles, std::uint64_t(triangleCount) * 4, 2);
        }
        m_Model.m_Meshes.emplace_back(record, vertices, triangles);
        return true;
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

Math::Vec3 CollisionMesh::GetVertexPosition(std::uint32_t i) const
{
    return ReadVec3(m_Vertices + std::uint64_t(i) * VertexSize);
}

std::uint16_t CollisionMesh::GetTriangleIndex(std::uint32_t i, int corner) const
{
    return ReadField<std::uint16_t>(m_Triangles + std::uint64_t(i) * TriangleSize + 2 * corner);
}

bool LoadCollisionModel(System::IDataStream& stream, CollisionModel& model, bool* readWhole)
{
    if (readWhole)
        *readWhole = false;
    unsigned char* data = static_cast<unsigned char*>(stream.GetMemory());
    if (!data && stream.GetSize() > 0)
    {
        Tprintf("ERROR> Collision model stream '%s' is not in memory\n", stream.GetName());
        return false;
    }
    ChunkReader reader(data, stream.GetSize(), stream.IsByteSwapped(), model);
    const std::uint64_t end = reader.ReadFrom(std::min(stream.Tell(), stream.GetSize()));
    stream.Seek(static_cast<std::int64_t>(end), System::IDataStream::SeekStart);
    if (readWhole)
        *readWhole = reader.WasReadWhole();
    return true;
}

} // namespace Vorn
