/*
 * Reads and turns over the 32-bit words of an image through memcpy, which puts no alignment or
 * aliasing demands on the image pointer. CheckArrays judges array positions from their
 * descriptions alone, without touching the image.
 */
#include "ImageWords.h"

#include <algorithm>
#include <cstring>

namespace Anim
{

std::uint32_t SwapWord(std::uint32_t word)
{
    // 0x11223344 becomes 0x44332211; a second swap restores it.
    return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

std::uint32_t WordAt(const void* image, std::size_t offset, bool swap)
{
    std::uint32_t word;
    std::memcpy(&word, static_cast<const unsigned char*>(image) + offset, sizeof(word));
    return swap ? SwapWord(word) : word;
}

float FloatAt(const void* image, std::size_t offset, bool swap)
{
    // The bytes are turned over as an integer, since a float holding them in the wrong order could
    // be a NaN whose bits change when copied.
    const std::uint32_t word = WordAt(image, offset, swap);
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

void SwapWords(void* image, std::size_t offset, std::size_t count)
{
    auto* bytes = static_cast<unsigned char*>(image) + offset;
    for (std::size_t i = 0; i < count; ++i, bytes += 4)
    {
        std::uint32_t word;
        std::memcpy(&word, bytes, sizeof(word));
        word = SwapWord(word);
        std::memcpy(bytes, &word, sizeof(word));
    }
}

System::TString CheckArrays(const System::TVector<ImageArray>& arrays, std::size_t headerSize,
                            std::size_t size)
{
    for (const ImageArray& array : arrays)
    {
        if (array.Offset % 4 != 0)
            return TFormatString("the %s are misaligned", array.Name);
        if (array.Offset < headerSize)
            return TFormatString("the %s overlap the header", array.Name);
        // Testing the offset first keeps the subtraction from wrapping. In a 100-byte image an
        // array at 96 may hold 4 bytes, not 8.
        if (array.Offset > size || array.Bytes > size - array.Offset)
            return TFormatString("the %s lie outside the image", array.Name);
    }
    // Once sorted by offset, comparing neighbours is enough to find an overlap. Arrays that merely
    // touch are accepted.
    System::TVector<ImageArray> sorted(arrays);
    std::sort(sorted.begin(), sorted.end(),
              [](const ImageArray& a, const ImageArray& b) { return a.Offset < b.Offset; });
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i - 1].Offset + sorted[i - 1].Bytes > sorted[i].Offset)
            return TFormatString("the %s overlap the %s", sorted[i - 1].Name, sorted[i].Name);
    return System::TString();
}

} // namespace Anim
