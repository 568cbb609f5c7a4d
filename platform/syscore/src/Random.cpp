/*
 * Offers a fixed set of separate random sequences, seeded from the clock on first use. Tsrand sets
 * a generator's whole state and TrandSeed reads it, so setting back a value read earlier repeats
 * the draws that followed it.
 */
#include "System/Random.h"

#include "RandomGenerator.h"

#include "System/Failure.h"

#include <chrono>

namespace
{

struct ClockSeededGenerators
{
    ClockSeededGenerators()
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const auto ticks =
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
        // Folds the upper half of the 64-bit time into the lower, so that both affect the 32-bit
        // seed.
        System::RandomGenerator seeds(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
        // Each generator starts from its own draw, so no two share a state.
        for (System::RandomGenerator& generator : Generators)
            generator.SetState(seeds.Next());
    }

    System::RandomGenerator Generators[TrandGeneratorCount];
};

System::RandomGenerator& Generator(unsigned generator)
{
    static ClockSeededGenerators all;
    VORN_ASSERT(generator < TrandGeneratorCount);
    // The modulo keeps the index inside the array even without the assertion: TrandGeneratorCount
    // itself would pick generator 0.
    return all.Generators[generator % TrandGeneratorCount];
}

} // namespace

std::uint32_t Trand(unsigned generator)
{
    return Generator(generator).Next();
}

void Tsrand(std::uint32_t seed, unsigned generator)
{
    Generator(generator).SetState(seed);
}

std::uint32_t TrandSeed(unsigned generator)
{
    return Generator(generator).GetState();
}
