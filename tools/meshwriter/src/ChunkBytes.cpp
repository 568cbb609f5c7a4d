/*
 * Appends values to a byte vector that the caller owns and hands finished bytes to the file
 * accessor. BeginChunk leaves the length zero and EndChunk patches it once the payload is there,
 * so chunks can nest.
 */
#include "MeshWriter/ChunkBytes.h"

#include "LevelWriter.h"

#include "System/FileAccessor.h"
#include "System/IDataStream.h"

#include <cstring>

namespace MeshWriter
{

void ChunkBytes::Raw(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_Out.insert(m_Out.end(), bytes, bytes + size);
}

void ChunkBytes::U16(std::uint16_t value)
{
    m_Out.push_back(static_cast<std::uint8_t>(value));
    m_Out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ChunkBytes::U32(std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_Out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ChunkBytes::F32(float value)
{
    std::uint32_t bits = 0;
    // Copies the float's bit pattern; a cast would convert the value.
    std::memcpy(&bits, &value, 4);
    U32(bits);
}

void ChunkBytes::Pad(std::size_t alignment)
{
    // Rounds up: 18 bytes at alignment 16 become 32, while 32 stay 32. The alignment must not be
    // zero.
    m_Out.resize((m_Out.size() + alignment - 1) / alignment * alignment, 0);
}

std::size_t ChunkBytes::BeginChunk(System::FourCC tag)
{
    const std::size_t start = Size();
    U32(tag.GetValue());
    U32(0);
    U32(0);
    U32(0);
    return start;
}

void ChunkBytes::EndChunk(std::size_t start)
{
    // The length sits just after the four-byte tag and counts the header, so an empty chunk says
    // 16.
    Patch32(m_Out, start + 4, static_cast<std::uint32_t>(Size() - start));
}

bool WriteFileAtomically(const char* path, const std::vector<std::uint8_t>& bytes)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    if (!files)
        return false;
    // A short write returns false, which marks the file as failed.
    return files->WriteAtomically(path, [&](System::IDataStream& stream)
                                  { return stream.Write(bytes.data(), bytes.size()) == bytes.size(); });
}

} // namespace MeshWriter
