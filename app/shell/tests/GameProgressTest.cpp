/*
 * Checks how progress calls read and write a player's record while no profiles are loaded.
 * GameProgress turns planet names, coin ids and setting names into places in the ProfileSaveData
 * that GameProfiles hands out, which here is the one fallback record. The tests work from both
 * ends: they write through the progress and look in the record, or fill the record and read
 * through the progress. Building a GameProfiles zeroes that record, so the fixture gives each test
 * a blank one even though the record itself outlives the fixture.
 */
#include "Save/PlayerManager.h"
#include "System/IDDispenser.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/GameProfiles.h"
#include "Vorn/GameProgress.h"
#include "support/ProfileRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace
{

using Vorn::GameProfiles;
using Vorn::GameProgress;
using Vorn::ProfileSaveData;

// Progress on the fallback record: the profiles manager exists but has loaded nothing, as before the
// scripts load the profiles.
class GameProgressTest : public ::testing::Test
{
protected:
    ProfileSaveData& Record() { return GameProfiles::GetProfileSaveData(); }

    TestSupport::LogCapture m_Log;
    ShellTest::ProfileRig m_Rig;
    // Must stay above m_Profiles: members are built in order of declaration, and the profiles take
    // this object in their constructor.
    GameProgress m_Progress;
    GameProfiles m_Profiles{m_Progress};
};

TEST_F(GameProgressTest, WithoutLoadedProfilesEveryServiceUsesTheZeroedFallbackRecord)
{
    ProfileSaveData& fallback = Record();
    EXPECT_EQ(&Record(), &fallback);
    // Puts a score and a name in the record so that the zeroes expected below can only come from
    // the second GameProfiles.
    fallback.SetLevelScore(0, 0, 5);
    fallback.SetProfileName("Old");

    // A new owner zeroes it, as the game manager's construction does.
    GameProgress progress;
    GameProfiles profiles(progress);
    EXPECT_EQ(&GameProfiles::GetProfileSaveData(), &fallback);
    EXPECT_EQ(fallback.GetLevelScore(0, 0), 0);
    EXPECT_EQ(fallback.GetProfileName(), "");
    EXPECT_FALSE(fallback.IsModified());

    // The fixture's own progress still reaches the same record after the second owner appeared;
    // "space" is row 2.
    m_Progress.UnlockLevel("space", 4);
    EXPECT_TRUE(fallback.IsLevelUnlocked(2, 4));
}

TEST_F(GameProgressTest, LevelsAreReachedByPlanetName)
{
    m_Progress.UnlockLevel("ice", 3);
    EXPECT_TRUE(m_Progress.IsLevelUnlocked("ice", 3));
    EXPECT_TRUE(Record().IsLevelUnlocked(1, 3));
    // Unlocking is per level: opening level 3 does not open the ones before it.
    EXPECT_FALSE(m_Progress.IsLevelUnlocked("ice", 2));

    // 49 is the last level index of a planet; 50 is refused, as the out-of-range test shows.
    m_Progress.SetLevelScore("DSspace", 49, 1234);
    EXPECT_EQ(Record().GetLevelScore(8, 49), 1234);
    EXPECT_EQ(m_Progress.GetLevelScore("DSspace", 49), 1234);

    m_Progress.SetLevelCollectibles("space2", 0, 6);
    EXPECT_EQ(Record().GetLevelCollectibles(9, 0), 6);
    EXPECT_EQ(m_Progress.GetLevelCollectibles("space2", 0), 6);

    m_Progress.UnlockLevel("mountains", 0);
    // The count runs over all planets: level 3 of "ice" and level 0 of "mountains". The zeroed
    // record adds none of its own, unlike a newly created profile, which starts with two.
    EXPECT_EQ(m_Progress.GetTotalNumLevelsUnlocked(), 2);
}

TEST_F(GameProgressTest, PlanetTotalsAndTheFinishedCountIncludeTheEmptyRows)
{
    // A planet is finished when its total reaches its bonus score, so a total of 0 against a bonus
    // of 0 already passes.
    EXPECT_EQ(m_Progress.GetNumPlanetsFinished(), 22) << "the 22 unnamed rows have bonus 0 and always count";

    m_Progress.SetLevelScore("mountains", 0, 10000);
    // 10000 + 4999 = 14999, one short of the 15000 "mountains" needs. Raising level 49 to 5000
    // meets it exactly, which shows that the comparison includes the bonus score itself.
    m_Progress.SetLevelScore("mountains", 49, 4999);
    EXPECT_EQ(m_Progress.GetPlanetTotalScore("mountains"), 14999);
    EXPECT_EQ(m_Progress.GetNumPlanetsFinished(), 22);
    m_Progress.SetLevelScore("mountains", 49, 5000);
    EXPECT_EQ(m_Progress.GetPlanetTotalScore("mountains"), 15000);
    EXPECT_EQ(m_Progress.GetNumPlanetsFinished(), 23);

    // Totals add the stored 16-bit scores.
    m_Progress.SetLevelScore("ice", 0, 70000);
    // 70000 does not fit in 16 bits and wraps: 70000 - 65536 = 4464.
    EXPECT_EQ(m_Progress.GetPlanetTotalScore("ice"), 4464);

    EXPECT_EQ(m_Progress.GetPlanetUnlockBonusScore("mountains"), 15000);
    EXPECT_EQ(m_Progress.GetPlanetUnlockBonusScore("ice"), 20000);
    EXPECT_EQ(m_Progress.GetPlanetUnlockBonusScore("space"), 25000);
    EXPECT_EQ(m_Progress.GetPlanetUnlockBonusScore("space2"), 15000);
    // Planet names are matched with their case, so "Ice" is unknown and gets 0, the same answer as
    // a planet that does not exist.
    EXPECT_EQ(m_Progress.GetPlanetUnlockBonusScore("Ice"), 0);
    EXPECT_EQ(m_Progress.GetPlanetTotalScore("nowhere"), 0);
}

TEST_F(GameProgressTest, CoinIdsIgnoreLetterCaseAndCarryTheIndex)
{
    const System::EntityId id = GameProgress::GetCoinId("Level_A", 5);
    EXPECT_EQ(id, GameProgress::GetCoinId("level_a", 5));
    EXPECT_EQ(id, GameProgress::GetCoinId("LEVEL_A", 5));
    // The id is the hash of the lower-case name with its low six bits cleared and the index put in
    // their place. That leaves room for indices 0 to 63 and keeps all coins of a level under the
    // same upper bits.
    EXPECT_EQ(id, (System::IDDispenser::FromString("level_a") & ~63u) | 5u);
    EXPECT_EQ(id & 63u, 5u);
    EXPECT_NE(id, GameProgress::GetCoinId("Level_A", 6));
    EXPECT_EQ(GameProgress::GetCoinId("Level_A", 63) & ~63u, id & ~63u);
    // 64 needs a seventh bit, which belongs to the name's part of the id. Both 64 and -1 give 0,
    // the id that stands for no coin.
    EXPECT_EQ(GameProgress::GetCoinId("Level_A", 64), 0u) << "a larger index would reach another level's ids";
    EXPECT_EQ(GameProgress::GetCoinId("Level_A", -1), 0u);
}

TEST_F(GameProgressTest, ACoinPickedUpAfterBeingMissedKeepsOneEntryAndNeverMarksTheProfile)
{
    const System::EntityId id = GameProgress::GetCoinId("forest", 0);
    EXPECT_FALSE(m_Progress.IsCoinPickedUp(id));
    // The third of the four arguments is not what the counts go by: the coin is found under 2, and
    // the query for 1 at the end gets 0.
    m_Progress.CoinPickedUp(id, 2, 1, false);
    EXPECT_TRUE(m_Progress.IsCoinPickedUp(id)) << "recorded, picked or not";
    EXPECT_EQ(m_Progress.GetCoinCount(2, false), 1);
    EXPECT_EQ(m_Progress.GetCoinCount(2, true), 0);

    // The same id again changes the state of the existing entry, so the coin moves from the missed
    // count to the picked count instead of being in both.
    m_Progress.CoinPickedUp(id, 2, 1, true);
    EXPECT_TRUE(m_Progress.IsCoinPickedUp(id));
    // Unused slots of a zeroed record hold id 0, so looking for 0 stops at the first free slot.
    // That is slot 1 when the coin takes slot 0 alone.
    EXPECT_EQ(Record().FindCoin(0, true), 1) << "one entry";
    EXPECT_EQ(Record().m_Coins[0].m_State, ProfileSaveData::CoinEntry::Picked);
    EXPECT_EQ(m_Progress.GetCoinCount(2, true), 1);
    EXPECT_EQ(m_Progress.GetCoinCount(2, false), 0);
    EXPECT_EQ(m_Progress.GetCoinCount(1, true), 0);
    EXPECT_FALSE(Record().IsModified());
}

TEST_F(GameProgressTest, NewTutorialsAreThoseLockedAtTheLastSnapshot)
{
    Record().SetTutorialUnlocked(1, true);
    m_Progress.SnapshotUnlockedTutorials();
    EXPECT_FALSE(m_Progress.IsNewTutorial(1));
    // Tutorial 2 is still locked here and already counts as new: the answer depends on the
    // snapshot alone, not on the present state of the record.
    EXPECT_TRUE(m_Progress.IsNewTutorial(2));

    Record().SetTutorialUnlocked(2, true);
    EXPECT_TRUE(m_Progress.IsTutorialUnlocked(2));
    EXPECT_TRUE(m_Progress.IsNewTutorial(2)) << "unlocked since the snapshot";
    m_Progress.SnapshotUnlockedTutorials();
    EXPECT_FALSE(m_Progress.IsNewTutorial(2));
    // Tutorials run from 0 to 63. Indices outside are not new, although they were not unlocked at
    // the snapshot either.
    EXPECT_FALSE(m_Progress.IsNewTutorial(64));
    EXPECT_FALSE(m_Progress.IsNewTutorial(-1));
}

TEST_F(GameProgressTest, CutScenesAndTheFirstTutorialFlag)
{
    // 31 is the last cut-scene; 32 is refused.
    m_Progress.UnlockCutScene(31);
    EXPECT_TRUE(m_Progress.IsCutSceneUnlocked(31));
    EXPECT_FALSE(m_Progress.IsCutSceneUnlocked(30));

    // Clears the mark first, so that the one seen below comes from SetFirstTutorialPlayed and not
    // from an earlier write.
    Record().SetModified(false);
    EXPECT_FALSE(m_Progress.GetFirstTutorialPlayed());
    m_Progress.SetFirstTutorialPlayed();
    EXPECT_TRUE(m_Progress.GetFirstTutorialPlayed());
    EXPECT_TRUE(Record().IsModified());
    Record().SetModified(false);
    m_Progress.SetFirstTutorialPlayed();
    EXPECT_FALSE(Record().IsModified()) << "already played";
}

TEST_F(GameProgressTest, BooleanSettingsByNameMarkTheProfileEvenWhenUnchanged)
{
    // Each name is paired with its slot in m_BooleanSettings.
    const std::pair<const char*, int> names[] = {
        {"app_rated", 0}, {"sun_rand_popup_shown", 1}, {"end_tuto_displayed", 2}};
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.first);
        m_Progress.SetBooleanSetting(name.first, true);
        EXPECT_EQ(Record().m_BooleanSettings[name.second], 1);
        EXPECT_TRUE(m_Progress.GetBooleanSetting(name.first));
        // The second write stores the value already there and must still set the mark, unlike
        // SetFirstTutorialPlayed, which does nothing when repeated.
        Record().SetModified(false);
        m_Progress.SetBooleanSetting(name.first, true);
        EXPECT_TRUE(Record().IsModified());
    }

    Record().SetModified(false);
    m_Progress.SetBooleanSetting("other", true);
    // Setting names are matched with their case: this call must not reach "app_rated", which the
    // loop left true.
    m_Progress.SetBooleanSetting("App_rated", false);
    EXPECT_FALSE(m_Progress.GetBooleanSetting("other"));
    EXPECT_TRUE(m_Progress.GetBooleanSetting("app_rated"));
    EXPECT_FALSE(Record().IsModified());
}

