// The links in the custom data block: the words of both blocks, a byte-swapped stream, every truncation,
// counts that do not fit, a target that is no action, both level forms, the editor's re-identification and
// the checkpoint record.
#include "System/AutoMemStream.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/LevelFiles.h"
#include "Vorn/SAAToggle.h"
#include "Vorn/ScriptAction.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ScriptBlockTests
{

using ScriptTest::RecordingAction;
using ScriptTest::ScriptScene;
using Vorn::ScriptAction;
using Vorn::ScriptPiece;
using Words = std::vector<std::uint32_t>;

// Writes and reads the links of a script action as 32-bit words and compares the resulting id
// lists. The data is two blocks in a row, relationships and targets first, then activators, each
// between an opening and a closing tag. Golden spells out one full example, and Bytes turns such
// words into a stream, so a test can cut, swap or alter single words. Most reads use a fresh
// action outside the scene, which works because the lists hold ids and not pieces. The later tests
// take the same links through whole level files, id remapping and the checkpoint record.
constexpr System::EntityId Action = 0x5C300001;
constexpr System::EntityId Target = 0x5C300002;
constexpr System::EntityId Guard = 0x5C300003;
constexpr System::EntityId CrateA = 0x5C300010;
constexpr System::EntityId CrateB = 0x5C300011;
// Compared with the whole log in most tests, so one damaged read has to give exactly this one
// line, even when both blocks are lost.
const char* const DamagedError =
    "ERROR> Damaged script links in a script piece of class \"ScriptAction\": its links are left empty\n";

// Two relationships, one target, one activator.
const Words Golden = {0x21C00001, 2, CrateA, CrateB, 1, Target, 0x21C0D20E, 0x51E00001, 1, Guard, 0x51E0BF32};
// Words 0 to 6 of Golden: tag, count 2, two crates, count 1, the target, tag. The other four are
// the activator block, which makes 11 words or 44 bytes.
constexpr std::size_t PieceBlockWords = 7;

// Gives the words in the machine's own byte order or with the four bytes of each reversed, as a
// machine of the other order would write them: 0x21C00001 becomes 0x0100C021.
std::vector<unsigned char> Bytes(const Words& words, bool swapped)
{
    std::vector<unsigned char> bytes(words.size() * 4);
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::uint32_t word = swapped ? __builtin_bswap32(words[i]) : words[i];
        std::memcpy(bytes.data() + 4 * i, &word, 4);
    }
    return bytes;
}

class ScriptBlockTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }

    // The action of the golden words, linked in the editor.
    ScriptAction& LinkedAction()
    {
        auto& action = m_Scene.Add<ScriptAction>(Action);
        // The order of the links is the order of the ids in the stream: CrateA has to come before
        // CrateB to match Golden.
        action.Link(&m_Scene.AddCrate(CrateA));
        action.Link(&m_Scene.AddCrate(CrateB));
        action.Link(&m_Scene.Add<RecordingAction>(Target));
        // The guard links to the action, yet its id is stored with the action, in the activator
        // list.
        m_Scene.Add<Vorn::SAAToggle>(Guard).Link(&action);
        return action;
    }

    // A fresh action that reads the bytes as a block of that size (-1: none announced).
    static void Read(ScriptAction& action, std::vector<unsigned char> bytes, int size, bool swapped)
    {
        // The stream reads straight from the vector's memory; taking the bytes by value keeps that
        // memory alive until the call returns.
        System::MemoryStream stream(bytes.data(), bytes.size(), swapped);
        action.FinalizeDeserialization(stream, size);
    }

    ScriptScene m_Scene;
    TestSupport::LogCapture m_Log;
};

TEST_F(ScriptBlockTest, TheActionWritesThePiecesBlockThenItsOwnInTheWritersOrder)
{
    ScriptAction& action = LinkedAction();
    System::AutoMemStream stream(64);
    action.FinalizeSerialization(stream);
    // Has to stop the test on a mismatch: the comparison below takes its length from the stream,
    // and longer output would be compared past the end of Golden.
    ASSERT_EQ(stream.GetSize(), Golden.size() * 4);
    EXPECT_EQ(std::memcmp(stream.GetMemory(), Bytes(Golden, false).data(), stream.GetSize()), 0);
}

