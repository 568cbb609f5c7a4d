/*
 * Checks the progress rules through a table of cases, the inert achievement through writes that
 * must leave no trace, and leaderboard serialization through a round trip of a patterned block.
 */
#include "Save/Achievement.h"
#include "Save/Leaderboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

struct PercentCase
{
    const char* Name;
    int Before;
    bool SynchronizedBefore;
    int Percent;
    bool FromPlay;
    int After;
    bool SynchronizedAfter;
};

TEST(Achievement, SettingThePercent)
{
    const PercentCase cases[] = {
        {"play raises", 20, true, 40, true, 40, false},
        {"play never lowers", 60, true, 40, true, 60, true},
        {"play at the same percent", 40, true, 40, true, 40, true},
        {"play clamps to 100", 20, false, 250, true, 100, false},
        {"a restore lowers", 60, true, 40, false, 40, false},
        {"a restore unsynchronises", 40, true, 40, false, 40, false},
        {"a restore clamps to 0", 40, false, -5, false, 0, false},
    };
    for (const PercentCase& c : cases)
    {
        Save::Achievement achievement("toggle_switch", 6);
        // Set as a restore, so that Before is taken outright. This clears the synchronized mark,
        // so SetSynchronized has to come after it.
        achievement.SetPercentComplete(c.Before, false);
        if (c.SynchronizedBefore)
            achievement.SetSynchronized();
        achievement.SetPercentComplete(c.Percent, c.FromPlay);
        // The case name in the message tells which row failed, since all rows share these two
        // checks.
        EXPECT_EQ(achievement.GetPercentComplete(), c.After) << c.Name;
        EXPECT_EQ(achievement.IsSynchronized(), c.SynchronizedAfter) << c.Name;
    }
}

TEST(Achievement, TheInertAchievementIgnoresWrites)
{
    Save::Achievement inert = Save::Achievement::MakeInert();
    EXPECT_TRUE(inert.IsInert());
    EXPECT_EQ(inert.GetSlot(), -1);
    // Both values of fromPlay are tried, because the inert test has to come ahead of the branch
    // between them.
    inert.SetPercentComplete(100, true);
    inert.SetPercentComplete(100, false);
    inert.SetSynchronized();
    EXPECT_EQ(inert.GetPercentComplete(), 0);
    EXPECT_FALSE(inert.IsSynchronized());
}

TEST(Leaderboard, TheStateRoundTripsThroughItsBlock)
{
    std::uint8_t block[Save::Leaderboard::SerializedSize];
    // The bytes run 1, 8, 15 and so on, so neighbours differ and a shifted copy would show.
    for (std::size_t i = 0; i < sizeof(block); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7 + 1);
    Save::Leaderboard leaderboard("best", 3);
    std::uint8_t fresh[Save::Leaderboard::SerializedSize];
    leaderboard.Serialize(fresh);
    EXPECT_EQ(fresh[0] | fresh[23], 0) << "a new leaderboard's state is zero";

    leaderboard.Deserialize(block);
    // The one byte beyond the block is a guard: its 0xEE survives only if Serialize stops at
    // SerializedSize.
    std::uint8_t out[Save::Leaderboard::SerializedSize + 1];
    out[Save::Leaderboard::SerializedSize] = 0xEE;
    leaderboard.Serialize(out);
    EXPECT_EQ(std::memcmp(out, block, sizeof(block)), 0);
    EXPECT_EQ(out[Save::Leaderboard::SerializedSize], 0xEE) << "exactly the block is written";
}

} // namespace
