/*
 * Checks how the game's four profiles rest on the save library's records. GameProfiles counts from
 * 1 and the library from 0, so profile 2 is record 1 and the file profile1.sav. The tests change
 * records directly or through GameProfiles, then compare whole records byte for byte or look into
 * the saved file. Selecting a profile hands its achievements and leaderboards to the player
 * manager, and SaveAll collects the live ones back into the selected record before it writes.
 * Loading has to come first: until then a fallback record stands in.
 */
#include "Save/PlayerManager.h"
#include "System/MemoryAllocator.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/GameProfiles.h"
#include "Vorn/GameProgress.h"
#include "support/ProfileRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vorn::GameProfiles;
using Vorn::GameProgress;
using Vorn::ProfileSaveData;

// "%24" is the percent-encoded "$", so this is the folder of the player "$default$".
const char* const ProfilesFolder = "Profiles/%24default%24/";

// Takes the object's raw bytes, so a comparison covers each field, the modified flags and any
// padding. Two records match only if all of these agree.
std::string BytesOf(const ProfileSaveData& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

// Reads four bytes with the lowest first, so 0A 00 00 00 gives 10. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended into the higher ones.
std::uint32_t WordAt(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

class GameProfilesTest : public ::testing::Test
{
protected:
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its body goes on.
    void Load() { ASSERT_EQ(m_Profiles.InitProfileManager(), Save::EC_OK); }
    ProfileSaveData& Record(int profile) { return m_Rig.Record(profile - 1); }
    std::string ProfileFile(int profile) const
    {
        return m_Rig.UserFile(ProfilesFolder + std::string("profile") + std::to_string(profile - 1) + ".sav");
    }
    // The result is dereferenced at once, so the name must be one the player manager knows. The
    // same holds for the index in Leaderboard.
    Save::Achievement& Achievement(const char* name)
    {
        return *Save::PlayerManager::Inst()->GetAchievement(name);
    }
    Save::Leaderboard& Leaderboard(int index)
    {
        return *Save::PlayerManager::Inst()->GetLeaderboardFromIndex(index);
    }

    TestSupport::LogCapture m_Log;
    ShellTest::ProfileRig m_Rig;
    GameProgress m_Progress;
    // Works on m_Progress, which a selection updates, so it must be declared after it: members are
    // built in this order and destroyed in reverse.
    GameProfiles m_Profiles{m_Progress};
};

// The save library's template answers for this record: its size, its version, its blocks, its reset and
// its modified state.
TEST_F(GameProfilesTest, TheProfilesManagerKeepsFourRecordsOfTheGamesLayout)
{
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    const std::size_t before = large.GetUsedMemory();
    EXPECT_EQ(m_Rig.Profiles().GetNumProfiles(), 4);
    Load();
    // The records are allocated by the load, not by the manager's creation, and the memory is back
    // at its starting value once the manager is destroyed.
    EXPECT_EQ(large.GetUsedMemory(), before + 4 * sizeof(ProfileSaveData));
    for (int profile = 1; profile <= 4; ++profile)
    {
        SCOPED_TRACE(profile);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&Record(profile)) % 32, 0u);
        auto fresh = std::make_unique<ProfileSaveData>();
        fresh->Reset();
        EXPECT_TRUE(BytesOf(Record(profile)) == BytesOf(*fresh)) << "a missing file gives a new profile";
    }

    Record(2).m_Replays[0].SetSize(10);
    ASSERT_EQ(m_Profiles.SaveAll(), Save::EC_OK);
    EXPECT_FALSE(m_Profiles.ProfilesModified()) << "saving clears the record's and the slots' flags";
    const std::string file = ProfileFile(2);
    // The file is a 16-byte header followed by the record's raw bytes. The header begins with four
    // letters, and low-byte-first words follow at 4 and 8.
    ASSERT_EQ(file.size(), 16 + sizeof(ProfileSaveData));
    EXPECT_EQ(file.substr(0, 4), "VPRF");
    EXPECT_EQ(WordAt(file, 4), 10u);
    EXPECT_EQ(WordAt(file, 8), 1546260u);
    // The file holds the record as it was written: still modified.
    std::string written = BytesOf(Record(2));
    // Saving cleared both flags in memory after the file was written. They are set again in this
    // copy, so that everything behind the header can be compared in one go.
    written[offsetof(ProfileSaveData, m_Modified)] = 1;
    written[offsetof(ProfileSaveData, m_Replays[0].m_Modified)] = 1;
    EXPECT_TRUE(file.substr(16) == written);

    Save::ProfilesManager::DestroyInst();
    EXPECT_EQ(large.GetUsedMemory(), before);
}