TEST_F(GameProgressTest, TheToggleSwitchAchievementCompletesAboveFiftyOnly)
{
    // The achievement belongs to the player manager, so the count is set on one object and its
    // effect is read on another.
    Save::Achievement* toggle = Save::PlayerManager::Inst()->GetAchievement("toggle_switch");
    m_Progress.SetToggleSwitchCount(50);
    EXPECT_EQ(m_Progress.GetToggleSwitchCount(), 50);
    EXPECT_EQ(toggle->GetPercentComplete(), 0);

    m_Progress.SetToggleSwitchCount(51);
    EXPECT_EQ(toggle->GetPercentComplete(), 100);
    EXPECT_FALSE(toggle->IsSynchronized());
    // Marks the achievement as already passed on, then raises the count again; the percentage has
    // to stay at 100.
    toggle->SetSynchronized();
    m_Progress.SetToggleSwitchCount(52);
    EXPECT_EQ(toggle->GetPercentComplete(), 100);
    EXPECT_EQ(m_Progress.GetToggleSwitchCount(), 52);

    m_Progress.SetToggleSwitchCount(0);
    EXPECT_EQ(toggle->GetPercentComplete(), 100) << "a lower count sets nothing";
}

TEST_F(GameProgressTest, PerLevelCountsAndTheCheat)
{
    m_Progress.SetPickableValue(40);
    EXPECT_EQ(m_Progress.GetPickableValue(), 40);

    m_Progress.AddLevelTrap(Vorn::CI_Bird);
    // Adding the same trap twice is allowed, and a single clear removes it. Traps and death
    // reasons are kept apart, so neither shows up in the other's query.
    m_Progress.AddLevelTrap(Vorn::CI_Bird);
    m_Progress.AddDeathReason(Vorn::CI_BadGuy);
    EXPECT_TRUE(m_Progress.HasLevelTrap(Vorn::CI_Bird));
    EXPECT_FALSE(m_Progress.HasLevelTrap(Vorn::CI_BadGuy));
    EXPECT_TRUE(m_Progress.HasDeathReason(Vorn::CI_BadGuy));
    EXPECT_FALSE(m_Progress.HasDeathReason(Vorn::CI_Bird));
    m_Progress.ClearDeathReasonsAndLevelTraps();
    EXPECT_FALSE(m_Progress.HasLevelTrap(Vorn::CI_Bird));
    EXPECT_FALSE(m_Progress.HasDeathReason(Vorn::CI_BadGuy));

    EXPECT_FALSE(m_Progress.IsCheat_UnlockAllBonus());
    // Each call flips the cheat, so a second one turns it off again.
    m_Progress.Cheat_UnlockAllBonus();
    EXPECT_TRUE(m_Progress.IsCheat_UnlockAllBonus());
    m_Progress.Cheat_UnlockAllBonus();
    EXPECT_FALSE(m_Progress.IsCheat_UnlockAllBonus());
}

