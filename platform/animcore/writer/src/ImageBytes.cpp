/*
 * Grows an image behind its header, padding before each array and swapping bytes only at the end.
 */
#include "ImageBytes.h"

#include <cstring>
#include <utility>

namespace Anim
{

std::uint32_t ImageBytes::Append(const void* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // An image of 36 bytes is padded to 48, where the array then starts.
    m_Bytes.resize((m_Bytes.size() + 15) / 16 * 16, 0);
    const std::size_t offset = m_Bytes.size();
    m_Bytes.resize(offset + size);
    std::memcpy(m_Bytes.data() + offset, data, size);
    return static_cast<std::uint32_t>(offset);
}

System::TVector<std::uint8_t> ImageBytes::Finish(bool swap)
{
    m_Bytes.resize((m_Bytes.size() + 3) / 4 * 4, 0);
    if (swap)
        for (std::size_t at = 0; at < m_Bytes.size(); at += 4)
        {
            std::swap(m_Bytes[at], m_Bytes[at + 3]);
            std::swap(m_Bytes[at + 1], m_Bytes[at + 2]);
        }
    // Moves the bytes out, so Finish must be the last call.
    return std::move(m_Bytes);
}

} // namespace Anim
