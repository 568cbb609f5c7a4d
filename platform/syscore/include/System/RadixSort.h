// A least-significant-byte-first radix sort of 32-bit keys that yields the rank order (the indices
// of the keys in ascending order) rather than moving the keys. It is stable: equal keys keep their
// input order. The rank buffers grow to the largest count sorted and are reused, so a warmed-up
// sorter allocates nothing.
#pragma once

#include "System/TVector.h"

#include <cstdint>

namespace System
{

// How the keys compare: as two's-complement signed values or as unsigned ones.
enum RadixHint
{
    RADIX_SIGNED = 0,
    RADIX_UNSIGNED = 1
};

class RadixSort
{
public:
    // Sorts count keys; the result is read through GetRanks until the next Sort.
    RadixSort& Sort(const std::uint32_t* keys, unsigned count, RadixHint hint = RADIX_SIGNED);
    // Rank j is the index of the j-th smallest key of the last Sort (count entries).
    const std::uint32_t* GetRanks() const { return m_Ranks.data(); }

private:
    TVector<std::uint32_t> m_Ranks;
    TVector<std::uint32_t> m_Scratch;
};

} // namespace System
