// Play and stop on a test game, the snapshot's byte-order tag and the game's callbacks.
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "System/AutoMemStream.h"
#include "TestSupport/LogCapture.h"
#include "UI/Button.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/MyApp.h"
#include "Vorn/Piece.h"
#include "support/EditorRig.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using Vorn::LevelEditor;

// The expected bytes are the letters of LIEN back to front, as a little-endian machine stores a
// four-byte number with its lowest byte first.
TEST(EndiannessTagTest, TheTagIsWrittenInTheMachinesOrderAsLIEN)
{
    System::AutoMemStream stream(16);
    LevelEditor::WriteEndiannessTag(stream);
    ASSERT_EQ(stream.GetSize(), 4u);
    const unsigned char expected[] = {0x4E, 0x45, 0x49, 0x4C};
    EXPECT_EQ(std::memcmp(stream.GetMemory(), expected, 4), 0);
}

// A tag is consumed and sets the swap flag. Anything else leaves the stream where the read began,
// unswapped, with one warning, so data without a tag can still be read from its first byte.
TEST(EndiannessTagTest, ReadingSetsTheSwapFlagOrRewindsAStreamWithoutATag)
{
    const struct
    {
        // The two leading 9s stand before the start of the read. The third row has the tag's
        // letters in the other order, which is no tag, and the last row ends after two of the four
        // bytes.
        std::vector<unsigned char> Bytes;
        bool Swapped;
        // 2 + 4 = 6 when the tag was consumed, and 2 again when the stream was rewound.
        std::uint64_t Position; // after the read, from a start at byte 2
        bool Warns;
    } cases[] = {
        {{9, 9, 0x4E, 0x45, 0x49, 0x4C, 1}, false, 6, false},
        {{9, 9, 0x4E, 0x45, 0x49, 0x42, 1}, true, 6, false},
        {{9, 9, 0x4C, 0x49, 0x45, 0x4E, 1}, false, 2, true},
        {{9, 9, 1, 2, 3, 4, 5}, false, 2, true},
        {{9, 9, 0x4E, 0x45}, false, 2, true},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "case of " << entry.Bytes.size() << " bytes, swapped " << entry.Swapped);
        // A new capture for each case, so that a warning from an earlier one is not counted again.
        TestSupport::LogCapture log;
        System::AutoMemStream stream(16, true);
        stream.Write(entry.Bytes.data(), entry.Bytes.size());
        // Writing leaves the position at the end. Starting at 2 and not at 0 shows that the rewind
        // goes to where the read began and not to the start of the stream.
        stream.Seek(2, System::IDataStream::SeekStart);
        LevelEditor::ReadEndiannessTag(stream);
        EXPECT_EQ(stream.IsByteSwapped(), entry.Swapped);
        EXPECT_EQ(stream.Tell(), entry.Position);
        EXPECT_EQ(log.Count("WARNING> Missing endianness tag in stream, assuming little endian\n"),
                  entry.Warns ? 1 : 0);
    }
}

} // namespace

namespace
{

// The page plays a test game: the rules of level play are the game's own tests'.
Vorn::IGame* MakeTestGame(Vorn::LevelContext& /*context*/)
{
    // Each call makes a new object, so a game made later starts with its own fresh state.
    return new GameTest::TestGame();
}

// Lets the page play a simple test game, so that the tests see what the page itself does around
// it: the snapshot taken and restored, the script events, the camera, the pointers and the pause.
class LevelEditorPlayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any Play, since that is when the page needs a game.
        Page().SetGameFactory(&MakeTestGame);
        m_Rig.TakeEvents();
    }

    LevelEditor& Page() { return m_Rig.Page(); }
    // Play and Stop both rebuild the pieces from the snapshot. The ids last and the pointers do
    // not, so tests look a piece up again after either call.
    Vorn::Piece* FindPiece(System::EntityId id)
    {
        for (Vorn::Piece* piece : Page().GetPieces())
            if (piece->GetId() == id)
                return piece;
        return nullptr;
    }

    TestSupport::LogCapture m_Log;
    EditorTest::EditorRig m_Rig;
};

