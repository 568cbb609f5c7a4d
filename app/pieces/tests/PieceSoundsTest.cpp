/*
 * These tests check how a piece turns its flat list of name and file strings into loaded sound
 * cues, and how it then plays them. A test passes the list through SetSounds, OnInitialized loads
 * the files and builds the cues, and the rig's sound recorder logs the backend calls as text.
 * Calls() hands out that log and empties it, so the playing tests call it once first to drop the
 * load lines. The play lines name the instances by the numbers given at load, from 100 upward in
 * load order.
 */
#include "System/Deterministic.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Piece.h"
#include "Vorn/SoundPlayer.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{

using PieceTest::TestPiece;

class PieceSoundsTest : public testing::Test
{
protected:
    void SetUp() override { m_Piece = m_Rig.NewPiece(); }
    void TearDown() override
    {
        // Null when the test has already destructed the piece itself, so it is not destructed
        // twice.
        if (m_Piece)
            m_Piece->Destruct(true);
    }

    void SetSounds(std::initializer_list<const char*> entries)
    {
        CF::ArrayOfStrings sounds;
        for (const char* entry : entries)
            sounds.Append(entry);
        m_Piece->SetSounds(sounds);
    }
    std::vector<std::string> Calls()
    {
        // Swapping with an empty vector clears the log, so the next call returns just what was
        // logged after this one.
        std::vector<std::string> calls;
        calls.swap(m_Rig.Sounds().Calls);
        return calls;
    }

    PieceTest::PieceRig m_Rig;
    TestPiece* m_Piece = nullptr;
};

TEST_F(PieceSoundsTest, PairsBuildTheCuesAndEmptyFilesAreSkipped)
{
    SetSounds({"A", "SOUNDS/one", "A", "SOUNDS/two", "B", ""});
    m_Piece->OnInitialized();
    EXPECT_EQ(2u, m_Piece->GetSoundCueCount("A"));
    EXPECT_EQ(0u, m_Piece->GetSoundCueCount("B"));
    EXPECT_EQ((std::vector<std::string>{"load(SOUNDS/one)=100", "load(SOUNDS/two)=101"}), Calls());
    // Entries of one name keep the order of the pairs.
    auto entry = m_Piece->GetSoundCues().lower_bound("A");
    EXPECT_EQ("SOUNDS/one", entry->second.File);
    EXPECT_EQ("SOUNDS/two", std::next(entry)->second.File);
}

TEST_F(PieceSoundsTest, AFileThatDoesNotLoadIsLoggedAndItsPairIgnored)
{
    TestSupport::LogCapture log;
    m_Piece->SetId(42);
    SetSounds({"Hit", "SOUNDS/missing", "Hit", "SOUNDS/hit", "Tail"});
    m_Piece->OnInitialized();
    EXPECT_EQ(1u, m_Piece->GetSoundCueCount("Hit"));
    // The unpaired last name is ignored.
    EXPECT_EQ(0u, m_Piece->GetSoundCueCount("Tail"));
    EXPECT_NE(std::string::npos,
              log.Text().find("DEBUG> Error, for entity '42' couldn't load sound event 'Hit' "
                              "mapped to file 'SOUNDS/missing'...\n"));
}

TEST_F(PieceSoundsTest, RebuildingReleasesThePreviousInstances)
{
    SetSounds({"A", "SOUNDS/one", "B", "SOUNDS/two"});
    m_Piece->OnInitialized();
    // The second build replaces the first: two live instances are expected here, not four.
    m_Piece->OnInitialized();
    EXPECT_EQ(2, m_Rig.Sounds().LiveInstances);
    m_Piece->Destruct(true);
    // Cleared so that TearDown does not destruct the piece again.
    m_Piece = nullptr;
    EXPECT_EQ(0, m_Rig.Sounds().LiveInstances);
}

