/*
 * Checks a profile's save record at two levels: the raw bytes each write leaves, and the rules its
 * methods keep for limits, refusals and the modified flag. Records come zeroed from NewRecord, and
 * where a test walks a table of writes, each case gets its own record, so one case's bytes cannot
 * show up in the next. RecordBytes and NonZeroOffsets look at the record as plain memory, which
 * reveals a stray write wherever it lands, and SameBytes compares two whole records. Order matters
 * around the modified flag: many operations raise it, CopyFrom among them, so it is cleared just
 * before the step or comparison it would disturb.
 */
#include "TestSupport/LogCapture.h"
#include "Vorn/ProfileSaveData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vorn::ProfileSaveData;
using Operation = std::function<void(ProfileSaveData&)>;

// The record takes over 1.5 million bytes, so it lives on the heap rather than on a test's stack.
// make_unique value-initialises it, and the tests count on the zero bytes that gives.
std::unique_ptr<ProfileSaveData> NewRecord()
{
    return std::make_unique<ProfileSaveData>();
}

// Offsets into this pointer are offsets in the stored layout. It points into the record itself and
// is good only while the record lives.
const std::uint8_t* RecordBytes(const ProfileSaveData& record)
{
    return reinterpret_cast<const std::uint8_t*>(&record);
}

// The offsets of the non-zero bytes, at most a few.
std::vector<std::size_t> NonZeroOffsets(const ProfileSaveData& record)
{
    std::vector<std::size_t> offsets;
    const std::uint8_t* bytes = RecordBytes(record);
    // The limit of 16 keeps a failure message short when a write goes astray. It cannot hide a
    // stray byte, since the longest expected list, the first coin's, has 7 offsets and a list cut
    // at 16 still differs from it.
    for (std::size_t i = 0; i < sizeof(record) && offsets.size() < 16; ++i)
    {
        if (bytes[i] != 0)
            offsets.push_back(i);
    }
    return offsets;
}

// Compares raw storage, so replay data, modified flags and any padding count too.
bool SameBytes(const ProfileSaveData& a, const ProfileSaveData& b)
{
    return std::memcmp(&a, &b, sizeof(ProfileSaveData)) == 0;
}

// One write and the bytes it must leave in a zeroed record.
struct ByteCase
{
    const char* Name;
    Operation Write;
    // Counted from the start of the record, written as base + index * stride so that the stride is
    // checked along with the base.
    std::size_t Offset;
    // Consecutive bytes from Offset on. Zeros may be listed: their value is checked, but they are
    // left out of the list of non-zero offsets.
    std::vector<std::uint8_t> Bytes;
};

