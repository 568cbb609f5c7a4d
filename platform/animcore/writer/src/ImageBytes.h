// Builds an in-place image (all 32-bit words): a header, then arrays each aligned to 16.
#pragma once

#include "System/TVector.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Anim
{

class ImageBytes
{
public:
    // A zeroed header of `headerSize` bytes.
    explicit ImageBytes(std::size_t headerSize) : m_Bytes(headerSize, 0) {}

    // Puts a header field (words only) at `offset`.
    template <typename T> void Set(std::size_t offset, const T& value)
    {
        static_assert(sizeof(T) % 4 == 0, "an image is made of 32-bit words");
        std::memcpy(m_Bytes.data() + offset, &value, sizeof(value));
    }
    // Appends the bytes at the next multiple of 16; returns where they start (0 when there are none).
    std::uint32_t Append(const void* data, std::size_t size);
    // The image, every word turned over when `swap`.
    System::TVector<std::uint8_t> Finish(bool swap);

private:
    System::TVector<std::uint8_t> m_Bytes;
};

} // namespace Anim
