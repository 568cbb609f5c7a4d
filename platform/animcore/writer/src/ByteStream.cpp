/*
 * Reads and writes a growing byte vector at one shared position, which Seek moves.
 */
#include "ByteStream.h"

#include <cstring>

namespace Anim
{

std::uint64_t ByteStream::Read(void* buffer, std::uint64_t size)
{
    const std::uint64_t count = ReadableBytes(m_Position, size);
    if (count == 0)
        return 0;
    std::memcpy(buffer, m_Bytes.data() + m_Position, count);
    m_Position += count;
    return count;
}

std::uint64_t ByteStream::Write(const void* buffer, std::uint64_t size)
{
    if (size == 0)
        return 0;
    // Only a write ending past the present size grows the vector: with 10 bytes held, 4 written at
    // position 8 make it 12, while 4 at position 2 overwrite.
    if (m_Position + size > m_Bytes.size())
        m_Bytes.resize(m_Position + size);
    std::memcpy(m_Bytes.data() + m_Position, buffer, size);
    m_Position += size;
    return size;
}

bool ByteStream::Seek(std::int64_t offset, int origin)
{
    const std::int64_t target = SeekTarget(offset, origin);
    if (target < 0)
        return false;
    m_Position = static_cast<std::uint64_t>(target);
    return true;
}

} // namespace Anim