TEST_F(ScriptBlockTest, TheGoldenWordsAndTheirSwappedTwinReadBackTheSameLinks)
{
    for (const bool swapped : {false, true})
    {
        // With 44 the reader knows where the data ends; with -1 it has to go by the tags. Both
        // ways must give the same lists.
        for (const int size : {int(Golden.size() * 4), -1})
        {
            SCOPED_TRACE(testing::Message() << (swapped ? "swapped" : "native") << " size " << size);
            // A fresh action per combination, so that no list can be left over from the read
            // before.
            PieceTest::Owned<ScriptAction> action(static_cast<ScriptAction*>(ScriptAction::Inst()));
            Read(*action, Bytes(Golden, swapped), size, swapped);
            EXPECT_EQ(action->GetRelationshipIds(), ScriptPiece::IdList({CrateA, CrateB}));
            EXPECT_EQ(action->GetTargetIds(), ScriptPiece::IdList({Target}));
            EXPECT_EQ(action->GetActivatorIds(), ScriptPiece::IdList({Guard}));
        }
    }
    EXPECT_EQ(m_Log.Count("ERROR>"), 0);
}

TEST_F(ScriptBlockTest, EveryTruncationLeavesTheDamagedListsEmptyWithOneErrorLine)
{
    // Cuts after 0 to 10 words; the full 11 are left to the test above.
    for (std::size_t words = 0; words < Golden.size(); ++words)
    {
        for (const bool announced : {true, false})
        {
            SCOPED_TRACE(testing::Message() << words << " words, " << (announced ? "size given" : "size -1"));
            const Words cut(Golden.begin(), Golden.begin() + static_cast<std::ptrdiff_t>(words));
            PieceTest::Owned<ScriptAction> action(static_cast<ScriptAction*>(ScriptAction::Inst()));
            m_Log.Clear();
            // With a size given, even 0 or 7 words are damage, though they end on a block
            // boundary, because both blocks are expected inside the announced size.
            Read(*action, Bytes(cut, false), announced ? int(words * 4) : -1, false);
            // With fewer than 7 words the first block is damaged and all three lists stay empty.
            // With 7 to 10 it is whole, so two relationships and one target survive and just the
            // guard is lost.
            const bool pieceWhole = words >= PieceBlockWords;
            EXPECT_EQ(action->GetRelationshipIds().size(), pieceWhole ? 2u : 0u);
            EXPECT_EQ(action->GetTargetIds().size(), pieceWhole ? 1u : 0u);
            EXPECT_TRUE(action->GetActivatorIds().empty());
            // At -1 a block that is not there at all is no damage.
            const bool silent = !announced && (words == 0 || words == PieceBlockWords);
            EXPECT_EQ(m_Log.Text(), silent ? "" : DamagedError);
        }
    }
}

TEST_F(ScriptBlockTest, ABlockOfKnownSizeLongerThanItsWordsReadsOnlyWhatItHolds)
{
    // A size past the stream's end is bounded by the stream.
    PieceTest::Owned<ScriptAction> action(static_cast<ScriptAction*>(ScriptAction::Inst()));
    // 4096 is announced against 44 real bytes: the reader stops at the stream's end, finds all 11
    // words and reports no damage.
    Read(*action, Bytes(Golden, false), 4096, false);
    EXPECT_EQ(action->GetActivatorIds(), ScriptPiece::IdList({Guard}));
    EXPECT_EQ(m_Log.Count("ERROR>"), 0);
}

