// The play page on the editor rig: entering it loads the level its script names from "DATA/levels/" and
// plays it at once with the memory lines around the loading; a replay name or a level that does not open
// starts no game; and a named level plays to victory.
#include "GameState/SM.h"
#include "Input/InputEvent.h"
#include "Input/InputManager.h"
#include "Msg/Message.h"
#include "Scripting/ScriptingManager.h"
#include "System/AutoMemStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/GamePage.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelFiles.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/MyApp.h"
#include "support/EditorRig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Vorn::GamePage;

// The play page's script: it names the level of the global GameTestLevel and records its events.
const char* const GameScript = R"(
local page = {}
for _, name in ipairs({ "BeginState", "EndState", "OnPlay", "OnStop", "OnWin", "OnLoose", "OnWinStart",
                        "OnShowNewTutorials", "GiveUp" }) do
    page[name] = function() EditorRecord(name) end
end
function page.GetLevelName() return GameTestLevel end
function page:IsLoadingScreenDisplayed() return false end
return page
)";

constexpr unsigned char KeyLeftControl = 0x1D;
constexpr unsigned char KeyLeftAlt = 0x38;
constexpr unsigned char KeyV = 0x2F;

// Runs the play page beside the rig's editor page: the editor page builds and saves the level
// files, and the state machine switches between the two. Events of both pages are collected by the
// rig, so a test can check their common order.
class GamePageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Rig.Data().Write("SCRIPTS/GameStates/GameTest.lua", GameScript);
        m_Page = static_cast<GamePage*>(GamePage::Inst());
        m_Page->Name = "GameTest";
        m_Page->SetScriptFileName("GameTest.lua");
        m_Page->SetGameMode(true);
        MyApp::GetStateMachine()->AddState(m_Page, false);
        const Vorn::LevelContext& editor = *m_Rig.Page().GetContext();
        // The play page borrows the editor page's background and sound objects instead of having
        // its own set up here.
        m_Page->SetBackgroundManager(editor.Background);
        m_Page->SetSoundPlayer(editor.Sounds);
        // Events recorded during the setup are taken out, so each test reads only those it causes.
        m_Rig.TakeEvents();
    }
    void TearDown() override
    {
        // The page comes from Inst() and is not made by the fixture, so it is left here, while the
        // rig that serves it still exists.
        MyApp::GetStateMachine()->ChangeCurrentState(&m_Rig.Page(), true, true);
        m_Rig.TakeEvents();
    }

    // A level of its properties and two crates, as the editor writes it.
    void WriteLevel(const std::string& path, bool binary)
    {
        m_Rig.Page().ClearLevel(true, true);
        m_Rig.AddCrate(0, 0);
        m_Rig.AddCrate(10, 0);
        System::AutoMemStream stream(0x1000, false);
        ASSERT_TRUE(m_Rig.Page().SaveLevelToStream(stream, binary));
        // The size is passed explicitly because the binary form may hold zero bytes, which would
        // cut a plain C string short.
        m_Rig.Data().Write(path, std::string(static_cast<const char*>(stream.GetMemory()), stream.GetSize()));
    }

    // The global is set before the state change because the page's script returns it from
    // GetLevelName when the page asks for its level on entry. The name is pasted between single
    // quotes in Lua code, so it must hold no quote or backslash.
    void Enter(const std::string& level)
    {
        Scripting::ScriptingManager::Inst()->RunString(("GameTestLevel = '" + level + "'").c_str(), 0, 0);
        MyApp::GetStateMachine()->ChangeCurrentState(m_Page, true, true);
    }

    EditorTest::EditorRig m_Rig;
    GamePage* m_Page = nullptr;
};

TEST_F(GamePageTest, ANamedLevelIsLoadedFromTheLevelsFolderAndPlayedAtOnce)
{
    // A name without an extension is read as XML.
    WriteLevel("DATA/levels/world1/first", false);
    TestSupport::LogCapture log;
    Enter("world1/first");
    EXPECT_TRUE(m_Page->IsPlaying());
    // The editor page ends, the play page begins.
    EXPECT_EQ(m_Rig.TakeEvents(), "EndState BeginState OnShowNewTutorials OnPlay ");
    // The level's properties count as a piece beside the two crates.
    EXPECT_EQ(m_Page->GetPieces().size(), 3u);
    EXPECT_EQ(m_Page->GetOpenedLevelPath(), "DATA/levels/world1/first");
    const std::string& text = log.Text();
    const size_t loading = text.find("### Loading level: DATA/levels/world1/first ###\n");
    const size_t begin = text.find("### Begin level loading ###\n");
    const size_t end = text.find("### End level loading ###\n");
    ASSERT_NE(loading, std::string::npos);
    EXPECT_LT(loading, begin);
    EXPECT_LT(begin, end);
}

