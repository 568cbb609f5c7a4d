/*
 * Tests the PlayerManager singleton: the achievements and leaderboards it reads from
 * DATABASE/achievements.ini, its answers to unknown names and bad lines, and its one local player.
 * Each test calls Create, which writes the database first and then makes the manager, and checks
 * both the returned objects and the captured log. TearDown destroys the manager, so each test
 * starts from its own database.
 */
#include "SaveFolders.h"

#include "Save/PlayerManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Save::PlayerManager;

// The achievements the game's code names, in slots of their own.
const char* const GameAchievements = "[achievements]\n"
                                     "respawn_crates = 0\n"
                                     "lose_lot_of_critters = 1\n"
                                     "critters_eaten = 2\n"
                                     "burn_critters = 3\n"
                                     "chop_ennemies_in_fan = 4\n"
                                     "kill_with_spike_ball = 5\n"
                                     "toggle_switch = 6\n"
                                     "[leaderboards]\n"
                                     "total_score = 0\n"
                                     "best_time = 31\n";

class PlayerManagerTest : public SaveFolders
{
protected:
    void TearDown() override
    {
        // The manager goes first, while the file accessor that the base class destroys still
        // exists.
        PlayerManager::DestroyInst();
        SaveFolders::TearDown();
    }
    // A null database writes no file, which is how a test gets a manager without one. It must be
    // called once the folders are mounted, so from a test body and not from a constructor.
    PlayerManager& Create(const char* database)
    {
        if (database)
            WriteGameFile("DATABASE/achievements.ini", database);
        return PlayerManager::CreateInst();
    }
};

TEST_F(PlayerManagerTest, TheGamesAchievementsAndLeaderboardsComeFromTheDatabase)
{
    PlayerManager& manager = Create(GameAchievements);
    ASSERT_EQ(manager.GetNumAchievements(), 7);
    const char* names[] = {"respawn_crates",       "lose_lot_of_critters", "critters_eaten", "burn_critters",
                           "chop_ennemies_in_fan", "kill_with_spike_ball", "toggle_switch"};
    for (int slot = 0; slot < 7; ++slot)
    {
        // Lookup by name and by index must give the same pointer, not two equal copies, or
        // progress set through one would not show through the other.
        Save::Achievement* achievement = manager.GetAchievement(names[slot]);
        EXPECT_EQ(achievement, manager.GetAchievementFromIndex(slot));
        EXPECT_EQ(achievement->GetName(), names[slot]);
        EXPECT_EQ(achievement->GetSlot(), slot);
        EXPECT_FALSE(achievement->IsInert());
    }
    ASSERT_EQ(manager.GetNumLeaderboards(), 2);
    EXPECT_EQ(manager.GetLeaderboardFromIndex(1)->GetName(), "best_time");
    // The index is the position in the list and the slot is the number from the file: best_time is
    // second, at index 1, but has slot 31.
    EXPECT_EQ(manager.GetLeaderboardFromIndex(1)->GetSlot(), 31);
    // The valid indices are 0 to 6, so these are the nearest ones outside on either side.
    for (int index : {-1, 7})
        EXPECT_EQ(manager.GetAchievementFromIndex(index), nullptr);
    EXPECT_EQ(manager.GetLeaderboardFromIndex(2), nullptr);
    EXPECT_TRUE(m_Log.Text().empty()) << m_Log.Text();

    manager.GetAchievement("toggle_switch")->SetPercentComplete(100, true);
    EXPECT_EQ(manager.GetAchievementFromIndex(6)->GetPercentComplete(), 100);
}

TEST_F(PlayerManagerTest, AnUnknownNameGivesAnInertAchievementAndOneWarning)
{
    PlayerManager& manager = Create(GameAchievements);
    Save::Achievement* unknown = manager.GetAchievement("toggle_switches");
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->IsInert());
    // An inert achievement takes the call but keeps nothing: the percentage read back on the next
    // line is 0, not 100. Callers can therefore use the result of GetAchievement without a null
    // check.
    unknown->SetPercentComplete(100, true);
    EXPECT_EQ(manager.GetAchievement("toggle_switches")->GetPercentComplete(), 0);
    manager.GetAchievement("other");
    // This name was looked up twice but is logged once, and a second unknown name still gets a
    // warning of its own.
    EXPECT_EQ(m_Log.Count("WARNING> Save: no achievement named \"toggle_switches\""), 1) << m_Log.Text();
    EXPECT_EQ(m_Log.Count("WARNING> Save: no achievement named \"other\""), 1) << m_Log.Text();
    for (int i = 0; i < manager.GetNumAchievements(); ++i)
        EXPECT_EQ(manager.GetAchievementFromIndex(i)->GetPercentComplete(), 0);
}

