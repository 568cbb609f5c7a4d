/*
 * Keeps the stream's contents in one growing byte vector, with a single position shared by reads,
 * writes and seeks.
 */
#include "System/AutoMemStream.h"

#include <cstring>

namespace System
{

AutoMemStream::AutoMemStream(std::uint64_t capacity, bool byteSwap) : IDataStream(byteSwap)
{
    m_Bytes.reserve(capacity);
}

std::uint64_t AutoMemStream::Read(void* buffer, std::uint64_t size)
{
    if (!m_Open)
        return 0;
    const std::uint64_t count = ReadableBytes(m_Position, size);
    if (count > 0)
        std::memcpy(buffer, m_Bytes.data() + m_Position, count);
    m_Position += count;
    return count;
}

std::uint64_t AutoMemStream::Write(const void* buffer, std::uint64_t size)
{
    if (!m_Open || size == 0)
        return 0;
    // The vector only ever grows here, so overwriting in the middle keeps what follows: with 10
    // bytes stored, writing 4 at position 8 makes 12.
    if (m_Position + size > m_Bytes.size())
        m_Bytes.resize(m_Position + size);
    std::memcpy(m_Bytes.data() + m_Position, buffer, size);
    m_Position += size;
    return size;
}

bool AutoMemStream::Seek(std::int64_t offset, int origin)
{
    const std::int64_t target = SeekTarget(offset, origin);
    if (target < 0)
        return false;
    m_Position = static_cast<std::uint64_t>(target);
    return true;
}

void* AutoMemStream::GetMemory() const
{
    // A later Write that grows the vector may move its bytes, so fetch the pointer again after
    // writing.
    return m_Bytes.empty() ? nullptr : const_cast<unsigned char*>(m_Bytes.data());
}

void AutoMemStream::Clear()
{
    m_Bytes.clear();
    m_Position = 0;
}

} // namespace System