// Each write lands on exactly its bytes of the stored layout, little-endian, and nowhere else (but the
// modified flag).
TEST(ProfileSaveData, EachFieldIsStoredAtItsOffsetLittleEndian)
{
    // The first and last of the 24 bytes are marked with different values, so a copy that is
    // shifted or too short fails.
    const std::uint8_t block[ProfileSaveData::LeaderboardSize] = {0xB1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                  0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xB2};
    // The bases follow from the sizes before them: three replay slots of 512020 bytes end at
    // 1536060, 32 rows of 50 two-byte scores take 3200 bytes to 1539260, and 32 rows of 7 bytes,
    // enough for 50 unlock bits, reach 1539484. Changing one size moves everything behind it. Bits
    // count from the lowest: level 9 is byte 9 / 8 = 1, bit 9 % 8 = 1, so 0x02, and tutorial 63 is
    // byte 7, bit 7, so 0x80. In a replay slot the fifth byte from the size on is the slot's own
    // modified flag, which SetSize raises.
    const ByteCase cases[] = {
        {"replay 2 size",
         [](ProfileSaveData& r) { r.m_Replays[1].SetSize(0x010203); },
         512020 + 512012,
         {0x03, 0x02, 0x01, 0x00, 0x01}},
        {"replay 3 name",
         [](ProfileSaveData& r) { std::memcpy(r.m_Replays[2].m_Name, "R", 1); },
         1024040 + 512000,
         {'R'}},
        {"replay 3 data",
         [](ProfileSaveData& r) { r.m_Replays[2].m_Data[511999] = 0x5A; },
         1024040 + 511999,
         {0x5A}},
        {"score of planet 1 level 2",
         [](ProfileSaveData& r) { r.SetLevelScore(1, 2, 0x1234); },
         1536060 + 2 * (1 * 50 + 2),
         {0x34, 0x12}},
        {"level 9 of planet 2",
         [](ProfileSaveData& r) { r.SetLevelUnlocked(2, 9, true); },
         1539260 + 2 * 7 + 1,
         {0x02}},
        {"tutorial 63", [](ProfileSaveData& r) { r.SetTutorialUnlocked(63, true); }, 1539484 + 7, {0x80}},
        {"cut-scene 9", [](ProfileSaveData& r) { r.SetCutSceneUnlocked(9, true); }, 1539492 + 1, {0x02}},
        {"achievement 5", [](ProfileSaveData& r) { r.SetAchievementPercent(5, 40); }, 1539496 + 5, {40}},
        {"achievement 127 synchronised",
         [](ProfileSaveData& r) { r.SetAchievementSynchronized(127, true); },
         1539496 + 127,
         {0x80}},
        {"leaderboard 3", [&](ProfileSaveData& r) { r.SetLeaderboardData(3, block); }, 1539624 + 3 * 24,
         std::vector<std::uint8_t>(block, block + sizeof(block))},
        {"collectibles of planet 31 level 49",
         [](ProfileSaveData& r) { r.SetLevelCollectibles(31, 49, 7); },
         1540392 + 31 * 50 + 49,
         {7}},
        {"first coin",
         [](ProfileSaveData& r) { r.SetCoin(0x12, 0x34, 0xA1B2C3D4, 1); },
         1541992,
         {0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x01, 0x34, 0x12}},
        {"coin entry 511",
         [](ProfileSaveData& r) { r.SetCoinInfo(511, 9, 8, 2); },
         1541992 + 511 * 8 + 4,
         {0x00, 0x02, 0x08, 0x09}},
        {"profile name", [](ProfileSaveData& r) { r.SetProfileName("Ann"); }, 1546216, {'A', 'n', 'n'}},
        {"crates respawned",
         [](ProfileSaveData& r) { r.m_NumCratesRespawned = 0x01020304; },
         1546228,
         {0x04, 0x03, 0x02, 0x01}},
        {"spike-ball kills",
         [](ProfileSaveData& r) { r.m_NumSpikeBallKills = 0xA0B0C0D0; },
         1546248,
         {0xD0, 0xC0, 0xB0, 0xA0}},
        {"volumes and modified",
         [](ProfileSaveData& r)
         {
             // The music volume, the sound volume and the modified flag are neighbours, at
             // 1546252, 1546253 and 1546254, so one case covers all three.
             r.m_MusicVolume = 30;
             r.m_SoundVolume = 100;
             r.SetModified(true);
         },
         1546252,
         {30, 100, 1}},
        {"first tutorial", [](ProfileSaveData& r) { r.m_FirstTutorialPlayed = 1; }, 1546255, {1}},
        {"end_tuto_displayed",
         [](ProfileSaveData& r) { r.SetBooleanSetting(2, true); },
         1546254,
         {1, 0, 0, 0, 1}},
    };
    for (const ByteCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto record = NewRecord();
        c.Write(*record);
        // The modified flag has its own case; the other writes may raise it.
        if (c.Offset + c.Bytes.size() <= offsetof(ProfileSaveData, m_Modified) ||
            c.Offset > offsetof(ProfileSaveData, m_Modified))
            record->m_Modified = 0;
        // Filled in rising order, the order in which NonZeroOffsets reports, so the two lists can
        // be compared directly.
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < c.Bytes.size(); ++i)
        {
            EXPECT_EQ(RecordBytes(*record)[c.Offset + i], c.Bytes[i]) << "byte " << i;
            if (c.Bytes[i] != 0)
                expected.push_back(c.Offset + i);
        }
        // The loop above proves that the right bytes arrived; this proves that nothing else in the
        // record changed.
        EXPECT_EQ(NonZeroOffsets(*record), expected);
    }
}