TEST_F(GameProfilesTest, BeforeLoadingTheFallbackRecordStandsInAndProfilesReadAsNothing)
{
    EXPECT_FALSE(m_Profiles.IsProfileManagerInitialized());
    EXPECT_TRUE(m_Profiles.MustReloadProfiles());
    EXPECT_EQ(m_Profiles.GetCurrentProfileIdx(), -1);
    EXPECT_EQ(m_Profiles.GetProfileName(1), "");
    // The reference is kept to show that loading moves the answer to another object. Code that
    // holds on to it across a load would go on using the fallback.
    ProfileSaveData& fallback = GameProfiles::GetProfileSaveData();

    m_Profiles.CreateEmptyProfile(1, "Early");
    EXPECT_TRUE(m_Log.Contains(
        "WARNING> Profiles: CreateEmptyProfile: profile 1 is not loaded; nothing is changed\n"))
        << m_Log.Text();
    EXPECT_EQ(fallback.GetProfileName(), "");

    Load();
    EXPECT_NE(&GameProfiles::GetProfileSaveData(), &fallback);
    EXPECT_EQ(&GameProfiles::GetProfileSaveData(), &Record(1));
    EXPECT_FALSE(m_Profiles.MustReloadProfiles());
}

TEST_F(GameProfilesTest, AFailedInitialisationStillCountsAsInitialised)
{
    m_Rig.Profiles().SetCurrentPlayer("");
    EXPECT_EQ(m_Profiles.InitProfileManager(), Save::EC_InternalError);
    // A failed attempt counts as initialised too, so this answer does not say that there are
    // records. MustReloadProfiles does, and it stays true until a later attempt succeeds, as the
    // one below.
    EXPECT_TRUE(m_Profiles.IsProfileManagerInitialized());
    EXPECT_TRUE(m_Profiles.MustReloadProfiles());
    EXPECT_TRUE(m_Profiles.IsAuthenticatingFirstLocalPlayer());

    m_Rig.Profiles().SetCurrentPlayer("$default$");
    EXPECT_FALSE(m_Profiles.IsAuthenticatingFirstLocalPlayer());
    Load();
    EXPECT_FALSE(m_Profiles.MustReloadProfiles());
}

TEST_F(GameProfilesTest, TheCurrentProfileNumberIsMinusOneUntilItsSlotHasAName)
{
    Load();
    EXPECT_EQ(m_Profiles.GetNumProfiles(), 4);
    EXPECT_EQ(m_Profiles.GetProfileNameMaxLength(), 11);
    EXPECT_EQ(m_Profiles.GetCurrentProfileIdx(), -1);
    m_Profiles.CreateEmptyProfile(3, "Cleo");
    m_Profiles.SetCurrentProfile(3);
    EXPECT_EQ(m_Profiles.GetCurrentProfileIdx(), 3);
    EXPECT_EQ(&GameProfiles::GetProfileSaveData(), &Record(3));
    // Profile 2 is selected but has no name, so its number reads as -1. Naming it is enough to
    // make the number 2, without selecting it again.
    m_Profiles.SetCurrentProfile(2);
    EXPECT_EQ(m_Profiles.GetCurrentProfileIdx(), -1);
    m_Profiles.RenameProfile(2, "Bo");
    EXPECT_EQ(m_Profiles.GetCurrentProfileIdx(), 2);
}

