// Checkpoints of a playing level: when the game writes one, what it holds, and how a restore reads it
// back, in either byte order and from streams that are short, cut or hold records it cannot place.
#include "Cam/CameraManager.h"
#include "Entities/EntitiesManager.h"
#include "System/AutoMemStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "support/CheckpointCounterPiece.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"
#include "support/LevelRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{

using GameTest::CheckpointCounterPiece;

// Zones 0 to 2 side by side and a counter of each mini-level, in that order.
constexpr System::EntityId CheckpointZone = 0x7E575000;
// Base id: the counter of mini-level k is this plus k.
constexpr System::EntityId CheckpointCounter = 0x7E575010;
constexpr int CheckpointZones = 3;
// Second word of a counter's record, after the entity id and before the counter's value.
constexpr std::uint32_t CounterClass = 0x7E57C002;

void BuildCheckpointLevel(GameTest::LevelBuilder& builder)
{
    for (int k = 0; k < CheckpointZones; ++k)
    {
        // Zone k is 50 wide and starts at -90 + 60k: -90 to -40, -30 to 20 and 30 to 80, with gaps
        // of 10.
        builder.AddZone(CheckpointZone + static_cast<System::EntityId>(k), k,
                        Math::Vec2(-90.0f + 60.0f * static_cast<float>(k), -20.0f), Math::Vec2(50.0f, 80.0f),
                        1);
    }
    for (int k = 0; k < CheckpointZones; ++k)
        builder.AddCounter(CheckpointCounter + static_cast<System::EntityId>(k), k);
    builder.Flush();
}

// The float's raw bits, since a checkpoint stores the time as a 32-bit word; memcpy gets them
// without breaking the aliasing rules.
std::uint32_t Bits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The words written in the machine's order, or each reversed for a stream flagged as swapped.
void WriteWords(System::AutoMemStream& stream, std::initializer_list<std::uint32_t> words, bool swapped)
{
    stream.Clear();
    stream.SetByteSwap(swapped);
    for (std::uint32_t word : words)
    {
        // The flag and the reversal go together: with the flag alone the reader would reverse
        // words that are already in machine order.
        const std::uint32_t stored = swapped ? __builtin_bswap32(word) : word;
        stream.Write(&stored, sizeof(stored));
    }
}

std::vector<std::uint32_t> Words(const System::AutoMemStream& stream)
{
    // Takes the words in machine order and drops a tail shorter than four bytes. The check below
    // keeps memcpy from being handed the null pointer an empty vector may return.
    std::vector<std::uint32_t> words(stream.GetSize() / 4);
    if (!words.empty())
        std::memcpy(words.data(), stream.GetMemory(), words.size() * 4);
    return words;
}

// m_Play refers to m_Rig, so the rig is declared first and destroyed last. Each test starts and
// stops levels itself; the stream in m_Play carries over into the next Play, which lets a test
// write a checkpoint before the level exists.
class GameCheckpointsTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.Ok()); }

    CheckpointCounterPiece& Counter(int k)
    {
        // Use between Play and Stop only: the result of the lookup is not checked, and the
        // counters belong to the level being played.
        return *static_cast<CheckpointCounterPiece*>(
            m_Rig.Manager().QueryEntity(CheckpointCounter + static_cast<System::EntityId>(k)));
    }
    Vorn::Game& Game() { return m_Play.Game(); }

    // Plays to mini-level `id` (the current zone switched, the game waiting for the player).
    void PlayTo(int id)
    {
        // The first step enters mini-level 0; a change is carried out by the step after the
        // request. A failed ASSERT leaves just this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        m_Play.Play();
        m_Play.Step();
        if (id == 0)
            return;
        Game().ChangeMiniLevel(id);
        m_Play.Step();
        ASSERT_EQ(Game().GetCurrentMiniLevelId(), id);
    }

    GameTest::LevelRig m_Rig;
    GameTest::LevelPlay m_Play{m_Rig, &BuildCheckpointLevel};
};