// Reset has to wipe as well as fill in defaults: a score and a replay size are written first, and
// neither they nor the slot's modified flag may survive in the final list of offsets.
TEST(ProfileSaveData, ANewRecordIsZeroAndResetGivesTheNewProfileDefaults)
{
    auto record = NewRecord();
    EXPECT_TRUE(NonZeroOffsets(*record).empty());
    EXPECT_FALSE(record->IsModified());

    record->SetLevelScore(4, 4, 900);
    record->m_Replays[0].SetSize(12);
    record->Reset();
    EXPECT_EQ(record->m_MusicVolume, 30);
    EXPECT_EQ(record->m_SoundVolume, 100);
    EXPECT_TRUE(record->IsModified());
    EXPECT_TRUE(record->IsLevelUnlocked(0, 0));
    EXPECT_TRUE(record->IsLevelUnlocked(3, 0));
    // The list of offsets below only tells that the row's byte is not zero, so this is the check
    // that the first level's neighbour stays locked.
    EXPECT_FALSE(record->IsLevelUnlocked(0, 1));
    // In order: the first level of planet 0, the first level of planet 3 (3 rows of 7 bytes
    // further, 1539281), the music volume, the sound volume and the modified flag.
    const std::vector<std::size_t> defaults = {1539260, 1539260 + 3 * 7, 1546252, 1546253, 1546254};
    EXPECT_EQ(NonZeroOffsets(*record), defaults);
}

// A case of the modified flag: Prepare sets up the starting values, the flag is cleared, and Apply
// is the one operation judged.
struct ModifiedCase
{
    const char* Name;
    Operation Prepare;
    Operation Apply;
    // The expected answer of IsModified, which also takes in the replay slots' own flags.
    bool Modifies;
};

// Stands in as Prepare for cases that start from a zeroed record; an empty std::function would
// throw when called.
void Nothing(ProfileSaveData&) {}