TEST_F(GamePageTest, EachLevelAfterTheFirstIsUnloadedFirstWithItsMemoryLines)
{
    WriteLevel("DATA/levels/a.blv", true);
    Enter("a.blv");
    EXPECT_TRUE(m_Page->IsPlaying());
    MyApp::GetStateMachine()->ChangeCurrentState(&m_Rig.Page(), true, true);
    EXPECT_FALSE(m_Page->IsPlaying());

    // Capturing starts after the page has been left, so the unloading lines found below come from
    // the second entry, which clears away the first level before it loads its own.
    TestSupport::LogCapture log;
    Enter("a.blv");
    EXPECT_TRUE(m_Page->IsPlaying());
    const std::string& text = log.Text();
    const size_t beginUnloading = text.find("### Begin level unloading ###\n");
    const size_t endUnloading = text.find("### End level unloading ###\n");
    const size_t loading = text.find("### Loading level: DATA/levels/a.blv ###\n");
    ASSERT_NE(beginUnloading, std::string::npos);
    EXPECT_LT(beginUnloading, endUnloading);
    EXPECT_LT(endUnloading, loading);
    EXPECT_NE(text.find("\tDifference with memory used before level loading:\n"), std::string::npos);
}

TEST_F(GamePageTest, WithoutALevelToPlayNoGameStarts)
{
    // The expected result of LoadNamedLevel equals Replay: a replay name is accepted without a
    // level being loaded, even with nothing after "REPLAY_", while a file that can't be opened is
    // refused.
    const struct
    {
        const char* Name;
        bool Replay;
        const char* Logged;
    } cases[] = {
        {"missing", false, "WARNING> Unable to open level stream from file 'DATA/levels/missing'\n"},
        {"REPLAY_1", true, "### Begin level loading ###\n"},
        {"REPLAY_", true, "### Begin level loading ###\n"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Name);
        // The direct call comes before the capture, so its messages don't add to the count of one
        // checked for the entry.
        EXPECT_EQ(m_Page->LoadNamedLevel(entry.Name), entry.Replay);
        EXPECT_EQ(m_Page->GetContext()->CurrentLevel, nullptr);

        TestSupport::LogCapture log;
        Enter(entry.Name);
        EXPECT_FALSE(m_Page->IsPlaying());
        EXPECT_EQ(log.Count("ERROR> No level to play\n"), 1);
        EXPECT_TRUE(log.Contains(entry.Logged));
        // The loading title is logged even for a file that then fails to open, but not for a
        // replay name.
        EXPECT_EQ(log.Contains("### Loading level: "), !entry.Replay);
        // Going back to the editor makes the next case enter the play page anew.
        MyApp::GetStateMachine()->ChangeCurrentState(&m_Rig.Page(), true, true);
    }
}

TEST_F(GamePageTest, ANamedLevelPlaysToVictoryThroughTheWinChord)
{
    WriteLevel("DATA/levels/win.xlv", false);
    TestSupport::LogCapture log;
    Enter("win.xlv");
    ASSERT_TRUE(m_Page->IsPlaying());
    // The entry's events are dropped, so the searches below see only what follows the chord.
    m_Rig.TakeEvents();

    // The two modifiers go in as input events and stay down, and the keyboard is read before the
    // key press is handled. V itself arrives only as the number in the message handed straight to
    // OnKeyPress.
    for (unsigned char key : {KeyLeftControl, KeyLeftAlt})
        m_Rig.Input({Input::InputEvent::Key(key, true)});
    Input::InputManager::Inst().GetKeyboard().Read();
    Msg::Message press;
    press.SetIntData(KeyV);
    m_Page->OnKeyPress(nullptr, &press, nullptr);

    // The victory comes after the game's end delay of 3 s, in 20 ms steps.
    std::string events;
    // The 3 s delay takes 150 steps of 20 ms. The limit of 400 steps, or 8 s, ends the loop if no
    // victory comes, and the check after it then fails. The space in "OnWin " matters, since
    // without it "OnWinStart" would match and stop the loop early.
    for (int step = 0; step < 400 && events.find("OnWin ") == std::string::npos; ++step)
    {
        m_Page->Update(20.0f, true);
        events += m_Rig.TakeEvents();
    }
    EXPECT_NE(events.find("OnWin "), std::string::npos) << events;
    EXPECT_EQ(events.find("GiveUp"), std::string::npos) << events;
    // The chord counts once, although the modifiers stay held through all the updates.
    EXPECT_EQ(log.Count("DEBUG> received win cheat code\n"), 1);
    // The input manager is reached through a shared instance, so the modifiers are released rather
    // than left down for whatever uses it next.
    for (unsigned char key : {KeyLeftControl, KeyLeftAlt})
        m_Rig.Input({Input::InputEvent::Key(key, false)});
}

} // namespace
