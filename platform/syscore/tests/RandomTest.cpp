/*
 * Checks two sources of random numbers by drawing runs of values and comparing them. Trand has
 * several generators, each with a seed that can be read, stored and set again to replay its
 * values. Deterministic has a single sequence with a step count, which Reset restarts and
 * PushState and PopState set aside and bring back. This state is shared by the whole process, so a
 * test saves, seeds or resets what it uses before it draws.
 */
#include "System/Deterministic.h"
#include "System/Random.h"

#include <gtest/gtest.h>

#include <vector>

using System::Deterministic;

namespace
{

std::vector<std::uint32_t> Draw(unsigned generator, int count)
{
    std::vector<std::uint32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(Trand(generator));
    return values;
}

std::vector<std::uint32_t> DrawDeterministic(int count)
{
    std::vector<std::uint32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(Deterministic::Rand());
    return values;
}

} // namespace

TEST(Trand, ARestoredSeedRepeatsTheSequence)
{
    for (unsigned generator = 0; generator < TrandGeneratorCount; ++generator)
    {
        SCOPED_TRACE(generator);
        // The seed is all the state a replay needs: putting it back gives the same next 50 values.
        const std::uint32_t saved = TrandSeed(generator);
        const std::vector<std::uint32_t> first = Draw(generator, 50);
        Tsrand(saved, generator);
        EXPECT_EQ(Draw(generator, 50), first);
    }
}

TEST(Trand, ASeedGivesItsOwnSequenceAndLeavesOtherGeneratorsAlone)
{
    // The spline piece's pattern: save, seed with its own number, draw, restore.
    const std::uint32_t saved0 = TrandSeed(0);
    const std::uint32_t saved1 = TrandSeed(1);
    Tsrand(1234, 0);
    const std::vector<std::uint32_t> seeded = Draw(0, 20);
    // Without a second argument Tsrand seeds generator 0, so this must equal the call above.
    Tsrand(1234);
    EXPECT_EQ(Draw(0, 20), seeded);
    Tsrand(1235);
    EXPECT_NE(Draw(0, 20), seeded);
    // Generator 0 has been seeded three times and drawn from, yet generator 1 has not moved.
    EXPECT_EQ(TrandSeed(1), saved1);
    Tsrand(saved0);
    EXPECT_EQ(TrandSeed(0), saved0);
}

TEST(Trand, DrawsFromTheFullUnsignedRange)
{
    // A fixed seed gives the same 1000 values on every run, so the limits below cannot fail by
    // chance.
    Tsrand(99, 2);
    bool highBit = false;
    bool lowBit = false;
    std::uint32_t below = 0;
    for (std::uint32_t value : Draw(2, 1000))
    {
        highBit |= (value & 0x80000000u) != 0;
        lowBit |= (value & 1u) != 0;
        below += value < 0x80000000u;
    }
    EXPECT_TRUE(highBit);
    EXPECT_TRUE(lowBit);
    EXPECT_GT(below, 400u); // about half the values lie in each half
    EXPECT_LT(below, 600u);
}

TEST(Deterministic, ResetReplaysTheSequenceAndTellsTheSeed)
{
    // Static because the callback is not removed: a later Reset in the same process still calls it
    // after this test has returned.
    static std::vector<std::uint32_t> seeds;
    Deterministic::AddRandSeedCallback([](std::uint32_t seed) { seeds.push_back(seed); });
    Deterministic::Init();
    const std::vector<std::uint32_t> first = DrawDeterministic(30);
    Deterministic::Reset();
    EXPECT_EQ(DrawDeterministic(30), first);
    // Init and Reset each report a seed once, and it is the same one.
    ASSERT_EQ(seeds.size(), 2u);
    EXPECT_EQ(seeds[0], seeds[1]);
    for (std::uint32_t value : first)
        EXPECT_LT(value, 0x80000000u);
}

TEST(Deterministic, PushAndPopLeaveTheSequenceUntouched)
{
    Deterministic::Reset();
    Deterministic::Step();
    const std::vector<std::uint32_t> reference = DrawDeterministic(10);

    Deterministic::Reset();
    Deterministic::Step();
    // Saves step 1 with nothing drawn since. PopState must undo the Reset, the seven draws and the
    // two steps that follow, so that the next ten values equal the reference.
    Deterministic::PushState();
    Deterministic::Reset();
    DrawDeterministic(7); // a template build or a level load
    Deterministic::Step();
    Deterministic::Step();
    Deterministic::PopState();
    EXPECT_EQ(Deterministic::GetStep(), 1u);
    EXPECT_EQ(DrawDeterministic(10), reference);

    Deterministic::PopState(); // nothing saved: nothing changes
    EXPECT_EQ(Deterministic::GetStep(), 1u);
}

TEST(Deterministic, FloatsStayInTheirRange)
{
    Deterministic::Reset();
    for (int i = 0; i < 1000; ++i)
    {
        const float unit = Deterministic::RandFloat();
        EXPECT_GE(unit, 0.0f);
        // Both ranges include their lower bound and exclude the upper one.
        EXPECT_LT(unit, 1.0f);
        const float ranged = Deterministic::RandRange(-1.0f, 1.0f);
        EXPECT_GE(ranged, -1.0f);
        EXPECT_LT(ranged, 1.0f);
    }
}
