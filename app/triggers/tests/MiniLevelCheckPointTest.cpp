/*
 * Plays a checkpoint gate in a test scene and checks when it fills, what opens it, its fixed size,
 * and the bytes it writes to and reads from a checkpoint stream. Creatures reach the gate through
 * touch messages handed straight to it, and the scene's count of living creatures decides how many
 * make it full. The record tests compare the stream with bytes built here by hand, so that saving
 * and loading are checked apart and not merely against each other. Loaded creatures are new
 * pieces, found after a flush by the ids the fixture has set the dispenser to give out.
 */
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/TemplateFactory.h"
#include "Entities/EntitiesManager.h"
#include "System/AutoMemStream.h"
#include "System/FileAccessor.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/Character.h"
#include "Vorn/MiniLevelCheckPoint.h"
#include "support/ZoneRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using TriggerTest::InGame;
using Vorn::Character;
using Vorn::MiniLevelCheckPoint;
using Bytes = std::vector<std::uint8_t>;

// Gathered creatures count up from here, well below the spawned range, so that Spawned() never
// picks them up.
constexpr System::EntityId FirstGathered = 0x7E5B0001;
// Pieces spawned from templates take their ids from here.
constexpr int FirstSpawned = 0x7E5B1000;

// Appends the two bytes as they lie in memory, exchanged first when swapped: 1 becomes 0x0100.
void PutHalf(Bytes& bytes, std::uint16_t value, bool swapped)
{
    if (swapped)
        value = static_cast<std::uint16_t>((value >> 8) | (value << 8));
    const auto* first = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), first, first + sizeof(value));
}

void PutWord(Bytes& bytes, std::uint32_t value, bool swapped)
{
    if (swapped)
        value = __builtin_bswap32(value);
    const auto* first = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), first, first + sizeof(value));
}

void PutFloat(Bytes& bytes, float value, bool swapped)
{
    // The bits are copied, not converted, so that a swap reverses the float's own bytes: 1.0f goes
    // out as the word 0x3F800000.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    PutWord(bytes, bits, swapped);
}

// Two creatures of the template "V" at (1, 2, 0) and (3, 4, 0), in the writer's byte order or swapped.
Bytes GoldenRecord(bool swapped)
{
    Bytes bytes;
    // The count comes once, then 23 bytes for each creature: 2 for the name's length, 1 for the
    // name, 4 for the block size and 16 for the block. That makes 4 + 2 * 23 = 50 bytes.
    PutWord(bytes, 2, swapped);
    for (float x : {1.0f, 3.0f})
    {
        PutHalf(bytes, 1, swapped);
        bytes.push_back('V');
        // The size of the block that follows: three floats of the position and one zero word, 4 *
        // 4 = 16.
        PutWord(bytes, 16, swapped);
        PutFloat(bytes, x, swapped);
        // The height is always one more than x, which gives (1, 2) and (3, 4).
        PutFloat(bytes, x + 1.0f, swapped);
        PutFloat(bytes, 0.0f, swapped);
        PutWord(bytes, 0, swapped);
    }
    return bytes;
}

// Copies what has been written so far, so the result does not depend on the stream's memory
// afterwards.
Bytes StreamBytes(const System::AutoMemStream& stream)
{
    const auto* first = static_cast<const std::uint8_t*>(stream.GetMemory());
    return Bytes(first, first + stream.GetSize());
}

