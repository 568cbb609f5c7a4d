/*
 * Keeps the random generator and a step counter in one process-wide state, so that equal runs draw
 * equal numbers. Reset puts both back to their fixed start, while PushState and PopState save and
 * restore them together. Outside code that keeps its own seed joins in through the seed callbacks.
 */
#include "System/Deterministic.h"

#include "RandomGenerator.h"

#include "System/TVector.h"

#include <cfenv>

namespace System
{

namespace
{

// Every reset starts from here, so a replayed level draws the same numbers.
constexpr std::uint32_t FixedSeed = 0x5EED0001u;

struct State
{
    RandomGenerator Generator{FixedSeed};
    std::uint32_t Step = 0;
};

struct Machine
{
    State Current;
    TVector<State> Saved;
    TVector<Deterministic::SeedCallback> SeedCallbacks;
};

Machine& TheMachine()
{
    static Machine machine;
    return machine;
}

} // namespace

void Deterministic::Init()
{
    ResetFPU();
    Reset();
}

void Deterministic::Reset()
{
    Machine& machine = TheMachine();
    // The saved states stay as they are, so a PopState after a Reset still brings back the older
    // state.
    machine.Current = State();
    // The callbacks run after the generator is replaced, so one that draws numbers here already
    // moves the new sequence on.
    for (SeedCallback callback : machine.SeedCallbacks)
        callback(FixedSeed);
}

void Deterministic::Step()
{
    ++TheMachine().Current.Step;
}

std::uint32_t Deterministic::GetStep()
{
    return TheMachine().Current.Step;
}

void Deterministic::ResetFPU()
{
    std::fesetround(FE_TONEAREST);
}

void Deterministic::PushState()
{
    Machine& machine = TheMachine();
    machine.Saved.push_back(machine.Current);
}

void Deterministic::PopState()
{
    Machine& machine = TheMachine();
    if (machine.Saved.empty())
        return;
    machine.Current = machine.Saved.back();
    machine.Saved.pop_back();
}

std::uint32_t Deterministic::Rand()
{
    return TheMachine().Current.Generator.Next() >> 1;
}

float Deterministic::RandFloat()
{
    // 24 bits: every value is a float below 1.
    return static_cast<float>(TheMachine().Current.Generator.Next() >> 8) * (1.0f / 16777216.0f);
}

float Deterministic::RandRange(float min, float max)
{
    // RandFloat stays below 1, but rounding in the sum can still give max itself.
    return min + (max - min) * RandFloat();
}

void Deterministic::AddRandSeedCallback(SeedCallback callback)
{
    TheMachine().SeedCallbacks.push_back(callback);
}

} // namespace System
