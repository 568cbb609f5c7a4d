/*
 * Keeps one position for reads and writes over a text in memory. A write that would pass the
 * capacity is cut short, and the caller learns of it from the returned count alone.
 */
#include "StringStream.h"

#include <algorithm>
#include <cstring>

namespace CF
{

StringStream::StringStream(std::uint64_t capacity) : m_Capacity(capacity) {}

std::uint64_t StringStream::Read(void* buffer, std::uint64_t size)
{
    const std::uint64_t count = ReadableBytes(m_Position, size);
    std::memcpy(buffer, m_Text.data() + m_Position, count);
    m_Position += count;
    return count;
}

std::uint64_t StringStream::Write(const void* buffer, std::uint64_t size)
{
    const std::uint64_t room = m_Capacity - m_Position;
    // With a capacity of 10 and the position at 8, a write of 5 bytes takes 2 and returns 2.
    const std::uint64_t count = std::min(size, room);
    if (m_Position + count > m_Text.size())
        m_Text.resize(m_Position + count);
    // The text already covers the written range here, so its length does not change: a write after
    // seeking back keeps the tail.
    m_Text.replace(m_Position, count, static_cast<const char*>(buffer), count);
    m_Position += count;
    return count;
}

bool StringStream::Seek(std::int64_t offset, int origin)
{
    const std::int64_t target = SeekTarget(offset, origin);
    if (target < 0)
        return false;
    m_Position = static_cast<std::uint64_t>(target);
    return true;
}

} // namespace CF
