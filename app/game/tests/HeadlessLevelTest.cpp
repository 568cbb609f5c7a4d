// The headless level played through: two mini-levels on spline ground, the creatures saved or lost by
// events and scripted moves, cursors scripted step by step. It wins, loses in both ways, takes its
// checkpoint at the first ready step, and two retries from that checkpoint replay bit for bit. A copy made
// during play joins the page and the game and leaves both when released.
#include "Entities/EntitiesManager.h"
#include "Flatland/Object.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/InputParam.h"
#include "System/ClassId.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/VornObject.h"
#include "support/CheckpointCounterPiece.h"
#include "support/LevelBuilder.h"
#include "support/LevelCreature.h"
#include "support/LevelPlay.h"
#include "support/LevelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using GameTest::CheckpointCounterPiece;
using GameTest::LevelCreature;
namespace HeadlessLevel = GameTest::HeadlessLevel;

// Reads the fade parameter back from the renderer by name. A missing value gives -1, which lies
// outside the 0 to 1 ramp and so fails the comparison instead of passing for an unfaded screen.
float FadeInAfterVictory()
{
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    const auto* value = static_cast<const New3D::InputParam::Float*>(
        renderer->GetInputParamValue(renderer->GetInputParamId("FadeInAfterVictory")));
    return value ? value->getValue() : -1.0f;
}

// Copies the stream's contents so that they can be compared whole. A stream without memory gives
// an empty vector, since no range may be built on a null pointer.
std::vector<std::uint8_t> Bytes(System::AutoMemStream& stream)
{
    const auto* first = static_cast<const std::uint8_t*>(stream.GetMemory());
    return first ? std::vector<std::uint8_t>(first, first + stream.GetSize()) : std::vector<std::uint8_t>();
}

// Adds the four bytes in the machine's own order; on a little-endian machine the word 1 goes in as
// 1, 0, 0, 0.
void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t word)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(&word);
    bytes.insert(bytes.end(), first, first + sizeof(word));
}