TEST_F(GameProfilesTest, CreateRenameAndCopyKeepTheirRecords)
{
    Load();
    m_Profiles.CreateEmptyProfile(3, "Cleo");
    auto fresh = std::make_unique<ProfileSaveData>();
    fresh->Reset();
    fresh->SetProfileName("Cleo");
    EXPECT_TRUE(BytesOf(Record(3)) == BytesOf(*fresh)) << "the new-profile defaults and the name";

    const std::string twenty = "Cleopatra the Greats";
    ASSERT_EQ(twenty.size(), 20u);
    // The 20 characters are cut to the limit of 11, spaces included: "Cleopatra" is 9, the space
    // makes 10 and the "t" 11.
    m_Profiles.RenameProfile(3, twenty);
    EXPECT_EQ(m_Profiles.GetProfileName(3), "Cleopatra t");
    EXPECT_EQ(Record(3).m_NumCratesRespawned, 0u);

    // Gives the source a score and a coin, so the copy can be told from a freshly reset record.
    Record(1).SetLevelScore(4, 7, 321);
    Record(1).SetCoin(1, 2, 99, 1);
    m_Profiles.CopyProfile(1, 2, "Twin");
    EXPECT_TRUE(Record(2).IsModified());
    // An exact copy but for the name.
    Record(1).SetModified(false);
    Record(2).SetModified(false);
    const std::string original = BytesOf(Record(1));
    const std::string copy = BytesOf(Record(2));
    // The records are compared in two pieces, before and after the NameSize bytes of the name, the
    // one field that has to differ.
    const std::size_t name = offsetof(ProfileSaveData, m_ProfileName);
    EXPECT_TRUE(copy.substr(0, name) == original.substr(0, name));
    EXPECT_TRUE(copy.substr(name + ProfileSaveData::NameSize) ==
                original.substr(name + ProfileSaveData::NameSize));
    EXPECT_EQ(m_Profiles.GetProfileName(2), "Twin");
    m_Profiles.CopyProfile(1, 4, "Four");
    EXPECT_TRUE(Record(4).IsModified());

    m_Profiles.EraseProfile(2);
    EXPECT_EQ(m_Profiles.GetProfileName(2), "");
    EXPECT_EQ(Record(2).GetLevelScore(4, 7), 0);
    // An erased record counts as modified, so the next save writes the empty state over the old
    // file.
    EXPECT_TRUE(Record(2).IsModified());
}

TEST_F(GameProfilesTest, SelectingAProfileHandsItsAchievementsAndLeaderboardsToTheSaveLibrary)
{
    Load();
    // Records address achievements by number and the save library by name: here 3 is burn_critters
    // and 6 is toggle_switch.
    Record(2).SetAchievementPercent(3, 60);
    Record(2).SetAchievementSynchronized(3, true);
    Record(2).SetAchievementPercent(6, 20);
    std::uint8_t block[ProfileSaveData::LeaderboardSize] = {};
    // Marks two bytes far apart, so a shifted or shortened copy would show in the memcmp below.
    block[0] = 0xAB;
    block[23] = 0xCD;
    Record(2).SetLeaderboardData(31, block);
    Record(2).SetTutorialUnlocked(5, true);

    m_Profiles.SetCurrentProfile(2);
    EXPECT_EQ(m_Rig.Profiles().GetCurrentProfileIdx(), 1);
    EXPECT_EQ(Achievement("burn_critters").GetPercentComplete(), 60);
    EXPECT_TRUE(Achievement("burn_critters").IsSynchronized());
    EXPECT_EQ(Achievement("toggle_switch").GetPercentComplete(), 20);
    EXPECT_FALSE(Achievement("toggle_switch").IsSynchronized());
    std::uint8_t state[ProfileSaveData::LeaderboardSize] = {};
    Leaderboard(1).Serialize(state);
    // The helper takes the position in the list and the record takes the slot, and the two differ:
    // position 1 has slot 31.
    ASSERT_EQ(Leaderboard(1).GetSlot(), 31);
    EXPECT_EQ(std::memcmp(state, block, sizeof(block)), 0);
    EXPECT_FALSE(m_Progress.IsNewTutorial(5)) << "the selection takes the tutorial snapshot";
    // IsNewTutorial goes by the snapshot taken at the selection. Tutorial 4 was not unlocked in
    // profile 2 and so counts as new; after the switch to profile 1, so does 5.
    EXPECT_TRUE(m_Progress.IsNewTutorial(4));

    // Selecting another profile restores its state, lower percents included.
    m_Profiles.SetCurrentProfile(1);
    EXPECT_EQ(Achievement("burn_critters").GetPercentComplete(), 0);
    EXPECT_FALSE(Achievement("burn_critters").IsSynchronized());
    EXPECT_TRUE(m_Progress.IsNewTutorial(5));
}