class MiniLevelCheckPointTest : public testing::Test
{
protected:
    MiniLevelCheckPointTest()
    {
        // The folder must be mounted and the file written before the templates load, since the
        // load goes through the "tpl" mount. The dispenser is set last, so that the first piece a
        // test spawns gets the id FirstSpawned.
        System::FileAccessor::CreateInst().Mount("tpl", m_Folder.Path(), System::FileAccessor::Read);
        m_Folder.WriteFile("templates/V.tpl", "<Template parent=\"JournalCreature\"/>");
        CF::TemplateFactory::Inst().LoadTemplates("tpl/templates/", false, false);
        m_Rig.Manager().ResetIDDispenser(2, FirstSpawned);
    }
    ~MiniLevelCheckPointTest() override
    {
        // Runs before the members are destroyed, so the rig's manager can still be flushed.
        // Pending pieces are dealt with while the templates and the file accessor still exist.
        m_Rig.Manager().Flush();
        CF::TemplateFactory::Inst().ClearTemplates();
        System::FileAccessor::DestroyInst();
    }

    // A gate of mini-level 2 at (0, 0), with its cue "opens".
    InGame<MiniLevelCheckPoint> PlayGate()
    {
        auto* gate = static_cast<MiniLevelCheckPoint*>(MiniLevelCheckPoint::Inst());
        m_Rig.GiveCues(*gate, {"opens"});
        // Set before the gate enters the game: it then answers to the start of mini-level 2 and
        // ignores that of mini-level 1.
        m_Scene.Game().ZoneAt = 2;
        return m_Rig.Play(m_Scene.Game(), gate, Math::Vec2(0.0f, 0.0f));
    }

    Character& Gather(MiniLevelCheckPoint& gate, const Math::Vec2& position)
    {
        // A fresh id for each creature, counted over the whole test. No physics contact is needed,
        // as the touch message is delivered by hand.
        Character& creature =
            m_Scene.AddCreature(position, FirstGathered + static_cast<System::EntityId>(m_Gathered++));
        gate.ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
        return creature;
    }

    // The pieces spawned since the test began, registered by a flush.
    std::vector<Vorn::Piece*> Spawned()
    {
        // A piece made from a template can be queried by its id only once the manager has been
        // flushed.
        m_Rig.Manager().Flush();
        std::vector<Vorn::Piece*> pieces;
        // Ids are handed out in sequence, so the first one without a piece ends the search. A
        // piece released in between would hide those after it. The list grows over a test, so
        // callers compare it with a running total.
        for (int id = FirstSpawned;; ++id)
        {
            auto* piece =
                dynamic_cast<Vorn::Piece*>(m_Rig.Manager().QueryEntity(static_cast<System::EntityId>(id)));
            if (!piece)
                return pieces;
            pieces.push_back(piece);
        }
    }

    TestSupport::ScratchFolder m_Folder;
    // Must stand before the scene, which is built from it and has to be destroyed first.
    TriggerTest::ZoneRig m_Rig;
    CharacterTest::WalkingScene m_Scene{m_Rig};
    int m_Gathered = 0;
};

// ---- gathering and opening

TEST_F(MiniLevelCheckPointTest, TheThirdOfThreeLivingCreaturesFillsTheGate)
{
    InGame<MiniLevelCheckPoint> gate = PlayGate();
    m_Scene.Game().NumAlive = 3;
    TestSupport::LogCapture log;
    for (int k = 0; k < 3; ++k)
    {
        Character& creature = Gather(*gate, Math::Vec2(3.0f + 2.0f * static_cast<float>(k), 3.0f));
        EXPECT_TRUE(creature.IsProtected()) << "a zone holds it";
        // Held creatures are measured against the living ones at each entry: 1 of 3 and 2 of 3 are
        // not enough, 3 of 3 is.
        EXPECT_EQ(gate->IsReadyForCheckpoint(), k == 2) << k;
    }
    EXPECT_EQ(log.Count("MiniLevelCheckPoint is full\n"), 1);
    EXPECT_EQ(gate->GetState(), MiniLevelCheckPoint::Full);
    EXPECT_TRUE(gate->IsScriptPiece());
    EXPECT_TRUE(gate->SavesCheckpointState());
}