// Which operations raise the modified flag: changes only, except the boolean settings (always) and the
// leaderboards and coins (never).
TEST(ProfileSaveData, TheModifiedFlagFollowsEachOperationsRule)
{
    const std::uint8_t block[ProfileSaveData::LeaderboardSize] = {1, 2, 3};
    // A setter compares its argument with what is stored, which explains the score above 16 bits:
    // 70000 is kept as 4464, so writing 70000 again still counts as a change. The replay cases go
    // through the slot's flag: an accepted size raises it, a refused one does not.
    const ModifiedCase cases[] = {
        {"score changed", Nothing, [](ProfileSaveData& r) { r.SetLevelScore(0, 1, 10); }, true},
        {"score the same", [](ProfileSaveData& r) { r.SetLevelScore(0, 1, 10); },
         [](ProfileSaveData& r) { r.SetLevelScore(0, 1, 10); }, false},
        {"score above 16 bits, again", [](ProfileSaveData& r) { r.SetLevelScore(0, 1, 70000); },
         [](ProfileSaveData& r) { r.SetLevelScore(0, 1, 70000); }, true},
        {"collectibles changed", Nothing, [](ProfileSaveData& r) { r.SetLevelCollectibles(2, 3, 4); }, true},
        {"collectibles the same", [](ProfileSaveData& r) { r.SetLevelCollectibles(2, 3, 4); },
         [](ProfileSaveData& r) { r.SetLevelCollectibles(2, 3, 4); }, false},
        {"level unlocked", Nothing, [](ProfileSaveData& r) { r.SetLevelUnlocked(5, 49, true); }, true},
        {"level already unlocked", [](ProfileSaveData& r) { r.SetLevelUnlocked(5, 49, true); },
         [](ProfileSaveData& r) { r.SetLevelUnlocked(5, 49, true); }, false},
        {"level locked again", [](ProfileSaveData& r) { r.SetLevelUnlocked(5, 49, true); },
         [](ProfileSaveData& r) { r.SetLevelUnlocked(5, 49, false); }, true},
        {"tutorial unlocked", Nothing, [](ProfileSaveData& r) { r.SetTutorialUnlocked(7, true); }, true},
        {"tutorial the same", Nothing, [](ProfileSaveData& r) { r.SetTutorialUnlocked(7, false); }, false},
        {"cut-scene unlocked", Nothing, [](ProfileSaveData& r) { r.SetCutSceneUnlocked(31, true); }, true},
        {"cut-scene the same", [](ProfileSaveData& r) { r.SetCutSceneUnlocked(31, true); },
         [](ProfileSaveData& r) { r.SetCutSceneUnlocked(31, true); }, false},
        {"achievement percent changed", Nothing, [](ProfileSaveData& r) { r.SetAchievementPercent(9, 50); },
         true},
        {"achievement percent the same", [](ProfileSaveData& r) { r.SetAchievementPercent(9, 50); },
         [](ProfileSaveData& r) { r.SetAchievementPercent(9, 50); }, false},
        {"synchronised changed", Nothing, [](ProfileSaveData& r) { r.SetAchievementSynchronized(9, true); },
         true},
        {"synchronised the same", Nothing, [](ProfileSaveData& r) { r.SetAchievementSynchronized(9, false); },
         false},
        {"leaderboard changed", Nothing, [&](ProfileSaveData& r) { r.SetLeaderboardData(0, block); }, false},
        {"coin added", Nothing, [](ProfileSaveData& r) { r.SetCoin(1, 0, 77, 1); }, false},
        {"coin info", Nothing, [](ProfileSaveData& r) { r.SetCoinInfo(3, 1, 0, 2); }, false},
        {"boolean setting changed", Nothing, [](ProfileSaveData& r) { r.SetBooleanSetting(0, true); }, true},
        {"boolean setting the same", [](ProfileSaveData& r) { r.SetBooleanSetting(0, true); },
         [](ProfileSaveData& r) { r.SetBooleanSetting(0, true); }, true},
        {"name changed", Nothing, [](ProfileSaveData& r) { r.SetProfileName("Zoe"); }, true},
        {"name the same", [](ProfileSaveData& r) { r.SetProfileName("Zoe"); },
         [](ProfileSaveData& r) { r.SetProfileName("Zoe"); }, false},
        {"copied", Nothing, [](ProfileSaveData& r) { r.CopyFrom(*NewRecord()); }, true},
        {"copied from itself", Nothing, [](ProfileSaveData& r) { r.CopyFrom(r); }, true},
        {"reset", Nothing, [](ProfileSaveData& r) { r.Reset(); }, true},
        {"replay size", Nothing, [](ProfileSaveData& r) { r.m_Replays[2].SetSize(100); }, true},
        {"replay too big", Nothing, [](ProfileSaveData& r) { r.m_Replays[2].SetSize(512000); }, false},
    };
    // The refused replay size writes a message to the log.
    TestSupport::LogCapture log;
    for (const ModifiedCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto record = NewRecord();
        c.Prepare(*record);
        // This clears the slots' flags too, so whatever Prepare raised is gone and the result
        // below comes from Apply alone.
        record->SetModified(false);
        c.Apply(*record);
        EXPECT_EQ(record->IsModified(), c.Modifies);
    }
}

// IsModified combines the record's flag with those of the replay slots, while m_Modified itself
// stays 0 when only a slot has changed. Code that reads m_Modified directly would miss a changed
// replay.
TEST(ProfileSaveData, AReplaySlotAloneMakesTheRecordModified)
{
    auto record = NewRecord();
    record->m_Replays[1].m_Modified = 1;
    EXPECT_TRUE(record->IsModified());
    EXPECT_EQ(record->m_Modified, 0);

    record->SetModified(true);
    EXPECT_EQ(record->m_Replays[0].m_Modified, 0) << "true raises the record's own flag only";
    // Both the record's flag and slot 1's are up at this point, so clearing has to reach both.
    record->SetModified(false);
    EXPECT_FALSE(record->IsModified());
    for (const ProfileSaveData::ReplaySlot& slot : record->m_Replays)
        EXPECT_EQ(slot.m_Modified, 0);
}

