// A four-character tag in 32 bits, first character in the low byte, so that it reads in text order from
// a little-endian file. Names model tags ("SMOK", "ROOT") and chunks of binary files.
#pragma once

#include <cstdint>

namespace System
{

class FourCC
{
public:
    constexpr FourCC() = default;
    constexpr explicit FourCC(std::uint32_t value) : m_Value(value) {}
    // The first four characters of the text; the bytes of missing ones are 0.
    constexpr explicit FourCC(const char* text)
    {
        for (int i = 0; i < 4 && text && text[i]; ++i)
            m_Value |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }

    constexpr std::uint32_t GetValue() const { return m_Value; }

    constexpr bool operator==(FourCC other) const { return m_Value == other.m_Value; }
    constexpr bool operator!=(FourCC other) const { return m_Value != other.m_Value; }
    // Orders by the 32-bit value.
    constexpr bool operator<(FourCC other) const { return m_Value < other.m_Value; }

private:
    std::uint32_t m_Value = 0;
};

} // namespace System