TEST_F(GameProfilesTest, SaveAllStoresAchievementsMarkingTheRecordButLeaderboardsWithout)
{
    Load();
    m_Profiles.SetCurrentProfile(1);
    ASSERT_EQ(m_Profiles.SaveAll(), Save::EC_OK);
    // The file as it stands with nothing left to store. The next two saves are judged by whether
    // they change it.
    const std::string saved = ProfileFile(1);

    // A leaderboard change alone is stored in the record but does not make it modified: nothing is written.
    std::uint8_t block[ProfileSaveData::LeaderboardSize] = {};
    block[5] = 0x77;
    Leaderboard(0).Deserialize(block);
    ASSERT_EQ(m_Profiles.SaveAll(), Save::EC_OK);
    EXPECT_EQ(std::memcmp(Record(1).GetLeaderboardData(0), block, sizeof(block)), 0);
    EXPECT_FALSE(Record(1).IsModified());
    EXPECT_TRUE(ProfileFile(1) == saved);

    // An achievement change marks it, and the leaderboard goes to disk with it.
    Achievement("respawn_crates").SetPercentComplete(30, true);
    Achievement("respawn_crates").SetSynchronized();
    ASSERT_EQ(m_Profiles.SaveAll(), Save::EC_OK);
    EXPECT_EQ(Record(1).GetAchievementPercent(0), 30);
    EXPECT_TRUE(Record(1).IsAchievementSynchronized(0));
    const std::string written = ProfileFile(1);
    EXPECT_FALSE(written == saved);
    // Skips the 16-byte header, goes to the leaderboards within the record and takes byte 5 of
    // slot 0. The 0x77 stored by the earlier save, which wrote nothing, has now reached the disk.
    EXPECT_EQ(static_cast<std::uint8_t>(written[16 + offsetof(ProfileSaveData, m_Leaderboards) + 5]), 0x77);
}

TEST_F(GameProfilesTest, ProfilesSurviveARestartByteForByte)
{
    Load();
    m_Profiles.CreateEmptyProfile(1, "Alice");
    m_Profiles.CreateEmptyProfile(2, "Bob the Builder");
    m_Profiles.CopyProfile(1, 4, "Dee");
    // The progress made below goes into the selected profile, so this must come first.
    m_Profiles.SetCurrentProfile(2);
    m_Progress.UnlockLevel("ice", 7);
    m_Progress.SetLevelScore("ice", 7, 4321);
    m_Progress.CoinPickedUp(GameProgress::GetCoinId("ice_7", 3), 1, 0, true);
    m_Progress.SetBooleanSetting("app_rated", true);
    Achievement("critters_eaten").SetPercentComplete(45, true);
    ASSERT_EQ(m_Profiles.SaveAll(), Save::EC_OK);
    EXPECT_FALSE(m_Profiles.ProfilesModified());
    // Taken after the save, when the modified flags are clear. The file was written with them
    // still set, so the records match after the restart only if loading clears them.
    std::vector<std::string> before;
    for (int profile = 1; profile <= 4; ++profile)
        before.push_back(BytesOf(Record(profile)));

    m_Rig.Restart();
    // New objects, as after a real start, so nothing remembered by the fixture's own pair can make
    // the checks below pass.
    GameProgress progress;
    GameProfiles profiles(progress);
    ASSERT_EQ(profiles.InitProfileManager(), Save::EC_OK);
    for (int profile = 1; profile <= 4; ++profile)
        EXPECT_TRUE(BytesOf(Record(profile)) == before[profile - 1]) << "profile " << profile;
    EXPECT_EQ(profiles.GetProfileName(2), "Bob the Bui");
    // Puts the live value to 0, so that the 45 checked below can only come from the record of the
    // selected profile.
    Achievement("critters_eaten").SetPercentComplete(0, false);
    profiles.SetCurrentProfile(2);
    EXPECT_EQ(progress.GetLevelScore("ice", 7), 4321);
    // The level name is in capitals here and was in small letters above; both must give the same
    // coin id.
    EXPECT_TRUE(progress.IsCoinPickedUp(GameProgress::GetCoinId("ICE_7", 3)));
    EXPECT_EQ(Achievement("critters_eaten").GetPercentComplete(), 45);
    EXPECT_FALSE(m_Log.Contains("ERROR>")) << m_Log.Text();
}