// Values too large for their field are cut, not clamped or refused: 70000 - 65536 = 4464 and 300 -
// 256 = 44.
TEST(ProfileSaveData, ScoresKeepTheirLowSixteenBitsAndCollectiblesTheirLowEight)
{
    auto record = NewRecord();
    record->SetLevelScore(9, 49, 70000);
    EXPECT_EQ(record->GetLevelScore(9, 49), 4464);
    record->SetLevelCollectibles(9, 49, 300);
    EXPECT_EQ(record->GetLevelCollectibles(9, 49), 44);
}

// One byte holds both values: the low seven bits are the percent and the top bit is the
// synchronised mark. Each setter must keep the other's part, so going from 20 to 40 percent with
// the mark set turns 0x94 into 0xA8.
TEST(ProfileSaveData, AchievementPercentKeepsTheSynchronisedBit)
{
    auto record = NewRecord();
    record->SetAchievementPercent(12, 20);
    record->SetAchievementSynchronized(12, true);
    record->SetAchievementPercent(12, 40);
    EXPECT_EQ(record->GetAchievementPercent(12), 40);
    EXPECT_TRUE(record->IsAchievementSynchronized(12));
    EXPECT_EQ(record->m_Achievements[12], 0x80 | 40);

    // A percent beyond 0..100 is clamped rather than spilling into the synchronised bit.
    record->SetAchievementPercent(12, 250);
    // Unclamped, 250 is 0xFA and has the top bit set itself, so it could not be told apart from a
    // synchronised entry.
    EXPECT_EQ(record->m_Achievements[12], 0x80 | 100);
    record->SetAchievementPercent(12, -5);
    EXPECT_EQ(record->m_Achievements[12], 0x80);
}

TEST(ProfileSaveData, AChangedLeaderboardBlockIsCopiedWithoutMarkingTheRecord)
{
    auto record = NewRecord();
    std::uint8_t block[ProfileSaveData::LeaderboardSize] = {};
    // The only mark is in the last of the 24 bytes, so a copy that stops early is noticed.
    block[23] = 9;
    record->SetLeaderboardData(31, block);
    EXPECT_EQ(std::memcmp(record->GetLeaderboardData(31), block, sizeof(block)), 0);
    // IsModified does not tell that a leaderboard changed; a caller that needs the record written
    // for it has to raise the flag itself.
    EXPECT_FALSE(record->IsModified());
}

// New ids take the first free entry, so the three coins sit at 0, 1 and 2. The second argument of
// FindCoin asks for that free entry when the id is not found; with false the answer is then -1.
TEST(ProfileSaveData, CoinsAreFoundRewrittenInPlaceAndCounted)
{
    auto record = NewRecord();
    record->SetCoin(1, 0, 100, ProfileSaveData::CoinEntry::NotPicked);
    record->SetCoin(1, 5, 200, ProfileSaveData::CoinEntry::Picked);
    record->SetCoin(2, 0, 300, ProfileSaveData::CoinEntry::NotPicked);
    EXPECT_EQ(record->FindCoin(200, false), 1);
    EXPECT_EQ(record->FindCoin(999, true), 3) << "the first free entry";
    EXPECT_EQ(record->FindCoin(999, false), -1);
    EXPECT_EQ(record->FindCoin(0, false), -1) << "id 0 is no coin";
    EXPECT_EQ(record->FindCoin(0, true), 3);

    // Id 100 already sits in entry 0, so that entry gets the new group, position and state, and
    // its old group 1 loses a coin.
    record->SetCoin(3, 7, 100, ProfileSaveData::CoinEntry::Picked);
    EXPECT_EQ(record->FindCoin(100, false), 0);
    EXPECT_EQ(record->FindCoin(0, true), 3) << "rewritten in place, no entry added";
    // The group is the top byte, then the second argument of SetCoin, then the state, with the
    // lowest byte zero: 0x03070100 here.
    EXPECT_EQ(record->GetCoinInfo(0), (3u << 24) | (7u << 16) | (1u << 8));

    // The second argument picks which coins are counted, the picked ones or the others. Group 1 is
    // left with coin 200 alone, which is picked.
    EXPECT_EQ(record->CountCoins(1, true), 1);
    EXPECT_EQ(record->CountCoins(1, false), 0);
    EXPECT_EQ(record->CountCoins(2, false), 1);
    EXPECT_EQ(record->CountCoins(3, true), 1);
}