TEST_F(PlayerManagerTest, BadDatabaseLinesAreSkippedWithAWarning)
{
    // Achievement slots run from 0 to 127 and leaderboard slots from 0 to 31, so 128, -1 and 32
    // fall just outside while 127 and 0 are accepted. A number followed by other text, as in 4x,
    // is refused whole and not read as 4. For same_slot the earlier line keeps slot 3.
    PlayerManager& manager = Create("[achievements]\n"
                                    "good = 3\n"
                                    "too_high = 128\n"
                                    "negative = -1\n"
                                    "not_a_number = x\n"
                                    "trailing = 4x\n"
                                    "empty =\n"
                                    "same_slot = 3\n"
                                    "last = 127\n"
                                    "[leaderboards]\n"
                                    "board = 32\n"
                                    "fine = 0\n");
    ASSERT_EQ(manager.GetNumAchievements(), 2);
    // Skipped lines leave no gap in the indices: good is at 0 and last at 1, though their slots
    // are 3 and 127.
    EXPECT_EQ(manager.GetAchievementFromIndex(0)->GetSlot(), 3);
    EXPECT_EQ(manager.GetAchievementFromIndex(1)->GetName(), "last");
    ASSERT_EQ(manager.GetNumLeaderboards(), 1);
    EXPECT_EQ(manager.GetLeaderboardFromIndex(0)->GetName(), "fine");
    // The six are too_high, negative, not_a_number, trailing, empty and same_slot.
    EXPECT_EQ(m_Log.Count("WARNING> Save: DATABASE/achievements.ini [achievements]"), 6) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("[leaderboards] \"board = 32\": the slot must be 0 to 31; skipped"))
        << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("\"same_slot = 3\": its slot is taken; skipped")) << m_Log.Text();
}

TEST_F(PlayerManagerTest, WithoutTheDatabaseThereAreNoAchievements)
{
    PlayerManager& manager = Create(nullptr);
    EXPECT_EQ(manager.GetNumAchievements(), 0);
    EXPECT_EQ(manager.GetNumLeaderboards(), 0);
    // A missing database is no failure: the manager is still created, and a name the game uses
    // then acts like an unknown one.
    EXPECT_TRUE(manager.GetAchievement("toggle_switch")->IsInert());
    EXPECT_EQ(m_Log.Count("WARNING> Save: no DATABASE/achievements.ini"), 1) << m_Log.Text();
}

TEST_F(PlayerManagerTest, TheOneLocalPlayerIsSignedInWithoutAnIdentifier)
{
    PlayerManager& manager = Create(GameAchievements);
    EXPECT_EQ(PlayerManager::Inst(), &manager);
    Save::Player* player = manager.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetStatus(), 1);
    EXPECT_TRUE(player->GetPlayerID().empty());
    manager.Update();
    // Update must keep the same Player object, since callers may hold the pointer across frames.
    EXPECT_EQ(manager.GetLocalPlayer(), player);
}

TEST_F(PlayerManagerTest, LockingTheLocalPlayerKeepsItValid)
{
    PlayerManager& manager = Create(GameAchievements);
    EXPECT_FALSE(manager.IsLocalPlayerLocked());
    // Validity is about a locked player only, so with none locked the answer is true.
    EXPECT_TRUE(manager.IsLockedLocalPlayerValid()) << "no locked player to lose";
    manager.LockLocalPlayer();
    EXPECT_TRUE(manager.IsLocalPlayerLocked());
    manager.Update();
    EXPECT_TRUE(manager.IsLockedLocalPlayerValid());
    manager.UnlockLocalPlayer();
    EXPECT_FALSE(manager.IsLocalPlayerLocked());
}

} // namespace
