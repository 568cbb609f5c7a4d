/*
 * Keeps the written bytes in a string and charges each one to a budget that is never refilled.
 * Once it is spent, writes take nothing and seeks fail, while reads go on.
 */
#include "TestSupport/FailingStream.h"

#include <algorithm>
#include <cstring>

namespace TestSupport
{

FailingStream::FailingStream(std::uint64_t budget) : m_Budget(budget) {}

std::uint64_t FailingStream::Read(void* buffer, std::uint64_t size)
{
    const std::uint64_t count = ReadableBytes(m_Position, size);
    std::memcpy(buffer, m_Bytes.data() + m_Position, count);
    m_Position += count;
    return count;
}

std::uint64_t FailingStream::Write(const void* buffer, std::uint64_t size)
{
    // With a budget of 10 and 8 taken, a write of 5 takes 2 and the next takes 0.
    const std::uint64_t count = std::min(size, m_Budget - m_Taken);
    // Grown first, because replace throws when the position lies past the string's end.
    if (m_Position + count > m_Bytes.size())
        m_Bytes.resize(m_Position + count);
    m_Bytes.replace(m_Position, count, static_cast<const char*>(buffer), count);
    m_Position += count;
    m_Taken += count;
    return count;
}

bool FailingStream::Seek(std::int64_t offset, int origin)
{
    const std::int64_t target = SeekTarget(offset, origin);
    if (Broken() || target < 0)
        return false;
    m_Position = static_cast<std::uint64_t>(target);
    return true;
}

} // namespace TestSupport