TEST_F(MiniLevelCheckPointTest, TheLevelStartPlaysTheIdleAnimationOnTheMainBlender)
{
    // Initialised but never played in a game, which is how the gate stands in the editor: the idle
    // animation exists there but does not run.
    TriggerTest::InGame<MiniLevelCheckPoint> edited(
        static_cast<MiniLevelCheckPoint*>(MiniLevelCheckPoint::Inst()));
    edited->SetIdleAdditiveAnim("idle_add");
    edited->OnInitialized();
    ASSERT_NE(edited->GetIdleAnimation(), nullptr);
    EXPECT_FALSE(edited->GetIdleAnimation()->IsUsed()) << "not in the editor";
    EXPECT_EQ(edited->GetState(), MiniLevelCheckPoint::Collecting);

    auto* gate = static_cast<MiniLevelCheckPoint*>(MiniLevelCheckPoint::Inst());
    gate->SetIdleAdditiveAnim("idle_add");
    InGame<MiniLevelCheckPoint> played = m_Rig.Play(m_Scene.Game(), gate, Math::Vec2(0.0f, 0.0f));
    EXPECT_TRUE(played->GetIdleAnimation()->IsUsed());
    EXPECT_FALSE(played->GetOpenAnimation()->IsUsed()) << "until the gate opens";
}

TEST_F(MiniLevelCheckPointTest, ACreatureDyingOutsideLeavesTheGateCollecting)
{
    InGame<MiniLevelCheckPoint> gate = PlayGate();
    m_Scene.Game().NumAlive = 2;
    Gather(*gate, Math::Vec2(3.0f, 3.0f));
    // Now one creature is held and one is alive, so the numbers would match, yet an update does
    // not compare them again.
    m_Scene.Game().NumAlive = 1;
    gate->Update(20.0f);
    EXPECT_FALSE(gate->IsReadyForCheckpoint()) << "fullness is tested at an entry only";
}

struct StartRow
{
    // Shown by the trace when a row fails.
    const char* Name;
    int MiniLevelId;
    bool Opens;
};

const StartRow StartRows[] = {
    {"another mini-level", 1, false},
    {"its own, though not full", 2, true},
};

TEST_F(MiniLevelCheckPointTest, OnlyTheStartOfItsOwnMiniLevelOpensTheGate)
{
    for (const StartRow& row : StartRows)
    {
        SCOPED_TRACE(row.Name);
        InGame<MiniLevelCheckPoint> gate = PlayGate();
        // One creature held of five living: the gate is far from full in both rows, so the
        // mini-level id alone decides whether it opens.
        m_Scene.Game().NumAlive = 5;
        Character& held = Gather(*gate, Math::Vec2(3.0f, 3.0f));
        Msg::Message start(0x51E0B6D2);
        // The message carries the id of the mini-level that starts as its integer data.
        start.SetIntData(row.MiniLevelId);
        TestSupport::LogCapture log;
        gate->ProcessMessage(0, start);

        EXPECT_EQ(gate->IsOpen(), row.Opens);
        EXPECT_EQ(gate->GetState(),
                  row.Opens ? MiniLevelCheckPoint::Opened : MiniLevelCheckPoint::Collecting);
        EXPECT_EQ(log.Text(), row.Opens ? "MiniLevelCheckPoint disabled\n" : "");
        EXPECT_EQ(m_Rig.CountPlays(*gate, "opens"), row.Opens ? 1 : 0);
        // Compares two truths, so the row that stays shut also proves that the opening animation
        // is not running.
        EXPECT_EQ(gate->GetCurrentMoveNode() == gate->GetOpenAnimation(), row.Opens);
        EXPECT_EQ(gate->AcceptsContactWith(&held), false) << "held creatures still move freely";
        // The rig and its recorded calls outlast the row's gate, so they are emptied before the
        // next row counts its plays.
        m_Rig.Sounds().Calls.clear();
    }
}