TEST_F(ScriptBlockTest, CountsThatDoNotFitAndForeignTagsReadNothing)
{
    // The counts are picked for how they fail to fit. 0x40000000 ids of 4 bytes are 2^32 bytes,
    // which is 0 in 32-bit arithmetic, so a check that multiplied in 32 bits would let it pass. In
    // the case of size 12 the block ends after the tag, the count and one id: two ids would fit
    // the 24-byte stream but not the block.
    const struct
    {
        const char* Name;
        Words Data;
        int Size;
        const char* Log;
    } cases[] = {
        {"huge relationship count", {0x21C00001, 0xFFFFFFF0u, CrateA, 0, 0x21C0D20E}, 20, DamagedError},
        {"huge target count, size -1", {0x21C00001, 0, 0x40000000u, Target, 0x21C0D20E}, -1, DamagedError},
        {"count past the block, not the stream",
         {0x21C00001, 2, CrateA, CrateB, 0, 0x21C0D20E},
         12,
         DamagedError},
        {"huge activator count",
         {0x21C00001, 0, 0, 0x21C0D20E, 0x51E00001, 0x7FFFFFFFu, 0x51E0BF32},
         28,
         DamagedError},
        // The loader stepped back over another object's tag: nothing is read.
        {"foreign tag at -1", {0x4E6F4344, 0, 0, 0}, -1, ""},
        // Inside a block of known size the tags are not compared.
        {"any tags in a sized block", {7, 1, CrateA, 0, 8, 9, 1, Guard, 10}, 36, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PieceTest::Owned<ScriptAction> action(static_cast<ScriptAction*>(ScriptAction::Inst()));
        std::vector<unsigned char> bytes = Bytes(c.Data, false);
        // Read is not used here because the stream is needed afterwards, to ask for its position.
        System::MemoryStream stream(bytes.data(), bytes.size(), false);
        m_Log.Clear();
        action->FinalizeDeserialization(stream, c.Size);
        EXPECT_EQ(m_Log.Text(), c.Log);
        if (c.Log[0] != '\0' || c.Size < 0)
        {
            EXPECT_TRUE(action->GetRelationshipIds().empty());
            EXPECT_TRUE(action->GetTargetIds().empty());
            EXPECT_TRUE(action->GetActivatorIds().empty());
        }
        // Just the foreign tag case is both silent and of size -1. The word read to compare the
        // tag has to be given back, or whatever is read next would start 4 bytes too late.
        if (c.Size < 0 && c.Log[0] == '\0')
        {
            EXPECT_EQ(stream.Tell(), 0u) << "stepped back over the foreign word";
        }
        // Size 36 picks out the one case with arbitrary tags: nine words whose ids are still read
        // by position.
        if (c.Size == 36)
        {
            EXPECT_EQ(action->GetRelationshipIds(), ScriptPiece::IdList({CrateA}));
            EXPECT_EQ(action->GetActivatorIds(), ScriptPiece::IdList({Guard}));
        }
    }
}

TEST_F(ScriptBlockTest, ATargetIdNamingACrateIsNeverTriggeredAndStaysInTheList)
{
    auto& action = m_Scene.Add<ScriptAction>(Action);
    auto& target = m_Scene.Add<RecordingAction>(Target);
    m_Scene.AddCrate(CrateA);
    // Nine words: no relationships, the two targets CrateA and Target, no activators. Link puts a
    // crate among the relationships, as LinkedAction relies on, so the crate is brought into the
    // target list through the stream.
    Read(action, Bytes({0x21C00001, 0, 2, CrateA, Target, 0x21C0D20E, 0x51E00001, 0, 0x51E0BF32}, false), 36,
         false);
    action.TriggerTargets(nullptr);
    // The crate comes first in the list, so this also shows that passing over it does not end the
    // walk before the real target.
    EXPECT_EQ(target.Runs.size(), 1u);
    EXPECT_EQ(action.GetTargetIds(), ScriptPiece::IdList({CrateA, Target}));
}

TEST_F(ScriptBlockTest, BothLevelFormsKeepTheLinksAndALaterObjectStillLoads)
{
    ScriptAction& action = LinkedAction();
    auto& after = m_Scene.AddCrate(0x5C300020);
    // The order matters: the crate is written after the action, so it loads correctly only if the
    // reader leaves the action's block at the right place, damaged or not.
    const System::TVector<Vorn::Piece*> pieces = {&action, &after};
    // Both written first: reading a level releases the registered pieces of its ids.
    std::vector<unsigned char> written[2];
    for (const bool binary : {true, false})
    {
        System::AutoMemStream stream(4096);
        ASSERT_TRUE(Vorn::LevelFiles::WriteLevel(stream, pieces, binary));
        const auto* begin = static_cast<const unsigned char*>(stream.GetMemory());
        // Index 0 holds the binary form, index 1 the XML.
        written[binary ? 0 : 1].assign(begin, begin + stream.GetSize());
    }
    // Taken now because the first read releases the original pieces; from then on action and after
    // must not be touched.
    const System::EntityId afterId = after.GetId();
    for (const bool binary : {true, false})
    {
        for (const bool damaged : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (binary ? "binary" : "XML") << (damaged ? ", damaged" : ""));
            // Patched as a copy, so the damage stays within this round.
            std::vector<unsigned char> bytes = written[binary ? 0 : 1];
            if (damaged)
            {
                // The patch looks for the raw tag word, so only the binary form gets a damaged
                // round.
                if (!binary)
                    continue;
                // The relationship count becomes one that cannot fit.
                const std::uint32_t open = ScriptPiece::BlockOpenTag;
                bool patched = false;
                // Moves on byte by byte, since the tag need not lie on a multiple of 4 in the
                // file. The bound i + 8 leaves room for the tag and for the count right after it,
                // which is the word replaced.
                for (std::size_t i = 0; i + 8 <= bytes.size() && !patched; ++i)
                {
                    if (std::memcmp(bytes.data() + i, &open, 4) != 0)
                        continue;
                    // This many ids of 4 bytes would need 1 GiB, far more than the file holds.
                    const std::uint32_t huge = 0x10000000u;
                    std::memcpy(bytes.data() + i + 4, &huge, 4);
                    patched = true;
                }
                ASSERT_TRUE(patched);
            }
            System::MemoryStream in(bytes.data(), bytes.size(), false);
            Entities::LoadSave::EntityList read;
            m_Log.Clear();
            Vorn::LevelFiles::ReadLevel(in, binary, read);
            // Holds for the damaged round too: bad links cost the action its lists but neither
            // object its place. It also protects the two index accesses below.
            ASSERT_EQ(read.size(), 2u) << m_Log.Text();
            auto* copy = static_cast<ScriptAction*>(read[0]);
            EXPECT_EQ(read[1]->GetId(), afterId);
            if (damaged)
            {
                // Looks for the line within the log, so other lines logged while the level loads
                // do not matter.
                EXPECT_TRUE(m_Log.Contains(DamagedError));
                EXPECT_TRUE(copy->GetRelationshipIds().empty());
                EXPECT_TRUE(copy->GetActivatorIds().empty());
            }
            else
            {
                EXPECT_EQ(copy->GetRelationshipIds(), ScriptPiece::IdList({CrateA, CrateB}));
                EXPECT_EQ(copy->GetTargetIds(), ScriptPiece::IdList({Target}));
                EXPECT_EQ(copy->GetActivatorIds(), ScriptPiece::IdList({Guard}));
            }
            // Destroyed before the next round reads pieces with the same ids.
            for (Entities::SceneEntity* entity : read)
                entity->Destruct(true);
        }
    }
}

