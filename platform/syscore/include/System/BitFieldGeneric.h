// A fixed set of `Bits` flags (a multiple of 32), stored as 32-bit words with bit 0 in the low bit of the
// first word; skeletons mark their bones with one of 256 bits.
#pragma once

#include "System/Failure.h"

#include <cstdint>

namespace System
{

template <unsigned Bits> class BitFieldGeneric
{
    static_assert(Bits > 0 && Bits % 32 == 0, "a bit field holds whole 32-bit words");

public:
    static constexpr unsigned WordCount = Bits / 32;

    constexpr BitFieldGeneric() = default;
    // Bits 0 to 31 from the word, the others clear.
    constexpr explicit BitFieldGeneric(std::uint32_t firstWord) : m_Words{firstWord} {}

    void Set(unsigned bit)
    {
        VORN_ASSERT(bit < Bits);
        m_Words[bit / 32] |= 1u << (bit % 32);
    }
    void Clear(unsigned bit)
    {
        VORN_ASSERT(bit < Bits);
        m_Words[bit / 32] &= ~(1u << (bit % 32));
    }
    bool IsSet(unsigned bit) const
    {
        VORN_ASSERT(bit < Bits);
        return (m_Words[bit / 32] >> (bit % 32)) & 1u;
    }
    // True when any bit is set.
    bool Any() const
    {
        for (std::uint32_t word : m_Words)
        {
            if (word != 0)
                return true;
        }
        return false;
    }
    void ClearAll()
    {
        for (std::uint32_t& word : m_Words)
            word = 0;
    }

private:
    std::uint32_t m_Words[WordCount] = {};
};

// Only bit 0 set: the bone mask of a model without skeleton, of which only the root matters.
inline constexpr BitFieldGeneric<256> StartWithOneBitField{1u};

} // namespace System