TEST_F(MiniLevelCheckPointTest, TheGateIsFifteenByTwelveUntilTheLevelStarts)
{
    // This gate is never played and has no holder, so the test ends it itself with Destruct at the
    // bottom.
    auto* gate = static_cast<MiniLevelCheckPoint*>(MiniLevelCheckPoint::Inst());
    gate->SetMaxDistance(40.0f);
    gate->SetMaxHeight(30.0f);
    // Initialisation overrides whatever size was set, here 40 by 30.
    gate->OnInitialized();
    EXPECT_EQ(gate->GetMaxDistance(), 15.0f);
    EXPECT_EQ(gate->GetMaxHeight(), 12.0f);
    gate->SetMaxDistance(40.0f);
    gate->Update(20.0f);
    EXPECT_EQ(gate->GetMaxDistance(), 15.0f) << "the editor keeps it";
    gate->Destruct(true);
}

// ---- the checkpoint record

TEST_F(MiniLevelCheckPointTest, TwoHeldCreaturesWriteTheFiftyByteRecordInEitherByteOrder)
{
    InGame<MiniLevelCheckPoint> gate = PlayGate();
    // One more than will be gathered, so that the gate is saved while still collecting.
    m_Scene.Game().NumAlive = 3;
    for (float x : {1.0f, 3.0f})
    {
        Character& creature = Gather(*gate, Math::Vec2(x, x + 1.0f));
        creature.SetTemplate("V");
        const Math::Vec2 at(x, x + 1.0f);
        // The record is compared bit for bit, so each creature is put exactly on its place just
        // before the save.
        creature.Teleport(&at, nullptr);
    }
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "as written");
        System::AutoMemStream stream(8, swapped);
        gate->SaveCheckpointState(stream);
        EXPECT_EQ(stream.GetSize(), 50u);
        EXPECT_EQ(StreamBytes(stream), GoldenRecord(swapped));
    }
}

TEST_F(MiniLevelCheckPointTest, GoneAndOverlongCreaturesAreWrittenAsEmptyNames)
{
    InGame<MiniLevelCheckPoint> gate = PlayGate();
    m_Scene.Game().NumAlive = 3;
    // Registered by hand under an id of its own, outside the sequence Gather uses, so that it can
    // be released by that id later.
    Character* gone = m_Rig.Register(m_Rig.NewCreature(Math::Vec2(2.0f, 2.0f)), 0x7E5B0101);
    gate->ProcessMessage(gone->GetId(), TriggerTest::ZoneRig::Touch(gone));
    Character& overlong = Gather(*gate, Math::Vec2(4.0f, 2.0f));
    // One character more than the longest name the loader accepts, 1023.
    overlong.SetTemplate(System::TString(1024, 'x'));
    // The gate took this creature in, and now its id leads to no piece. The pointer must not be
    // used after the flush.
    m_Rig.Manager().Release(gone->GetId(), true);
    m_Rig.Manager().Flush();

    System::AutoMemStream stream(8);
    TestSupport::LogCapture log;
    gate->SaveCheckpointState(stream);
    Bytes expected;
    // The count still covers both creatures. An empty name is a zero length with no block behind
    // it, so the record is 4 + 2 + 2 = 8 bytes.
    PutWord(expected, 2, false);
    PutHalf(expected, 0, false);
    PutHalf(expected, 0, false);
    EXPECT_EQ(StreamBytes(stream), expected);
    EXPECT_EQ(log.Count("ERROR> "), 1) << log.Text();
}