class HeadlessLevelTest : public testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs on a rig
    // that failed to start.
    void SetUp() override { ASSERT_TRUE(m_Rig.Ok()); }

    template <class T> T& Piece(System::EntityId id)
    {
        // The cast is unchecked: the caller must name the type that the level built under this id.
        // The lookup is made anew at each call, so the fixture itself keeps no piece pointers.
        auto* piece = static_cast<T*>(m_Rig.Manager().QueryEntity(id));
        EXPECT_NE(piece, nullptr) << std::hex << id;
        return *piece;
    }
    LevelCreature& Male() { return Piece<LevelCreature>(HeadlessLevel::Male); }
    LevelCreature& Female() { return Piece<LevelCreature>(HeadlessLevel::Female); }
    CheckpointCounterPiece& Counter(int zone)
    {
        // The counters have consecutive ids, one for each zone: zone 1 is FirstCounter + 1.
        return Piece<CheckpointCounterPiece>(HeadlessLevel::FirstCounter +
                                             static_cast<System::EntityId>(zone));
    }
    Vorn::Game& Game() { return m_Play.Game(); }

    // Play, and the first mini-level started once the game waits for the player.
    void PlayZoneZero()
    {
        m_Play.Play();
        // Holds back the checkpoint of mini-level 1 from the start. A test that wants it sets
        // Ready again and so decides the step at which it is taken.
        Counter(1).Ready = false;
        m_Play.Step();
        // Exactly one call is expected, so a test that plays more than once has to clear the
        // recorded calls in between. A failed assertion leaves only this helper, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(m_Play.Callback().Count("waitplayer"), 1);
        Game().StartMiniLevel();
        ASSERT_TRUE(Game().HasPlayerControl());
    }

    // Moves the creature's body there, at rest.
    static void Teleport(LevelCreature& creature, const Math::Vec2& position)
    {
        creature.GetMainObject()->SetPosition(position);
        // Without this the body would keep the speed it had gathered and drift away from the place
        // it was just given.
        creature.GetMainObject()->SetLinearVelocity(Math::Vec2(0.0f, 0.0f));
    }

    // Both creatures saved in zone 0, then carried into zone 1, which opens; at most `limit` steps.
    void ReachZoneOne(int limit = 20)
    {
        Male().SaveForMiniLevel();
        Female().SaveForMiniLevel();
        // The second save makes the request at once, but mini-level 1 becomes the current one only
        // during the next step.
        ASSERT_EQ(Game().GetRequestedMiniLevelId(), 1);
        m_Play.Step();
        ASSERT_EQ(Game().GetCurrentMiniLevelId(), 1);
        Teleport(Male(), Math::Vec2(30.0f, 3.0f));
        Teleport(Female(), Math::Vec2(45.0f, 3.0f));
        // The zone needs some steps to notice the creatures and open. The limit keeps a zone that
        // stays shut from hanging the test; the assertion after the loop then reports it.
        for (int step = 0; step < limit && !Game().GetCurrentZone()->IsActive(); ++step)
            m_Play.Step();
        ASSERT_TRUE(Game().GetCurrentZone()->IsActive());
        ASSERT_EQ(Male().GetMiniLevelId(), 1);
    }

    // The bits of every piece's world transform, then the two counters.
    std::vector<std::uint32_t> Snapshot()
    {
        // Whole words are compared instead of floats, so a difference in the last bit counts, and
        // 0 and -0 are told apart.
        std::vector<std::uint32_t> bits;
        std::vector<System::EntityId> ids = {HeadlessLevel::Male, HeadlessLevel::Female};
        for (int k = 0; k < HeadlessLevel::CrateCount; ++k)
            ids.push_back(HeadlessLevel::FirstCrate + static_cast<System::EntityId>(k));
        for (System::EntityId id : ids)
        {
            const Math::Mat4& transform = Piece<Vorn::DynamicBody>(id).GetConcatTransform();
            std::uint32_t words[16];
            // Takes the 16 floats of the matrix as raw words; the copy avoids reading floats
            // through an integer pointer.
            std::memcpy(words, &transform, sizeof(words));
            bits.insert(bits.end(), words, words + 16);
        }
        // The counters stay last, counter 0 before counter 1: the checkpoint test reads them as
        // the last two words of the snapshot.
        bits.push_back(Counter(0).Counter);
        bits.push_back(Counter(1).Counter);
        return bits;
    }

    // After a retry: the creatures back into zone 1, a crate of zone 1 grabbed and dragged by cursor 0.
    // The retry goes on from the checkpoint's play time and the game time it was retried at.
    std::vector<std::uint32_t> ReplayFromCheckpoint(float checkpointElapsed)
    {
        // Taken before the retry, because the game time is not rewound while the elapsed play time
        // is.
        const std::int32_t gameTime = Game().GetGameTime();
        m_Play.Retry();
        EXPECT_EQ(Game().GetGameTime(), gameTime);
        // Exact equality is meant: the checkpoint holds the bits of the float, so nothing is
        // rounded on the way.
        EXPECT_EQ(Game().GetElapsedPlayTime(), checkpointElapsed);
        EXPECT_EQ(Game().GetCheckpointedMiniLevelId(), 1);
        Teleport(Male(), Math::Vec2(30.0f, 3.0f));
        Teleport(Female(), Math::Vec2(45.0f, 3.0f));
        const Math::Vec2 crate(40.0f, 2.5f);
        // Every action is tied to a step number, so both replays get the same input at the same
        // moment. The length of 120 also enters the counter checks of the test that calls this.
        for (int step = 0; step < 120; ++step)
        {
            if (step == 10)
            {
                // The cursor must lie on the crate before it is pressed, or there would be nothing
                // under it to grab.
                Game().SetCursorPosition(0, crate, 0);
                Game().PressCursor(0);
            }
            // The cursor jumps up by 2 at once and then moves right by 0.1 a step: from (40.1,
            // 4.5) at step 11 to (44.9, 4.5) at step 59.
            if (step > 10 && step < 60)
                Game().SetCursorPosition(0, crate + Math::Vec2(0.1f * static_cast<float>(step - 10), 2.0f),
                                         0);
            // Steps 60 to 119 run without the grab, so the snapshot also covers the crate's free
            // motion after its release.
            if (step == 60)
                Game().ReleaseCursor(0);
            m_Play.Step();
        }
        return Snapshot();
    }

    GameTest::LevelRig m_Rig;
    // Declared after the rig it is built on, so it is constructed later and destroyed first.
    GameTest::LevelPlay m_Play{m_Rig, &HeadlessLevel::Build};
};