TEST_F(ScriptBlockTest, RemapIdsReplacesRelationshipsTargetsAndGuardsAndKeepsWhatTheMapLacks)
{
    ScriptAction& action = LinkedAction();
    // CrateB has no entry, so it keeps both its id and its second place in the list.
    const Vorn::Piece::IdMap map = {{CrateA, 0x100}, {Target, 0x200}, {Guard, 0x300}};
    action.RemapIds(map);
    EXPECT_EQ(action.GetRelationshipIds(), ScriptPiece::IdList({0x100, CrateB}));
    EXPECT_EQ(action.GetTargetIds(), ScriptPiece::IdList({0x200}));
    EXPECT_EQ(action.GetActivatorIds(), ScriptPiece::IdList({0x300}));
    EXPECT_EQ(map.size(), 3u) << "the map is only read";
}

TEST_F(ScriptBlockTest, TheCheckpointRecordHoldsTheCreaturesAndARestoreOnlyAppends)
{
    auto& action = m_Scene.Add<ScriptAction>(Action);
    action.Link(&m_Scene.AddCrate(CrateA));
    EXPECT_FALSE(action.SavesCheckpointState()) << "a crate is no creature to save";

    for (const bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        // A record is a count followed by that many ids. CrateA is already linked and is not added
        // twice; CrateB and 0x5C300030 are appended. The swapped pass brings the same three ids
        // and so changes nothing.
        std::vector<unsigned char> bytes = Bytes({3, CrateA, CrateB, 0x5C300030}, swapped);
        System::MemoryStream stream(bytes.data(), bytes.size(), swapped);
        action.LoadCheckpointState(stream);
        EXPECT_EQ(action.GetRelationshipIds(), ScriptPiece::IdList({CrateA, CrateB, 0x5C300030}));
    }

    auto& creature = m_Scene.AddCreature(0x5C300050);
    action.Link(&creature);
    EXPECT_TRUE(action.SavesCheckpointState());
    System::AutoMemStream saved(64);
    action.SaveCheckpointState(saved);
    // Two words: the count 1 and the creature's id. The list holds four ids by now, but CrateA is
    // a crate, and CrateB and 0x5C300030 name nothing in this scene.
    ASSERT_EQ(saved.GetSize(), 8u) << "only the live creature";
    EXPECT_EQ(std::memcmp(saved.GetMemory(), Bytes({1, 0x5C300050}, false).data(), 8), 0);

    // Five ids are announced and one is there. Not even that one is taken: the list stays at the
    // four ids it had.
    std::vector<unsigned char> past = Bytes({5, 0x5C300040}, false);
    System::MemoryStream stream(past.data(), past.size(), false);
    action.LoadCheckpointState(stream);
    EXPECT_EQ(action.GetRelationshipIds().size(), 4u) << "a count past the end reads nothing";
}

} // namespace ScriptBlockTests