TEST_F(MiniLevelCheckPointTest, TheRecordInEitherByteOrderMakesTheCreaturesAnewAtTheirPlaces)
{
    InGame<MiniLevelCheckPoint> gate = PlayGate();
    // Pieces of the first round stay alive, so in the second round the new ones start at index 2
    // of 4.
    int spawned = 0;
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "as written");
        Bytes record = GoldenRecord(swapped);
        System::MemoryStream stream(record.data(), record.size(), swapped);
        TestSupport::LogCapture log;
        gate->LoadCheckpointState(stream);
        EXPECT_EQ(log.Text(), "");
        const std::vector<Vorn::Piece*> pieces = Spawned();
        ASSERT_EQ(pieces.size(), static_cast<std::size_t>(spawned + 2));
        for (int k = 0; k < 2; ++k)
        {
            const Vorn::Piece& piece = *pieces[static_cast<std::size_t>(spawned + k)];
            EXPECT_EQ(piece.GetTemplate(), "V");
            const Math::Vec3 at = piece.GetWorldPosition();
            // Gives (1, 2, 0) and (3, 4, 0). These values are exact in a float, so plain equality
            // holds.
            EXPECT_EQ(at, Math::Vec3(1.0f + 2.0f * static_cast<float>(k), 2.0f + 2.0f * static_cast<float>(k),
                                     0.0f));
        }
        spawned += 2;
        EXPECT_TRUE(gate->GetHeld().empty()) << "taken in only when they touch the gate";
    }
}

TEST_F(MiniLevelCheckPointTest, EveryCutOfTheRecordStopsWithOneErrorAfterTheWholeEntries)
{
    InGame<MiniLevelCheckPoint> gate = PlayGate();
    const Bytes record = GoldenRecord(false);
    // Count, name length, name, block size and block: 27 bytes in which the first creature is
    // complete.
    constexpr std::size_t FirstEntryEnd = 4 + 2 + 1 + 4 + 16;
    std::size_t spawned = 0;
    for (std::size_t size = 0; size < record.size(); ++size)
    {
        SCOPED_TRACE(size);
        Bytes cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(size));
        System::MemoryStream stream(cut.data(), cut.size(), false);
        TestSupport::LogCapture log;
        gate->LoadCheckpointState(stream);
        EXPECT_EQ(log.Count("ERROR> "), 1) << log.Text();
        // A single line break in the log shows that the error is the only thing reported.
        EXPECT_EQ(log.Count("\n"), 1) << log.Text();
        // Cuts of 0 to 26 bytes make nothing and those of 27 to 49 make one creature each, as the
        // second entry is never whole. After the last cut 23 pieces exist.
        spawned += size >= FirstEntryEnd ? 1 : 0;
        EXPECT_EQ(Spawned().size(), spawned);
    }
}

struct BadRecordRow
{
    const char* Name;
    // The length the record declares; as many characters do follow, so the length itself is what
    // gets refused.
    std::uint16_t NameLength;
    // The declared size only. The block written is 16 bytes in both rows, so the second row is
    // refused for its 12 and not for lack of data.
    std::uint32_t BlockSize;
};

const BadRecordRow BadRecordRows[] = {
    {"a name over 1023 characters", 1024, 16},
    {"a block of another size", 1, 12},
};

TEST_F(MiniLevelCheckPointTest, ARecordItCannotReadStopsWithOneError)
{
    InGame<MiniLevelCheckPoint> gate = PlayGate();
    for (const BadRecordRow& row : BadRecordRows)
    {
        SCOPED_TRACE(row.Name);
        Bytes record;
        PutWord(record, 2, false);
        PutHalf(record, row.NameLength, false);
        record.insert(record.end(), row.NameLength, 'V');
        PutWord(record, row.BlockSize, false);
        for (int k = 0; k < 4; ++k)
            PutWord(record, 0, false);
        // A good second entry is not reached.
        const Bytes good = GoldenRecord(false);
        // Bytes 4 to 26 of the golden record: its first entry without the count in front.
        record.insert(record.end(), good.begin() + 4, good.begin() + 27);
        System::MemoryStream stream(record.data(), record.size(), false);
        TestSupport::LogCapture log;
        gate->LoadCheckpointState(stream);
        EXPECT_EQ(log.Count("ERROR> "), 1) << log.Text();
        EXPECT_TRUE(Spawned().empty());
    }
}

} // namespace