TEST_F(HeadlessLevelTest, SavingBothCreaturesOfTheLastMiniLevelWinsAfterThreeSecondsWithTheFadeRamp)
{
    ASSERT_NO_FATAL_FAILURE(PlayZoneZero());
    ASSERT_NO_FATAL_FAILURE(ReachZoneOne());
    Male().SaveForMiniLevel();
    Female().SaveForMiniLevel();
    // The victory is only pending here; GetEndState turns to Victory at the last point of the
    // timeline.
    ASSERT_EQ(Game().GetPendingEndState(), Vorn::IGame::Victory);
    // A step lasts 20 ms, so three seconds are 150 steps. The ramp rises by 0.04 a step: 0.48
    // after 12 steps, full after 25, and it then holds at 1. Steps 149 and 150 pin the win to a
    // single step.
    const struct
    {
        int Steps; // since the second save
        float Ramp;
        bool Won;
    } timeline[] = {
        {1, 0.04f, false}, {12, 0.48f, false}, {25, 1.0f, false}, {149, 1.0f, false}, {150, 1.0f, true}};
    int done = 0;
    for (const auto& point : timeline)
    {
        // The table counts from the save, so only the difference is stepped: 1, 11, 13, 124 and 1
        // steps.
        m_Play.Steps(point.Steps - done);
        done = point.Steps;
        SCOPED_TRACE(point.Steps);
        EXPECT_NEAR(FadeInAfterVictory(), point.Ramp, 1e-5f);
        EXPECT_EQ(Game().GetEndState() == Vorn::IGame::Victory, point.Won);
        EXPECT_EQ(m_Play.Callback().Count("win"), point.Won ? 1 : 0);
    }
    for (int zone = 0; zone < HeadlessLevel::ZoneCount; ++zone)
    {
        const std::vector<unsigned>& messages = Counter(zone).Messages;
        // A count of exactly one catches a message sent again in a later step as well as one that
        // never came.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), CheckpointCounterPiece::SuccessMessage), 1);
        EXPECT_EQ(std::count(messages.begin(), messages.end(), CheckpointCounterPiece::NextMiniLevelMessage),
                  1);
    }
    EXPECT_TRUE(Game().IsLevelEnded());
    EXPECT_EQ(m_Play.Callback().Count("loose"), 0);
}

TEST_F(HeadlessLevelTest, AKilledCreatureLosesAfterItsCloseUpAndALostOneSooner)
{
    const struct
    {
        const char* Name;
        bool Lost;
        int EndMs; // from the death
    } cases[] = {{"killed", false, 1500}, {"lost", true, 500}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(PlayZoneZero());
        LevelCreature& victim = Male();
        // Kept from before the death, as the close-up is checked against the place where the
        // creature stood.
        const Math::Vec3 where = victim.GetWorldPosition();
        if (c.Lost)
        {
            // Below zone 0's camera bounds: it fades for five steps and is killed at the next pass.
            Teleport(victim, Math::Vec2(-45.0f, -40.0f));
            // Stops at the very step of the death, because EndMs is counted from there.
            for (int step = 0; step < 20 && victim.Alive; ++step)
                m_Play.Step();
            EXPECT_TRUE(victim.IsLost());
            ASSERT_EQ(victim.Kills.size(), 1u);
            // The kill of a lost creature is forced, yet it does not ask for the creature to be
            // removed.
            EXPECT_TRUE(victim.Kills[0].Forced);
            EXPECT_FALSE(victim.Kills[0].Remove);
        }
        else
        {
            victim.Kill(1, "death_blow", false, Math::Vec2(0.0f, 1.0f), true);
        }
        ASSERT_FALSE(victim.Alive);
        ASSERT_EQ(Game().GetPendingEndState(), Vorn::IGame::Defeat);
        EXPECT_EQ(Game().GetNumKilled(), 1);
        if (!c.Lost)
        {
            // Only a killed creature gets this check: the camera stands at a fixed offset from the
            // place of death and looks at a point 2 lower and 25 nearer in depth.
            const Vorn::GameCameraMode& closeUp = *m_Rig.Page().GetZoomCameraMode();
            EXPECT_EQ(closeUp.GetPosition(), where + Math::Vec3(6.0f, 3.0f, 25.0f));
            EXPECT_EQ(closeUp.GetLookat(), where + Math::Vec3(6.0f, 1.0f, 0.0f));
        }
        // 1500 ms are 75 steps and 500 ms are 25. The game must still be playing after 74 or 24 of
        // them and be lost at the next.
        const int steps = c.EndMs / 20;
        m_Play.Steps(steps - 1);
        EXPECT_EQ(Game().GetEndState(), Vorn::IGame::Playing);
        m_Play.Step();
        EXPECT_EQ(Game().GetEndState(), Vorn::IGame::Defeat);
        EXPECT_EQ(m_Play.Callback().Count("loose"), 1);
        const std::vector<unsigned>& messages = Counter(0).Messages;
        EXPECT_EQ(std::count(messages.begin(), messages.end(), CheckpointCounterPiece::GameOverMessage), 1);
        m_Play.Stop();
        // The next case plays the level again on the same rig and expects one "waitplayer" and one
        // "loose", so the calls of this case must not remain.
        m_Play.Callback().Calls.clear();
        m_Play.Stream().Clear();
    }
}

