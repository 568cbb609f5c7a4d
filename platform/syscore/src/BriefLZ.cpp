/*
 * Unpacks a mix of literal runs and back-references into a buffer of fixed size, and returns the
 * bytes written, or -1 when the input breaks off or a run would not fit.
 */
#include "System/BriefLZ.h"

#include <cstring>

namespace System
{

std::int64_t blz_depack(const void* packed, std::uint32_t packedSize, void* out, std::uint32_t outLength)
{
    const auto* in = static_cast<const std::uint8_t*>(packed);
    auto* dst = static_cast<std::uint8_t*>(out);
    std::uint32_t read = 0;
    std::uint32_t written = 0;
    while (read < packedSize)
    {
        const std::uint8_t control = in[read++];
        if (control < 0x80)
        {
            const std::uint32_t length = control + 1u;
            // Both differences are free of wrap-around, because read never passes packedSize and
            // written never passes outLength.
            if (packedSize - read < length || outLength - written < length)
                return -1;
            std::memcpy(dst + written, in + read, length);
            read += length;
            written += length;
            continue;
        }
        // 0x85 means a match of 5 + 3 = 8 bytes. A full 0x7F goes on in further bytes: 0xFF, 0xFF,
        // 0x02 gives 130 + 255 + 2 = 387.
        std::uint32_t length = (control & 0x7Fu) + 3u;
        if ((control & 0x7F) == 0x7F)
        {
            std::uint8_t extra = 0xFF;
            while (extra == 0xFF)
            {
                if (read == packedSize)
                    return -1;
                extra = in[read++];
                length += extra;
                // No output is longer than 32 bits can count; a longer match cannot fit.
                if (length > outLength)
                    return -1;
            }
        }
        if (packedSize - read < 2)
            return -1;
        const std::uint32_t offset = in[read] | (in[read + 1] << 8);
        read += 2;
        if (offset == 0 || offset > written || outLength - written < length)
            return -1;
        // Copied byte by byte because the match may overlap its own output: offset 1 repeats the
        // last byte length times.
        for (std::uint32_t i = 0; i < length; ++i, ++written)
            dst[written] = dst[written - offset];
    }
    return written;
}

} // namespace System
