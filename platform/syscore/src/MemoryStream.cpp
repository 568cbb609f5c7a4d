/*
 * Reads and writes a memory block of fixed size as a stream. The position stays between 0 and the
 * size, because Read and Write clip their counts and Seek refuses targets outside; Write relies on
 * this when it works out the room left.
 */
#include "System/MemoryStream.h"

#include "System/Log.h"

#include <cstring>

namespace System
{

// A null block is given size 0, so reads and writes on it copy nothing.
MemoryStream::MemoryStream(void* block, std::uint64_t size, bool byteSwap)
    : IDataStream(byteSwap), m_Block(static_cast<unsigned char*>(block)), m_Size(block ? size : 0)
{
}

std::uint64_t MemoryStream::Read(void* buffer, std::uint64_t size)
{
    if (!m_Open)
        return 0;
    const std::uint64_t count = ReadableBytes(m_Position, size);
    if (count > 0)
        std::memcpy(buffer, m_Block + m_Position, count);
    m_Position += count;
    return count;
}

std::uint64_t MemoryStream::Write(const void* buffer, std::uint64_t size)
{
    if (!m_Open)
        return 0;
    const std::uint64_t left = m_Size - m_Position;
    // With 16 bytes and the position at 12, writing 10 bytes stores 4, warns and returns 4.
    const std::uint64_t count = size <= left ? size : left;
    if (count < size)
    {
        Tprintf("WARNING> Memory stream full: wrote %llu of %llu bytes\n",
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(size));
    }
    // memcpy must not be given a null pointer even for zero bytes, and m_Block may be null.
    if (count > 0)
        std::memcpy(m_Block + m_Position, buffer, count);
    m_Position += count;
    return count;
}

bool MemoryStream::Seek(std::int64_t offset, int origin)
{
    const std::int64_t target = SeekTarget(offset, origin);
    if (target < 0)
        return false;
    m_Position = static_cast<std::uint64_t>(target);
    return true;
}

} // namespace System