TEST_F(GameProgressTest, ReplayNamesAreReadFromTheRecordAndReplaysAreNeverRecorded)
{
    EXPECT_EQ(m_Progress.GetNumReplays(), 3);
    EXPECT_EQ(m_Progress.GetReplayNameMaxLength(), 12);
    // Six bytes take the terminator along. Replay numbers start at 1 while the array starts at 0,
    // so replay 1 is m_Replays[0].
    std::memcpy(Record().m_Replays[0].m_Name, "first", 6);
    // No terminator is among the bytes written, so the reader must stop by length; it gives back
    // 12 characters.
    std::memset(Record().m_Replays[2].m_Name, 'z', ProfileSaveData::NameSize);
    EXPECT_EQ(m_Progress.GetReplayName(1), "first");
    EXPECT_EQ(m_Progress.GetReplayName(2), "");
    EXPECT_EQ(m_Progress.GetReplayName(3), std::string(12, 'z'));
    EXPECT_EQ(m_Progress.GetReplayName(0), "");
    EXPECT_EQ(m_Progress.GetReplayName(4), "");

    Record().SetModified(false);
    m_Progress.SaveReplay(1, "mine");
    m_Progress.LoadReplay(0);
    m_Progress.DropReplay();
    EXPECT_EQ(m_Progress.GetReplayName(1), "first");
    EXPECT_FALSE(Record().IsModified());
}