TEST(ProfileSaveData, AFullCoinTableTakesNoEntryAndTouchesNoNeighbour)
{
    auto record = NewRecord();
    for (int i = 0; i < ProfileSaveData::NumCoins; ++i)
        record->SetCoin(1, 0, 1000 + i, ProfileSaveData::CoinEntry::Picked);
    // With all 512 entries used there is no free one to offer, so even a search that allows a free
    // entry gives -1 and SetCoin must cope with that.
    EXPECT_EQ(record->FindCoin(0, true), -1);
    EXPECT_EQ(record->CountCoins(1, true), ProfileSaveData::NumCoins);

    TestSupport::LogCapture log;
    record->SetCoin(1, 0, 5, ProfileSaveData::CoinEntry::Picked);
    EXPECT_EQ(record->FindCoin(5, false), -1);
    EXPECT_TRUE(log.Contains(
        "WARNING> ProfileSaveData::SetCoin: the 512 coin entries are full; coin 5 is not kept\n"))
        << log.Text();
    // An entry written past index 511 would begin at 1541992 + 512 * 8 = 1546088, ahead of the
    // profile name at 1546216. The reserved bytes must still be zero, as in a new record.
    for (std::uint8_t byte : record->m_Reserved)
        EXPECT_EQ(byte, 0);
    // An id already there is still rewritten.
    record->SetCoin(4, 0, 1511, ProfileSaveData::CoinEntry::NotPicked);
    // Id 1511 is 1000 + 511, the very last entry, so the search has to cover the whole table
    // before it reports it full.
    EXPECT_EQ(record->m_Coins[511].m_Group, 4);
}