TEST_F(HeadlessLevelTest, TheCheckpointIsTakenAtTheFirstReadyStepAndRetriesReplayBitForBit)
{
    ASSERT_NO_FATAL_FAILURE(PlayZoneZero());
    EXPECT_EQ(m_Play.Stream().GetSize(), 0u) << "mini-level 0 is the level start itself";
    ASSERT_NO_FATAL_FAILURE(ReachZoneOne());
    m_Play.Steps(5);
    EXPECT_EQ(m_Play.Stream().GetSize(), 0u) << "the counter of mini-level 1 is not ready";

    Counter(1).Ready = true;
    // Time and counters are read before the step that saves, because the checkpoint holds their
    // values from before that step advances them.
    const float elapsed = Game().GetElapsedPlayTime();
    const std::uint32_t counts[] = {Counter(0).Counter, Counter(1).Counter};
    TestSupport::LogCapture log;
    m_Play.Step();
    EXPECT_TRUE(log.Contains("Saving checkpoint...\n"));
    EXPECT_TRUE(log.Contains("Checkpoint saved\n"));
    EXPECT_EQ(Game().GetCheckpointedMiniLevelId(), 1);
    // The expected stream, word by word: the mini-level id, the bits of the elapsed time, then
    // three words for each counter, which are its id, a fixed word and its count. Two counters
    // make 8 words, or 32 bytes.
    std::vector<std::uint8_t> golden;
    AppendWord(golden, 1);
    std::uint32_t elapsedBits = 0;
    std::memcpy(&elapsedBits, &elapsed, sizeof(elapsedBits));
    AppendWord(golden, elapsedBits);
    for (int zone = 0; zone < HeadlessLevel::ZoneCount; ++zone)
    {
        AppendWord(golden, HeadlessLevel::FirstCounter + static_cast<System::EntityId>(zone));
        AppendWord(golden, 0x7E57C002u);
        AppendWord(golden, counts[zone]);
    }
    EXPECT_EQ(Bytes(m_Play.Stream()), golden);
    // Ready stays true during these steps, so a game that saved at each ready step would be caught
    // here.
    m_Play.Steps(10);
    EXPECT_EQ(Counter(1).SaveCount, 1) << "saved once";

    // The first retry starts after ten further steps and the second after a whole replay, so equal
    // results show that nothing from before a retry leaks into it.
    const std::vector<std::uint32_t> first = ReplayFromCheckpoint(elapsed);
    EXPECT_EQ(Counter(0).LoadCount, 1);
    const std::vector<std::uint32_t> second = ReplayFromCheckpoint(elapsed);
    EXPECT_EQ(Bytes(m_Play.Stream()), golden) << "a restore leaves the stream as it was";
    ASSERT_EQ(first.size(), second.size());
    // Compared inside EXPECT_TRUE, so a failure prints the message and not the contents of both
    // vectors.
    EXPECT_TRUE(first == second) << "the two retries differ";
    // The counters went on from the checkpoint's values.
    EXPECT_EQ(second[second.size() - 2], counts[0] + 120u);
    // Each step adds one to a counter. After the second retry the sum is still the saved count
    // plus 120, not 240, since the retry restored the counter first.
    EXPECT_EQ(second.back(), counts[1] + 120u);
}

TEST_F(HeadlessLevelTest, ACopyMadeDuringPlayJoinsThePageAndTheGameAndLeavesBothWhenReleased)
{
    ASSERT_NO_FATAL_FAILURE(PlayZoneZero());
    auto& crate = Piece<Vorn::DynamicBody>(HeadlessLevel::FirstCrate);
    // Both sizes are taken before the copy is made, so the checks hold whatever number of pieces
    // the level has.
    const std::size_t onPage = m_Rig.Page().GetPieces().size();
    const std::size_t inGame = Game().GetPieces().size();
    Vorn::DuplicatePiece(&m_Rig.Page(), &crate, crate.GetTransform(), nullptr);
    // The copy is only queued by the call; a step must pass before page and game know it.
    m_Play.Step();
    ASSERT_EQ(m_Rig.Page().GetPieces().size(), onPage + 1);
    // New pieces go to the end of the page's list. The size check above has to come first, or the
    // last piece could be one of the level's own.
    Vorn::Piece* copy = m_Rig.Page().GetPieces().back();
    ASSERT_NE(copy, &crate);
    EXPECT_EQ(Game().GetPieces().size(), inGame + 1);
    EXPECT_EQ(copy->GetContext(), &m_Rig.Page().GetContext()) << "the page's, as for every piece on it";

    m_Rig.Manager().Release(copy->GetId(), true);
    // As with the creation, the release takes effect during the step.
    m_Play.Step();
    EXPECT_EQ(m_Rig.Page().GetPieces().size(), onPage) << "a released copy leaves no pointer on the page";
    EXPECT_EQ(Game().GetPieces().size(), inGame);
}

} // namespace
