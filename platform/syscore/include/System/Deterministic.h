// The deterministic side of the simulation: a step clock, the floating-point mode and the random generator
// whose sequence replays exactly. Playing a level resets it; loading and template building push and pop
// it, so that the numbers they draw leave the game's sequence as it was. Whoever must follow its seed (the
// physics engine's own generator) adds a seed callback.
#pragma once

#include <cstdint>

namespace System
{

class Deterministic
{
public:
    using SeedCallback = void (*)(std::uint32_t seed);

    // Sets the floating-point mode and resets the generator; called once at start-up.
    static void Init();
    // Step clock back to 0 and the generator to its fixed seed, which the seed callbacks receive.
    static void Reset();
    // Advances the step clock by one fixed step.
    static void Step();
    static std::uint32_t GetStep();
    // Puts the floating-point unit back into round-to-nearest.
    static void ResetFPU();

    // Saves the clock and the generator; PopState restores the last saved one (without a saved one, nothing).
    static void PushState();
    static void PopState();

    // A value from 0 to 2^31 - 1.
    static std::uint32_t Rand();
    // A value in [0, 1).
    static float RandFloat();
    // A value in [min, max).
    static float RandRange(float min, float max);

    static void AddRandSeedCallback(SeedCallback callback);
};

} // namespace System