// Unknown planets and indices out of range read as nothing and leave every byte of the record.
TEST_F(GameProgressTest, ArgumentsOutOfRangeTouchNothing)
{
    Record().Reset();
    Record().SetModified(false);
    // The record is compared as raw bytes, so a change to any field shows, the modified mark
    // included. The mark is cleared on both sides to make them start equal.
    auto before = std::make_unique<ProfileSaveData>();
    before->CopyFrom(Record());
    before->SetModified(false);

    const std::pair<const char*, std::function<void()>> calls[] = {
        {"unknown planet", [&] { m_Progress.UnlockLevel("nowhere", 0); }},
        {"planet in other case", [&] { m_Progress.SetLevelScore("ICE", 0, 100); }},
        {"level 50", [&] { m_Progress.UnlockLevel("ice", 50); }},
        {"level -1", [&] { m_Progress.SetLevelCollectibles("ice", -1, 3); }},
        {"cut-scene 32", [&] { m_Progress.UnlockCutScene(32); }},
        {"coin of index 64", [&] { m_Progress.CoinPickedUp(GameProgress::GetCoinId("x", 64), 1, 1, true); }},
        {"setting of another name", [&] { m_Progress.SetBooleanSetting("", true); }},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.first);
        // The comparison follows every call, so a failure is reported under the name of the call
        // that caused it.
        call.second();
        EXPECT_EQ(std::memcmp(&Record(), before.get(), sizeof(ProfileSaveData)), 0);
    }
    EXPECT_FALSE(m_Progress.IsLevelUnlocked("nowhere", 0));
    EXPECT_FALSE(m_Progress.IsLevelUnlocked("mountains", 50));
    EXPECT_EQ(m_Progress.GetLevelScore("nowhere", 0), 0);
    EXPECT_EQ(m_Progress.GetLevelCollectibles("ice", 50), 0);
    EXPECT_FALSE(m_Progress.IsTutorialUnlocked(64));
    EXPECT_FALSE(m_Progress.IsCutSceneUnlocked(-1));
    // Unused entries hold id 0, yet asking for 0 must not find one of them.
    EXPECT_FALSE(m_Progress.IsCoinPickedUp(0));
}

} // namespace