// Names are compared whole and with their case: a capital, a missing letter or a trailing space
// gives -1, the same answer as an unknown name.
TEST(ProfileSaveData, PlanetRowsMatchNamesExactly)
{
    const std::pair<const char*, int> cases[] = {
        {"mountains", 0}, {"ice", 1},         {"space", 2},   {"DSmountains", 3}, {"mountains2", 4},
        {"ice2", 6},      {"DSspace", 8},     {"space2", 9},  {"", 10},           {"Mountains", -1},
        {"mountain", -1}, {"mountains ", -1}, {"jungle", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileSaveData::GetPlanetIndex(c.first), c.second) << '"' << c.first << '"';

    // Rows without a bonus and rows outside 0..31 both give 0, so the -1 of an unknown planet name
    // can be passed on without a check.
    const std::pair<int, int> bonuses[] = {{0, 15000}, {1, 20000}, {2, 25000}, {3, 15000}, {9, 15000},
                                           {10, 0},    {31, 0},    {-1, 0},    {32, 0}};
    for (const auto& c : bonuses)
        EXPECT_EQ(ProfileSaveData::GetUnlockBonusScore(c.first), c.second) << "row " << c.first;
}

TEST(ProfileSaveData, AReplayOfItsSlotsSizeOrMoreIsRefusedAndLeavesTheSlot)
{
    auto record = NewRecord();
    ProfileSaveData::ReplaySlot& slot = record->m_Replays[0];
    // The limit is strict: 511999 is the largest size taken, although the data area holds 512000
    // bytes.
    slot.SetSize(511999);
    EXPECT_EQ(slot.m_Size, 511999u);
    EXPECT_EQ(slot.m_Modified, 1);

    // Lowered so that a refused size which still raised the flag would show.
    slot.m_Modified = 0;
    TestSupport::LogCapture log;
    slot.SetSize(512000);
    EXPECT_EQ(log.Text(), "Replay is too big (trying to save 512000 bytes in a slot of 512000 bytes)\n");
    EXPECT_EQ(slot.m_Size, 511999u);
    EXPECT_EQ(slot.m_Modified, 0);
}

// The player types the name: it keeps at most 11 bytes and never splits a UTF-8 character.
TEST(ProfileSaveData, ProfileNamesKeepElevenBytesOnACharacterBoundary)
{
    // Eleven bytes leave room for the terminator in the twelve-byte field. When the cut falls
    // inside a character, the whole character is dropped: the seven two-byte characters take 14
    // bytes, byte 11 would be half of the sixth, and ten bytes are kept. A zero byte inside the
    // string ends the name; that case gives its length of 5 because a plain literal would already
    // stop at the zero.
    const std::pair<std::string, std::string> cases[] = {
        {"Ann", "Ann"},
        {"", ""},
        {"Abcdefghijk", "Abcdefghijk"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJK"},
        // Seven two-byte characters: five fit.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        // Ten letters and a three-byte euro sign: the sign goes whole.
        {"abcdefghij\xE2\x82\xAC", "abcdefghij"},
        // Four-byte characters: two fit in eight bytes.
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        auto record = NewRecord();
        // This counter starts right behind the name, at 1546216 + 12 = 1546228, so a name written
        // too long would make it non-zero.
        record->m_NumCratesRespawned = 0;
        record->SetProfileName(c.first);
        EXPECT_EQ(record->GetProfileName(), c.second);
        EXPECT_EQ(record->m_ProfileName[c.second.size()], '\0');
        EXPECT_EQ(record->m_NumCratesRespawned, 0u);
    }
}

// A record from storage may hold names without a terminator. The field after each name is filled
// with non-zero bytes, so a reader that runs on to the next zero byte would return more than
// twelve characters.
TEST(ProfileSaveData, NamesOfALoadedRecordAreReadWithinTheirTwelveBytes)
{
    auto record = NewRecord();
    std::memset(record->m_ProfileName, 'x', sizeof(record->m_ProfileName));
    record->m_NumCratesRespawned = 0x41414141;
    std::memset(record->m_Replays[1].m_Name, 'r', sizeof(record->m_Replays[1].m_Name));
    record->m_Replays[1].m_Size = 0x42424242;
    EXPECT_EQ(record->GetProfileName(), std::string(12, 'x'));
    EXPECT_EQ(record->m_Replays[1].GetName(), std::string(12, 'r'));

    // Renaming such a record stores a terminated name again.
    record->SetProfileName("Max");
    // The old name filled all twelve bytes, so without a fresh terminator this would read as Max
    // followed by nine x.
    EXPECT_EQ(record->GetProfileName(), "Max");
    EXPECT_EQ(record->m_NumCratesRespawned, 0x41414141u);
}

// Indices out of range read as nothing and write nothing: every byte of the record stays.
TEST(ProfileSaveData, IndicesOutOfRangeTouchNothing)
{
    const std::uint8_t block[ProfileSaveData::LeaderboardSize] = {7, 7, 7};
    // Each index has to be checked by itself, not just the resulting position. Scores lie at
    // planet * 50 + level, so level 50 of planet 0 would hit level 0 of planet 1, and level -1 of
    // planet 1 would hit level 49 of planet 0. An unlock row has 56 bits for 50 levels, so level
    // 50 would land in a spare bit of its own row and still must be refused.
    const std::pair<const char*, Operation> writes[] = {
        {"score of planet -1", [](ProfileSaveData& r) { r.SetLevelScore(-1, 0, 5); }},
        {"score of planet 32", [](ProfileSaveData& r) { r.SetLevelScore(32, 0, 5); }},
        {"score of level 50", [](ProfileSaveData& r) { r.SetLevelScore(0, 50, 5); }},
        {"score of level -1", [](ProfileSaveData& r) { r.SetLevelScore(1, -1, 5); }},
        {"collectibles of level 50", [](ProfileSaveData& r) { r.SetLevelCollectibles(31, 50, 5); }},
        {"unlock level 50", [](ProfileSaveData& r) { r.SetLevelUnlocked(0, 50, true); }},
        {"unlock planet -1", [](ProfileSaveData& r) { r.SetLevelUnlocked(-1, 0, true); }},
        {"tutorial 64", [](ProfileSaveData& r) { r.SetTutorialUnlocked(64, true); }},
        {"tutorial -1", [](ProfileSaveData& r) { r.SetTutorialUnlocked(-1, true); }},
        {"cut-scene 32", [](ProfileSaveData& r) { r.SetCutSceneUnlocked(32, true); }},
        {"achievement 128", [](ProfileSaveData& r) { r.SetAchievementPercent(128, 50); }},
        {"achievement -1 synchronised", [](ProfileSaveData& r) { r.SetAchievementSynchronized(-1, true); }},
        {"leaderboard 32", [&](ProfileSaveData& r) { r.SetLeaderboardData(32, block); }},
        {"leaderboard -1", [&](ProfileSaveData& r) { r.SetLeaderboardData(-1, block); }},
        {"coin entry 512", [](ProfileSaveData& r) { r.SetCoinInfo(512, 1, 1, 1); }},
        {"coin entry -1", [](ProfileSaveData& r) { r.SetCoinInfo(-1, 1, 1, 1); }},
        {"coin id 0", [](ProfileSaveData& r) { r.SetCoin(1, 1, 0, 1); }},
        {"boolean setting 3", [](ProfileSaveData& r) { r.SetBooleanSetting(3, true); }},
        {"boolean setting -1", [](ProfileSaveData& r) { r.SetBooleanSetting(-1, true); }},
    };
    // Reset gives the reference some non-zero bytes, so a refused write that cleared something
    // would be noticed as well.
    auto reference = NewRecord();
    reference->Reset();
    reference->SetModified(false);
    TestSupport::LogCapture log;
    for (const auto& write : writes)
    {
        SCOPED_TRACE(write.first);
        auto record = NewRecord();
        record->CopyFrom(*reference);
        // CopyFrom raises the modified flag, which the reference has lowered; left up, it would
        // make the records differ before the write is tried.
        record->SetModified(false);
        // Otherwise a warning from the case before could satisfy the check for this one.
        log.Clear();
        write.second(*record);
        // The modified flag is compared too, so a refused boolean setting must not raise it,
        // though an accepted one does every time.
        EXPECT_TRUE(SameBytes(*record, *reference));
        EXPECT_TRUE(log.Contains("WARNING> ProfileSaveData::")) << log.Text();
    }

    const ProfileSaveData& r = *reference;
    EXPECT_EQ(r.GetLevelScore(-1, 0), 0);
    EXPECT_EQ(r.GetLevelScore(0, 50), 0);
    EXPECT_EQ(r.GetLevelCollectibles(32, 0), 0);
    EXPECT_FALSE(r.IsLevelUnlocked(-1, 0));
    EXPECT_FALSE(r.IsLevelUnlocked(3, 50));
    EXPECT_FALSE(r.IsTutorialUnlocked(64));
    EXPECT_FALSE(r.IsCutSceneUnlocked(-1));
    EXPECT_EQ(r.GetAchievementPercent(128), 0);
    EXPECT_FALSE(r.IsAchievementSynchronized(-1));
    const std::uint8_t zeros[ProfileSaveData::LeaderboardSize] = {};
    // Out of range, the leaderboard getter still returns a pointer to 24 readable zero bytes, so
    // callers can read the block without testing for null.
    EXPECT_EQ(std::memcmp(r.GetLeaderboardData(32), zeros, sizeof(zeros)), 0);
    EXPECT_EQ(r.GetCoinInfo(512), 0u);
    EXPECT_FALSE(r.GetBooleanSetting(3));
}

} // namespace