// A save waits for the pieces of the mini-level just entered and ignores those of others. While it
// waits, nothing is written and the checkpointed id stays 0.
TEST_F(GameCheckpointsTest, AMiniLevelIsCheckpointedOnceAtTheFirstStepItsOwnPiecesAreReady)
{
    const struct
    {
        const char* Name;
        bool Ready[CheckpointZones];
        bool Saved;
    } cases[] = {
        {"all ready", {true, true, true}, true},
        {"its own piece waits", {true, false, true}, false},
        {"another mini-level's piece does not hold it", {false, true, false}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        m_Play.Stream().Clear();
        m_Play.Play();
        for (int k = 0; k < CheckpointZones; ++k)
            Counter(k).Ready = c.Ready[k];
        m_Play.Step();
        EXPECT_EQ(m_Play.Stream().GetSize(), 0u) << "mini-level 0 needs none";
        Game().ChangeMiniLevel(1);
        m_Play.Steps(3);
        EXPECT_EQ(m_Play.Stream().GetSize() > 0, c.Saved);
        EXPECT_EQ(Game().GetCheckpointedMiniLevelId(), c.Saved ? 1 : 0);
        // Ready at last: the next step saves, and only that one.
        Counter(1).Ready = true;
        m_Play.Steps(3);
        // One save in each case: where the first three steps had saved already, three more add
        // nothing.
        EXPECT_EQ(Counter(1).SaveCount, 1);
        EXPECT_EQ(Game().GetCheckpointedMiniLevelId(), 1);
        m_Play.Stop();
    }
}

// A checkpoint is the mini-level id and the time's bits, then entity id, class id and the piece's
// own data for each piece that saves. With one counter saving, that is 2 + 3 = 5 words.
TEST_F(GameCheckpointsTest, ACheckpointHoldsTheMiniLevelTheTimeAndARecordPerPieceThatSaves)
{
    const struct
    {
        const char* Name;
        bool Saves[CheckpointZones];
    } cases[] = {
        {"every piece", {true, true, true}},
        {"one piece", {false, true, false}},
        {"no piece: the eight-byte head", {false, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // What an earlier level left in the stream goes.
        WriteWords(m_Play.Stream(), {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, false);
        // The 16 words above are more than the largest checkpoint here, 2 + 3 * 3 = 11, so a save
        // that kept old content would show a tail.
        ASSERT_NO_FATAL_FAILURE(PlayTo(2));
        for (int k = 0; k < CheckpointZones; ++k)
        {
            Counter(k).Saves = c.Saves[k];
            Counter(k).Counter = 100u + static_cast<std::uint32_t>(k);
        }
        TestSupport::LogCapture log;
        Game().SaveCheckpoint();
        // No step runs between the save and this read, so the play time is still the one that was
        // saved.
        std::vector<std::uint32_t> expected = {2, Bits(Game().GetElapsedPlayTime())};
        for (int k = 0; k < CheckpointZones; ++k)
        {
            if (c.Saves[k])
                expected.insert(expected.end(), {CheckpointCounter + static_cast<std::uint32_t>(k),
                                                 CounterClass, 100u + static_cast<std::uint32_t>(k)});
        }
        EXPECT_EQ(Words(m_Play.Stream()), expected);
        EXPECT_TRUE(log.Contains("Saving checkpoint...\nCheckpoint saved\n"));
        m_Play.Stop();
    }
}

// The stream holds a head of two words and two records of three, 8 * 4 = 32 bytes. It is restored
// twice, so a restore must read from the start and not from where the last one stopped.
TEST_F(GameCheckpointsTest, ARestoreReadsEveryWordInTheStreamsByteOrderAndPutsTheMiniLevelBack)
{
    for (const bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        WriteWords(
            m_Play.Stream(),
            {2, Bits(12.5f), CheckpointCounter, CounterClass, 5, CheckpointCounter + 2, CounterClass, 7},
            swapped);
        m_Play.Play();
        for (int restore = 0; restore < 2; ++restore)
        {
            const std::int32_t gameTime = 1234 + restore;
            TestSupport::LogCapture log;
            Game().RestoreCheckpoint(gameTime);
            EXPECT_TRUE(log.Contains("Restoring checkpoint...\n"));
            EXPECT_TRUE(log.Contains("Checkpoint restored\n"));
            EXPECT_EQ(Game().GetGameTime(), gameTime);
            EXPECT_EQ(Game().GetElapsedPlayTime(), 12.5f);
            EXPECT_EQ(Counter(0).Counter, 5u);
            EXPECT_EQ(Counter(1).Counter, 0u) << "no record";
            EXPECT_EQ(Counter(2).Counter, 7u);
            EXPECT_EQ(Counter(0).LoadCount, restore + 1);
            // Cleared so that the 5 found after the second restore must have been read then.
            Counter(0).Counter = 0;
        }
        EXPECT_EQ(Game().GetRequestedMiniLevelId(), 2);
        // Already equal to the mini-level about to be entered, so the steps below have no save to
        // make.
        EXPECT_EQ(Game().GetCheckpointedMiniLevelId(), 2);
        EXPECT_FALSE(Game().HasPlayerControl()) << "the mini-level waits for its start";
        Vorn::GameCameraMode* scroll = m_Rig.Page().GetGameCameraMode();
        EXPECT_EQ(m_Rig.Page().GetCameras().GetCurrentMode(), scroll) << "at once, no blend";
        EXPECT_EQ(m_Rig.Page().GetCameras().GetPendingMode(), nullptr);
        EXPECT_EQ(scroll->GetZoom(), 0.0f);

        m_Play.Steps(2);
        EXPECT_EQ(Game().GetCurrentMiniLevelId(), 2);
        EXPECT_EQ(Counter(2).SaveCount, 0) << "the restored mini-level is not saved again";
        EXPECT_EQ(m_Play.Stream().GetSize(), 32u) << "a restore leaves the stream";
        Game().StartMiniLevel();
        EXPECT_TRUE(Game().HasPlayerControl());
        m_Play.Stop();
    }
    m_Play.Stream().SetByteSwap(false);
}

// The search for a record's entity starts at the last matched piece, that piece included, and runs
// forward. So a repeated piece is found again, but one earlier in the list is missed. A record
// carries no length, so after a miss the start of the next one is unknown and the rest is dropped.
TEST_F(GameCheckpointsTest, RecordsAreMatchedFromThePreviousMatchOnAndTheFirstMissEndsTheReading)
{
    const std::uint32_t first = CheckpointCounter;
    const std::uint32_t third = CheckpointCounter + 2;
    const struct
    {
        const char* Name;
        std::vector<std::uint32_t> Records;
        std::uint32_t Counters[CheckpointZones];
        bool Warned;
    } cases[] = {
        {"in list order", {first, CounterClass, 5, third, CounterClass, 7}, {5, 0, 7}, false},
        {"the class id is not compared", {first, 0xDEADBEEF, 5}, {5, 0, 0}, false},
        {"one piece twice", {third, CounterClass, 7, third, CounterClass, 8}, {0, 0, 8}, false},
        {"an earlier piece after a later one",
         {third, CounterClass, 7, first, CounterClass, 5},
         {0, 0, 7},
         true},
        {"an unknown entity", {0x7E57FFFF, CounterClass, 5, first, CounterClass, 5}, {0, 0, 0}, true},
        {"a cut record head", {first, CounterClass, 5, third}, {5, 0, 0}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        System::AutoMemStream& stream = m_Play.Stream();
        WriteWords(stream, {1, Bits(3.0f)}, false);
        stream.Write(c.Records.data(), c.Records.size() * 4);
        m_Play.Play();
        TestSupport::LogCapture log;
        Game().RestoreCheckpoint(10);
        for (int k = 0; k < CheckpointZones; ++k)
            EXPECT_EQ(Counter(k).Counter, c.Counters[k]) << k;
        EXPECT_EQ(log.Contains("WARNING> "), c.Warned);
        EXPECT_TRUE(log.Contains("Checkpoint restored\n")) << "the restore goes on";
        EXPECT_EQ(Game().GetCheckpointedMiniLevelId(), 1);
        m_Play.Stop();
    }
}

// The head is 8 bytes, so 7 is the longest stream that must be refused. The bytes start with a 2:
// had the head been used in part, the level would go to mini-level 2 instead of staying at 0.
TEST_F(GameCheckpointsTest, AStreamShorterThanItsHeadRestartsTheLevelFromTheBeginning)
{
    for (const std::uint64_t size : {0u, 4u, 7u})
    {
        SCOPED_TRACE(size);
        System::AutoMemStream& stream = m_Play.Stream();
        stream.Clear();
        const std::uint8_t bytes[8] = {2, 0, 0, 0, 1, 1, 1, 1};
        stream.Write(bytes, size);
        ASSERT_NO_FATAL_FAILURE(PlayTo(0));
        // Lets play time pass, which the restart has to put back to 0. Mini-level 0 writes no
        // checkpoint, so the short stream is still in place.
        m_Play.Steps(10);
        TestSupport::LogCapture log;
        Game().RestoreCheckpoint(77);
        EXPECT_TRUE(log.Contains("No checkpoint saved yet, restarting from the beginning of the level\n"));
        EXPECT_FALSE(log.Contains("Checkpoint restored\n"));
        EXPECT_EQ(Game().GetGameTime(), 77) << "set without a checkpoint";
        EXPECT_EQ(Game().GetElapsedPlayTime(), 0.0f);
        EXPECT_EQ(Game().GetCurrentMiniLevelId(), 0);
        EXPECT_EQ(Counter(0).LoadCount, 0);
        m_Play.Stop();
    }
}

} // namespace
