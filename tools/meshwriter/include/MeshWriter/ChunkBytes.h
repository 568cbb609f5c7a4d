// Little-endian appending to a byte vector in the chunked layout the engine's files share: a chunk is
// a four-character tag, its length from its own first byte, and two unread words, then its payload.
// Also the one way the writers put their bytes on disk.
#pragma once

#include "System/FourCC.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace MeshWriter
{

class ChunkBytes
{
public:
    explicit ChunkBytes(std::vector<std::uint8_t>& out) : m_Out(out) {}

    std::size_t Size() const { return m_Out.size(); }
    void Raw(const void* data, std::size_t size);
    template <typename T> void Record(const T& record) { Raw(&record, sizeof(record)); }
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void F32(float value);
    // Pads count from the vector's first byte, which is where the stream starts.
    void Pad(std::size_t alignment);

    // A chunk header whose length EndChunk fills in; returns where the chunk starts.
    std::size_t BeginChunk(System::FourCC tag);
    void EndChunk(std::size_t start);

private:
    std::vector<std::uint8_t>& m_Out;
};

// Writes the bytes whole or not at all, through the file accessor; false without one or on failure.
bool WriteFileAtomically(const char* path, const std::vector<std::uint8_t>& bytes);

} // namespace MeshWriter
