// The pseudo-random sequence behind Trand and System::Deterministic: a 32-bit state stepped by a Weyl
// increment and mixed by a bijective finaliser, so that every 32-bit value comes out once per 2^32 draws.
// The state is the whole generator: saving it and setting it back repeats the sequence.
#pragma once

#include <cstdint>

namespace System
{

class RandomGenerator
{
public:
    explicit RandomGenerator(std::uint32_t seed = 0) : m_State(seed) {}

    std::uint32_t Next()
    {
        m_State += 0x9E3779B9u;
        std::uint32_t z = m_State;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }

    std::uint32_t GetState() const { return m_State; }
    void SetState(std::uint32_t state) { m_State = state; }

private:
    std::uint32_t m_State;
};

} // namespace System
