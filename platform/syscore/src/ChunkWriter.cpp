/*
 * Writes nested chunks, each starting with a header of tag, length, version and a zero. BeginChunk
 * writes a length of 0 and remembers where the header starts; EndChunk comes back to fill the
 * length in. The stream must therefore be able to seek, and chunks close in the reverse of the
 * order they were opened.
 */
#include "System/ChunkWriter.h"

#include "System/Failure.h"
#include "System/FourCC.h"
#include "System/IDataStream.h"

namespace System
{

ChunkWriter::ChunkWriter(IDataStream& stream, unsigned alignment)
    : m_Stream(stream), m_Alignment(alignment ? alignment : 1)
{
}

bool ChunkWriter::Pad()
{
    static const unsigned char zeros[16] = {};
    // At position 20 with alignment 16 this gives (16 - 4) % 16 = 12. The outer modulo turns a
    // full 16 at an aligned position into 0.
    std::uint64_t padding = (m_Alignment - m_Stream.Tell() % m_Alignment) % m_Alignment;
    while (padding > 0)
    {
        const std::uint64_t part = padding < sizeof(zeros) ? padding : sizeof(zeros);
        if (m_Stream.Write(zeros, part) != part)
            return false;
        padding -= part;
    }
    return true;
}

bool ChunkWriter::WriteHeader(const char* tag, std::uint32_t length, std::uint32_t version)
{
    const std::uint32_t header[4] = {FourCC(tag).GetValue(), length, version, 0};
    return m_Stream.Write(header, sizeof(header)) == sizeof(header);
}

bool ChunkWriter::BeginChunk(const char* tag, std::uint32_t version)
{
    // Opened even when the stream fails, so that a writer checking its results only at the end still
    // closes what it began.
    const bool padded = Pad();
    m_OpenChunks.push_back(m_Stream.Tell());
    return padded && WriteHeader(tag, 0, version);
}

bool ChunkWriter::EndChunk()
{
    VORN_ASSERT(!m_OpenChunks.empty() && "EndChunk without BeginChunk");
    if (m_OpenChunks.empty())
        return false;
    const std::uint64_t start = m_OpenChunks.back();
    m_OpenChunks.pop_back();
    if (!Pad())
        return false;
    const std::uint64_t end = m_Stream.Tell();
    // The length covers the 16 header bytes and the closing padding as well as the content.
    const std::uint32_t length = static_cast<std::uint32_t>(end - start);
    return m_Stream.Seek(static_cast<std::int64_t>(start + 4), IDataStream::SeekStart) &&
           m_Stream.Write(&length, sizeof(length)) == sizeof(length) &&
           m_Stream.Seek(static_cast<std::int64_t>(end), IDataStream::SeekStart);
}

bool ChunkWriter::WriteEnd(const char* tag)
{
    // This header gets its final length at once and is not put on the stack, so it takes no
    // EndChunk.
    return Pad() && WriteHeader(tag, HeaderSize, 0);
}

} // namespace System