// Profile numbers run from 1 to 4: 0 and 5 change no record and select nothing.
TEST_F(GameProfilesTest, ProfileNumbersOutOfRangeAreHarmless)
{
    Load();
    for (int profile = 1; profile <= 4; ++profile)
        m_Profiles.CreateEmptyProfile(profile, "P" + std::to_string(profile));
    m_Profiles.SetCurrentProfile(2);
    // Clears the modified flags before the snapshot. They are part of the bytes, so a call that
    // merely marked a record would be noticed too.
    m_Rig.Profiles().SaveAll();
    std::vector<std::string> before;
    for (int profile = 1; profile <= 4; ++profile)
        before.push_back(BytesOf(Record(profile)));

    // CopyProfile is tried with the bad number at either end. The other end is profile 1, which
    // has a name and data that a half-finished copy would change.
    const std::pair<const char*, std::function<void(int)>> calls[] = {
        {"EraseProfile", [&](int n) { m_Profiles.EraseProfile(n); }},
        {"CreateEmptyProfile", [&](int n) { m_Profiles.CreateEmptyProfile(n, "X"); }},
        {"RenameProfile", [&](int n) { m_Profiles.RenameProfile(n, "X"); }},
        {"CopyProfile from", [&](int n) { m_Profiles.CopyProfile(n, 1, "X"); }},
        {"CopyProfile to", [&](int n) { m_Profiles.CopyProfile(1, n, "X"); }},
        {"SetCurrentProfile", [&](int n) { m_Profiles.SetCurrentProfile(n); }},
    };
    for (const int number : {0, 5, -1})
    {
        for (const auto& call : calls)
        {
            SCOPED_TRACE(testing::Message() << call.first << " (" << number << ")");
            // Cleared before each call, so the warning has to come from the call under test and
            // not from an earlier one.
            m_Log.Clear();
            call.second(number);
            EXPECT_TRUE(m_Log.Contains("WARNING> Profiles: ")) << m_Log.Text();
            for (int profile = 1; profile <= 4; ++profile)
                EXPECT_TRUE(BytesOf(Record(profile)) == before[profile - 1]) << "profile " << profile;
            EXPECT_EQ(m_Profiles.GetCurrentProfileIdx(), 2);
        }
        EXPECT_EQ(m_Profiles.GetProfileName(number), "");
    }
}

TEST_F(GameProfilesTest, TheLocalPlayerIsLockedThroughTheSaveLibrary)
{
    EXPECT_FALSE(m_Profiles.IsLocalPlayerLocked());
    // Locking works without loading the profiles first.
    m_Profiles.LockLocalPlayer();
    EXPECT_TRUE(m_Profiles.IsLocalPlayerLocked());
    EXPECT_TRUE(Save::PlayerManager::Inst()->IsLocalPlayerLocked());
    EXPECT_TRUE(m_Profiles.IsLockedLocalPlayerValid());
    m_Profiles.UnlockLocalPlayer();
    EXPECT_FALSE(m_Profiles.IsLocalPlayerLocked());
}

TEST_F(GameProfilesTest, SavingSpaceAndDamagedDataAreTheSaveLibrarys)
{
    Load();
    EXPECT_EQ(m_Profiles.GetSaveMissingSpace(), 0u);
    m_Rig.Restart();
    m_Profiles.GoToDataManagementScreen();
    // The restart leaves a profiles manager whose records are not loaded, and saving reports that
    // as an error.
    EXPECT_EQ(m_Profiles.SaveAll(), Save::EC_InternalError) << "nothing loaded";
    // With no manager left, saving and initialising still return an error code, and
    // ProfilesModified answers false.
    Save::ProfilesManager::DestroyInst();
    EXPECT_EQ(m_Profiles.SaveAll(), Save::EC_InternalError);
    EXPECT_EQ(m_Profiles.InitProfileManager(), Save::EC_InternalError);
    EXPECT_FALSE(m_Profiles.ProfilesModified());
    m_Profiles.EraseCorruptedData();
    EXPECT_TRUE(m_Log.Contains("ERROR> Profiles: there is no profiles manager to save the profiles\n"));
}

} // namespace