// Changes the camera, the selection and a piece's position around a play, then checks what Stop
// brings back and what it sets anew.
TEST_F(LevelEditorPlayTest, PlayThenStopGivesTheLevelBackAsItWasBeforePlay)
{
    Vorn::Piece* crate = m_Rig.AddCrate(5.0f, 7.5f);
    const System::EntityId id = crate->GetId();
    Page().Select(crate);
    Entities::Camera* camera = m_Rig.AddCamera(Math::Vec3(0.0f, 0.0f, 200.0f));
    ASSERT_NE(camera, nullptr);
    // The value Stop has to restore; it differs from the 0.3 set during play, so a view left alone
    // would be noticed.
    camera->SetFOV(1.2f);

    Page().Play(false, false);
    ASSERT_TRUE(Page().IsPlaying());
    EXPECT_EQ(m_Rig.TakeEvents(), "OnShowNewTutorials OnPlay ");
    // The game's camera narrows the view while it plays.
    camera->SetFOV(0.3f);
    EXPECT_TRUE(Page().GetSelection().empty());
    // The crate and the piece with the level's properties, which every count of pieces in this
    // test includes.
    ASSERT_EQ(Page().GetPieces().size(), 2u);
    Vorn::Piece* played = FindPiece(id);
    ASSERT_NE(played, nullptr) << "the snapshot keeps the ids";
    EXPECT_NE(Page().GetContext()->CurrentLevel, nullptr);
    // A change made during play, which the snapshot has to undo.
    played->SetPosition(Math::Vec3(40.0f, -20.0f, 0.0f));

    Page().Stop();
    EXPECT_FALSE(Page().IsPlaying());
    EXPECT_EQ(m_Rig.TakeEvents(), "OnStop ");
    ASSERT_EQ(Page().GetPieces().size(), 2u);
    Vorn::Piece* restored = FindPiece(id);
    ASSERT_NE(restored, nullptr);
    EXPECT_FLOAT_EQ(restored->GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(restored->GetPosition().y, 7.5f);
    EXPECT_EQ(restored->GetTemplate(), "Crate");
    // The level's properties come first in the list again, and the context points to the restored
    // piece and not to the one from the play.
    EXPECT_EQ(Page().GetPieces().front(), Page().GetContext()->CurrentLevel);
    EXPECT_FALSE(Entities::EntitiesManager::Inst().GetMasterPause());
    // The editing view comes back: its field of view, 100 in front of the level.
    EXPECT_FLOAT_EQ(camera->GetFOV(), 1.2f);
    // The camera stood at 200 before Play. The height is set to a fixed 100, not restored.
    EXPECT_FLOAT_EQ(camera->GetPosition().z, 100.0f);
}

TEST_F(LevelEditorPlayTest, ASecondPlayStartsNoSecondGameAndStopWhileEditingChangesNothing)
{
    Page().Stop();
    EXPECT_EQ(m_Rig.TakeEvents(), "") << "no game: no OnStop";
    // The second argument keeps OnShowNewTutorials away in a normal start too.
    Page().Play(false, true);
    // Kept so that the pointer can show that the second Play left the first game running.
    Vorn::IGame* game = Page().GetGame();
    EXPECT_EQ(m_Rig.TakeEvents(), "OnPlay ") << "tutorials suppressed";
    Page().Play(false, false);
    EXPECT_EQ(Page().GetGame(), game);
    EXPECT_EQ(m_Rig.TakeEvents(), "");
    Page().Stop();
}

TEST_F(LevelEditorPlayTest, TheGamesCallbacksBecomeScriptEvents)
{
    Page().Play(false, true);
    m_Rig.TakeEvents();
    Vorn::IGame* game = Page().GetGame();

    // The page passes OnWinStart on once the game has an end state, so the call is made before and
    // after the victory.
    Page().OnWinStart();
    EXPECT_EQ(m_Rig.TakeEvents(), "") << "no end state yet";
    // The game reports its victory to the page by itself, so OnWin appears without a direct call.
    game->RequestVictory();
    EXPECT_EQ(m_Rig.TakeEvents(), "OnWin ");
    Page().OnWinStart();
    EXPECT_EQ(m_Rig.TakeEvents(), "OnWinStart ");

    // These callbacks need no end state. The arguments of OnAnchorEvent become part of the event's
    // text.
    Page().OnLoose();
    Page().OnWaitPlayer();
    Page().OnReplayOver();
    Page().OnAnchorEvent(1, true);
    EXPECT_EQ(m_Rig.TakeEvents(), "OnLoose OnWaitPlayer OnReplayOver OnAnchorEvent(1,true) ");
    Page().Stop();
}

TEST_F(LevelEditorPlayTest, ThePlayButtonPlaysAtNormalSpeedAndTheStopButtonStops)
{
    Page().OnPlayButton(nullptr, nullptr, nullptr);
    ASSERT_TRUE(Page().IsPlaying());
    // The cast holds because the fixture's factory makes nothing but test games.
    auto* game = static_cast<GameTest::TestGame*>(Page().GetGame());
    game->SpeedFactor = 2.0f;
    Page().OnPlayButton(nullptr, nullptr, nullptr);
    EXPECT_EQ(Page().GetGame(), game);
    EXPECT_FLOAT_EQ(game->SpeedFactor, 1.0f) << "a second click ends the fast forward";
    Page().OnStopButton(nullptr, nullptr, nullptr);
    EXPECT_FALSE(Page().IsPlaying());
}

TEST_F(LevelEditorPlayTest, TheStopButtonUnchecksThePlayButtonsAndLeavesAWidgetOfAnotherClassAlone)
{
    // A layout may give either name to a widget that is no button.
    m_Rig.Data().Write(
        "ui/PlayButtons.layout",
        "<Layout><Class classname=\"Widget\"><Name> LevelEditor </Name><Children>"
        "<_0 classname=\"Widget\"><Name> Inventory </Name><Children>"
        "<_0 classname=\"Button\"><Name> InventoryWindowPlay </Name><ToggleState> 1 </ToggleState></_0>"
        "<_1 classname=\"Window\"><Name> InventoryWindowPlay_ff </Name></_1>"
        "</Children></_0></Children></Class></Layout>");
    UI::WidgetManager& widgets = *UI::WidgetManager::Inst();
    ASSERT_TRUE(widgets.LoadXml("ui/PlayButtons.layout", nullptr));
    auto* play =
        dynamic_cast<UI::Button*>(widgets.FindWidget("/LevelEditor/Inventory/InventoryWindowPlay", false));
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(play->GetToggleState(), 1);
    UI::Widget* window = widgets.FindWidget("/LevelEditor/Inventory/InventoryWindowPlay_ff", false);
    ASSERT_NE(window, nullptr);
    // Makes sure that the second name really belongs to a widget without a toggle state; otherwise
    // the test would not show that the stop button checks the class.
    ASSERT_EQ(dynamic_cast<UI::Button*>(window), nullptr);

    Page().Play(false, true);
    Page().OnStopButton(nullptr, nullptr, nullptr);
    EXPECT_FALSE(Page().IsPlaying());
    EXPECT_EQ(play->GetToggleState(), 0);
    // The widget manager is shared by all tests, so a layout left behind would be found under
    // /LevelEditor by the next one.
    widgets.RemoveWidget(widgets.FindWidget("/LevelEditor", false), true);
}

TEST_F(LevelEditorPlayTest, TheSecondPointerShowsWhileTwoPlayersPlay)
{
    UI::Pointer* second = UI::WidgetManager::Inst()->GetPointer(1);
    ASSERT_NE(second, nullptr);
    // The page looks at the number of players when Play starts, so it has to be set first.
    Page().SetNumActivePlayers(2);
    Page().Play(false, true);
    EXPECT_TRUE(second->GetVisible());
    Page().Stop();
    EXPECT_FALSE(second->GetVisible());
}

TEST_F(LevelEditorPlayTest, StopWhileEditingStillSwitchesTheMasterPauseOff)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entities.SetMasterPause(true);
    // Setting the pause only files a request, and UpdatePause applies it; without this call the
    // assertion below would still see the old state.
    entities.UpdatePause();
    ASSERT_TRUE(entities.GetMasterPause());
    Page().Stop();
    entities.UpdatePause();
    EXPECT_FALSE(entities.GetMasterPause());
    EXPECT_EQ(m_Rig.TakeEvents(), "");
}