// Whether playing drew a random number: the generator's next number after the call, against a fresh one.
bool DrewRandom(const std::function<void()>& play)
{
    // Both resets start the same sequence. If play drew one number, the number read afterwards is
    // the second of the sequence and differs from the first, read after the second reset.
    System::Deterministic::Reset();
    play();
    const std::uint32_t after = System::Deterministic::Rand();
    System::Deterministic::Reset();
    return after != System::Deterministic::Rand();
}

TEST_F(PieceSoundsTest, ACueOfSeveralSoundsDrawsOneRandomNumberAndASilentOneNone)
{
    Vorn::SoundPlayer player;
    Vorn::LevelContext context;
    context.Sounds = &player;
    m_Piece->SetContext(&context);
    SetSounds({"A", "SOUNDS/one", "A", "SOUNDS/two", "B", "SOUNDS/three"});
    m_Piece->OnInitialized();
    Calls();
    // Zero volume ends the call before a sound is chosen, so neither a draw nor a play is seen.
    EXPECT_FALSE(DrewRandom([&] { m_Piece->PlaySoundAtVolume("A", 0.0f, Vorn::SG_Last); }));
    EXPECT_TRUE(Calls().empty());
    // With one sound under the name there is nothing to choose. It was loaded third, hence
    // instance 102.
    EXPECT_FALSE(DrewRandom([&] { m_Piece->PlaySoundAtVolume("B", 1.0f, Vorn::SG_Contact); }));
    std::vector<std::string> calls = Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0u, calls[0].rfind("play(102,", 0)) << calls[0];
    EXPECT_TRUE(DrewRandom([&] { m_Piece->PlaySoundAtVolume("A", 1.0f, Vorn::SG_Bumps); }));
    calls = Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_TRUE(calls[0].rfind("play(100,", 0) == 0 || calls[0].rfind("play(101,", 0) == 0) << calls[0];
    // The context is a local that dies before TearDown destructs the piece, so the piece must let
    // go of it here.
    m_Piece->SetContext(nullptr);
}

TEST_F(PieceSoundsTest, TheLoopStartsThenIsAdjustedUnderAnyCueThenStops)
{
    SetSounds({"A", "SOUNDS/one", "B", "SOUNDS/two"});
    m_Piece->OnInitialized();
    Calls();
    m_Piece->PlayLoopSound("A", 1.0f, 1.0f);
    EXPECT_EQ(3, m_Piece->GetLoopChannel());
    // Channel 3 is already playing, so the other name starts nothing: the loop of "A" just gets a
    // new volume and pitch.
    m_Piece->PlayLoopSound("B", 0.5f, 2.0f);
    m_Piece->StopLoopSound();
    // Stopping again with no loop running makes no backend call, which keeps the total at four.
    m_Piece->StopLoopSound();
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ(0u, calls[0].rfind("play(100,", 0)) << calls[0];
    EXPECT_NE(std::string::npos, calls[0].find(",128,1,1,-1,0)")) << calls[0];
    EXPECT_EQ(0u, calls[1].rfind("volume(3,", 0)) << calls[1];
    EXPECT_EQ("pitch(3,2)", calls[2]);
    EXPECT_EQ("stopchannel(3)", calls[3]);
    EXPECT_EQ(-1, m_Piece->GetLoopChannel());
}

TEST_F(PieceSoundsTest, ASilentLoopStopsTheOneThatPlays)
{
    SetSounds({"A", "SOUNDS/one"});
    m_Piece->OnInitialized();
    m_Piece->PlayLoopSound("A", 1.0f, 1.0f);
    Calls();
    m_Piece->PlayLoopSound("A", 0.0f, 1.0f);
    EXPECT_EQ((std::vector<std::string>{"stopchannel(3)"}), Calls());
    // The loop is already stopped, and a name without cues starts none, so nothing is logged.
    m_Piece->PlayLoopSound("Unknown", 1.0f, 1.0f);
    EXPECT_TRUE(Calls().empty());
}

} // namespace
