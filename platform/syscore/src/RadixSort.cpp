#include "System/RadixSort.h"

#include <utility>

namespace System
{

RadixSort& RadixSort::Sort(const std::uint32_t* keys, unsigned count, RadixHint hint)
{
    if (m_Ranks.size() < count)
    {
        m_Ranks.resize(count);
        m_Scratch.resize(count);
    }
    // Signed keys sort as unsigned ones once their sign bit is flipped.
    const std::uint32_t flip = hint == RADIX_SIGNED ? 0x80000000u : 0u;

    unsigned histograms[4][256] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        const std::uint32_t key = keys[i] ^ flip;
        for (unsigned pass = 0; pass < 4; ++pass)
            ++histograms[pass][(key >> (8 * pass)) & 0xFF];
    }

    for (unsigned i = 0; i < count; ++i)
        m_Ranks[i] = i;
    for (unsigned pass = 0; pass < 4; ++pass)
    {
        unsigned* histogram = histograms[pass];
        // A byte that every key shares changes no order: the pass is skipped.
        if (count == 0 || histogram[((keys[0] ^ flip) >> (8 * pass)) & 0xFF] == count)
            continue;
        unsigned offsets[256];
        unsigned running = 0;
        for (unsigned b = 0; b < 256; ++b)
        {
            offsets[b] = running;
            running += histogram[b];
        }
        for (unsigned i = 0; i < count; ++i)
        {
            const std::uint32_t rank = m_Ranks[i];
            m_Scratch[offsets[((keys[rank] ^ flip) >> (8 * pass)) & 0xFF]++] = rank;
        }
        std::swap(m_Ranks, m_Scratch);
    }
    return *this;
}

} // namespace System
