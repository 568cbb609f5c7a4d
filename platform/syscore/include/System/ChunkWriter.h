// Writes a binary file as a sequence of tagged chunks. Each chunk starts at a multiple of the alignment
// with a 16-byte header: the tag, the chunk's length in bytes from the start of its header to the start of
// the next one, a version word and a zero word, all 32-bit in the writer's byte order. Chunks nest.
// A file ends with an end marker: a header alone.
#pragma once

#include "System/TVector.h"

#include <cstdint>

namespace System
{

class IDataStream;

class ChunkWriter
{
public:
    static constexpr unsigned HeaderSize = 16;

    // The stream is not owned and must outlive the writer.
    ChunkWriter(IDataStream& stream, unsigned alignment);

    // Pads to the alignment and writes the header of a chunk that EndChunk closes. False when the stream
    // took fewer bytes than written; the chunk is open all the same, for EndChunk to close.
    bool BeginChunk(const char* tag, std::uint32_t version);
    // Pads to the alignment and writes the length of the innermost open chunk into its header.
    bool EndChunk();
    // Pads to the alignment and writes an end marker of that tag.
    bool WriteEnd(const char* tag);

private:
    bool Pad();
    bool WriteHeader(const char* tag, std::uint32_t length, std::uint32_t version);

    IDataStream& m_Stream;
    unsigned m_Alignment;
    TVector<std::uint64_t> m_OpenChunks;
};

} // namespace System
