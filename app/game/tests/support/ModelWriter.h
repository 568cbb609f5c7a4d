// Collision model data (".meshcol") written chunk by chunk for the tests and the fuzz seeds, in this
// machine's byte order or the other.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace GameTest
{

using Bytes = std::vector<unsigned char>;

// Writes chunks field by field, in this machine's order or reversed.
class ModelWriter
{
public:
    explicit ModelWriter(bool swapped = false) : m_Swapped(swapped) {}

    // A chunk of the tag and data whose length covers header and data.
    ModelWriter& Chunk(const char* tag, const Bytes& data)
    {
        return Chunk(tag, data, std::uint32_t(16 + data.size()));
    }

    ModelWriter& Chunk(const char* tag, const Bytes& data, std::uint32_t length)
    {
        const std::size_t start = m_Bytes.size();
        Bytes header;
        char tagBytes[4];
        std::memcpy(tagBytes, tag, 4);
        if (m_Swapped)
            std::reverse(tagBytes, tagBytes + 4);
        header.insert(header.end(), tagBytes, tagBytes + 4);
        Put32(header, length);
        Put32(header, 0);
        Put32(header, 0);
        m_Bytes.insert(m_Bytes.end(), header.begin(), header.end());
        m_Bytes.insert(m_Bytes.end(), data.begin(), data.end());
        m_ChunkStarts.push_back(start);
        return *this;
    }

    Bytes Head(std::uint32_t spheres, std::uint32_t boxes, std::uint32_t meshes) const
    {
        Bytes data;
        Put32(data, spheres);
        Put32(data, boxes);
        Put32(data, meshes);
        return data;
    }

    Bytes Sphere(float x, float y, float z, float size, const char* tag) const
    {
        Bytes data;
        PutFloats(data, {x, y, z, 1.0f, size});
        PutTag(data, tag);
        Put16(data, 7);
        return data;
    }

    // Corner i is (base + i, 2·i, -i).
    Bytes Box(float base, const char* tag) const
    {
        Bytes data;
        for (int i = 0; i < 8; ++i)
            PutFloats(data, {base + i, 2.0f * i, -1.0f * i, 1.0f});
        PutTag(data, tag);
        Put16(data, 9);
        return data;
    }

    // Vertices (i, i + 0.5, -i) at offset 20 (when any), the triangles right after them; `gap` bytes of
    // padding go between the head and the vertices.
    Bytes Mesh(std::uint32_t vertexCount, const std::vector<std::uint16_t>& triangleIndices,
               bool withVertexOffset = true, bool withTriangleOffset = true, std::uint32_t gap = 0) const
    {
        const std::uint32_t triangleCount = std::uint32_t(triangleIndices.size() / 4);
        const std::uint32_t vertexOffset = 20 + gap;
        const std::uint32_t triangleOffset = vertexOffset + vertexCount * 32;
        Bytes data;
        Put32(data, 0xABCD);
        Put32(data, vertexCount);
        Put32(data, withVertexOffset ? vertexOffset : 0);
        Put32(data, triangleCount);
        Put32(data, withTriangleOffset ? triangleOffset : 0);
        data.resize(data.size() + gap, 0);
        for (std::uint32_t i = 0; i < vertexCount; ++i)
            PutFloats(data, {float(i), i + 0.5f, -float(i), 0, 0, 0, 0, 0});
        for (std::uint16_t index : triangleIndices)
            Put16(data, index);
        return data;
    }

    const Bytes& GetBytes() const { return m_Bytes; }
    const std::vector<std::size_t>& GetChunkStarts() const { return m_ChunkStarts; }

private:
    void Put32(Bytes& out, std::uint32_t value) const { PutRaw(out, &value, 4); }
    void Put16(Bytes& out, std::uint16_t value) const { PutRaw(out, &value, 2); }
    void PutFloats(Bytes& out, std::initializer_list<float> values) const
    {
        for (float value : values)
            PutRaw(out, &value, 4);
    }
    // A tag is a 32-bit field: in the other order its characters are reversed too.
    void PutTag(Bytes& out, const char* tag) const
    {
        std::uint32_t value;
        std::memcpy(&value, tag, 4);
        Put32(out, value);
    }
    void PutRaw(Bytes& out, const void* value, std::size_t size) const
    {
        unsigned char bytes[4];
        std::memcpy(bytes, value, size);
        if (m_Swapped)
            std::reverse(bytes, bytes + size);
        out.insert(out.end(), bytes, bytes + size);
    }

    bool m_Swapped;
    Bytes m_Bytes;
    std::vector<std::size_t> m_ChunkStarts;
};

// One of everything, an unknown chunk between known ones and a sphere behind an odd-length chunk.
inline ModelWriter FullModel(bool swapped = false)
{
    ModelWriter writer(swapped);
    writer.Chunk("HEAD", writer.Head(2, 1, 1))
        .Chunk("SHER", writer.Sphere(1, 2, 3, 4, "BODY"))
        .Chunk("XTRA", Bytes(5, 0xEE))
        .Chunk("BOX.", writer.Box(10, "DAMA"))
        .Chunk("SHER", writer.Sphere(-1, -2, -3, 0.5f, "SMOK"))
        .Chunk("TMSH", writer.Mesh(3, {0, 1, 2, 99, 2, 1, 0, 99}))
        .Chunk("END.", {});
    return writer;
}

} // namespace GameTest