TEST_F(LevelEditorPlayTest, APageWithoutLevelPropertiesStartsNoGame)
{
    Page().SetGameMode(true);
    // Leaves the page without the piece that holds the level's properties, and Play then reports
    // an error and raises no event.
    Page().ClearLevel(false, true);
    Page().Play(false, false);
    EXPECT_FALSE(Page().IsPlaying());
    EXPECT_EQ(m_Log.Count("ERROR> No level to play\n"), 1);
    EXPECT_EQ(m_Rig.TakeEvents(), "");
    Page().SetGameMode(false);
}

// A retry takes several stages: the request, an update that pauses the game and starts the fade,
// and the end of the fade, which stops and plays again. Calling the stages one by one shows what
// has happened after each.
TEST_F(LevelEditorPlayTest, ARetryFadesOutThenPlaysTheLevelAgainWithoutTutorials)
{
    Vorn::Piece* crate = m_Rig.AddCrate(5.0f, 5.0f);
    const System::EntityId id = crate->GetId();
    Page().Play(false, false);
    m_Rig.TakeEvents();
    FindPiece(id)->SetPosition(Math::Vec3(-30.0f, 0.0f, 0.0f));

    // The frame loop applies the pause requests at the start of each step.
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    // Only notes the wish; the update in the next line acts on it.
    Page().RetryFromCheckpoint();
    Page().Update(20.0f, false);
    entities.UpdatePause();
    EXPECT_TRUE(entities.GetMasterPause()) << "the game waits for the fade";
    EXPECT_EQ(m_Rig.TakeEvents(), "");

    // Stop and Play both run inside this call, with no further update. OnShowNewTutorials is
    // missing from the events because the restart suppresses it.
    MyApp::FinishFade();
    EXPECT_TRUE(Page().IsPlaying());
    EXPECT_EQ(m_Rig.TakeEvents(), "OnStop OnPlay ");
    entities.UpdatePause();
    EXPECT_FALSE(entities.GetMasterPause());
    ASSERT_NE(FindPiece(id), nullptr);
    EXPECT_FLOAT_EQ(FindPiece(id)->GetPosition().x, 5.0f) << "the level starts again from the snapshot";

    // The request is handled once.
    Page().Update(20.0f, false);
    entities.UpdatePause();
    EXPECT_FALSE(entities.GetMasterPause());
    Page().Stop();
}

} // namespace
