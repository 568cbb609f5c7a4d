// The numbered random generators for what need not be replayed (looks, scenery, editor decorations); the
// simulation draws from System::Deterministic instead. Each generator is seeded from the clock at start-up
// and draws from the full unsigned 32-bit range; callers scale the value themselves.
#pragma once

#include <cstdint>

constexpr unsigned TrandGeneratorCount = 4;

// The next value of the generator (0 to TrandGeneratorCount - 1).
std::uint32_t Trand(unsigned generator);
// Restarts the generator from `seed`.
void Tsrand(std::uint32_t seed, unsigned generator = 0);
// The generator's current seed: handing it back to Tsrand later repeats the values drawn from here on.
std::uint32_t TrandSeed(unsigned generator = 0);
