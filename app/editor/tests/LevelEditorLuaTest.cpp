// The level editor's Lua package, called from real Lua on a page that plays a real game: the class and its
// rows, the wrapper rules (argument tests, surplus arguments, nil objects, truncated numbers) and what the
// rows do with and without a game.
#include "Scripting/ScriptingManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Game.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LuaBindings.h"
#include "support/EditorRig.h"
#include "support/LuaCalls.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>

namespace
{

using ScriptingTest::LuaArgumentError;
using ScriptingTest::LuaSelfError;
using Vorn::LevelEditor;

// Runs Lua chunks against the rig's page, which they reach through the global "le". Each chunk's
// result comes back as text, and tests compare it with a value or an error message, then look at
// the page, its game or the script events for the effect.
class LevelEditorLuaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        lua_State* state = Scripting::ScriptingManager::Inst()->GetLuaState();
        // Opened before the push below, because it registers the type that the push names; without
        // it "le" would have no methods.
        tolua_LevelEditor_open(state);
        // Lua receives a plain pointer and does not own the page, so no chunk may use "le" after
        // the rig is gone.
        tolua_pushusertype(state, &Page(), "Vorn::LevelEditor");
        lua_setglobal(state, "le");
        // Drops the events raised while the rig was set up, so a test reads its own and no others.
        m_Rig.TakeEvents();
    }
    // Ends a game that a test left running, also when an assertion broke it off halfway. It runs
    // while the rig still exists, and without a game it does no harm.
    void TearDown() override { Page().Stop(); }

    LevelEditor& Page() { return m_Rig.Page(); }
    // The page holds a game interface and the game object lies behind it. Null while nothing is
    // played, so callers test it first.
    Vorn::Game* RunningGame() { return Page().GetGame() ? Page().GetGame()->GetGame() : nullptr; }
    // A chunk that returns nothing gives an empty string, and an error gives its message.
    // Comparing with "" therefore also proves that the call raised no error.
    static std::string Run(const std::string& chunk) { return ScriptingTest::RunLuaChunk(chunk); }

    TestSupport::LogCapture m_Log;
    EditorTest::EditorRig m_Rig;
};

// Lua walks a table in no fixed order, so the names are sorted before they are joined. Names that
// begin with "__" are the class's own metamethods and are left out.
TEST_F(LevelEditorLuaTest, TheClassHoldsTheTwentyOneRows)
{
    EXPECT_EQ(Run("local names = {}\n"
                  "for name, value in pairs(Vorn.LevelEditor) do\n"
                  "  if type(name) == 'string' and type(value) == 'function' and\n"
                  "     name:sub(1, 2) ~= '__' then names[#names + 1] = name end\n"
                  "end\n"
                  "table.sort(names)\n"
                  "return table.concat(names, ' ')"),
              "AbandonVorns CheatCode ClearCheckpoint FastForward GetGameTime GetMaximumGameTime GetNumKilled "
              "GetNumSaveNeeded GetNumTotalSaved GetTargetScore IsPlaying IsReplaying Play "
              "PlayEffectTo2DPosition PreserveReplay ResetCursors RetryFromCheckpoint SetNumActivePlayers "
              "SetTutorialsEnabled StartMiniLevel Stop");
}

// Positions count from the object itself, so the first argument after it is number 2. A surplus
// argument is reported at its own position, where nothing was expected. A missing string is an
// error while nil passes for one, as the two uses of CheatCode show.
TEST_F(LevelEditorLuaTest, WrappersTestTheirArgumentsAndRaiseTheirErrors)
{
    const struct
    {
        const char* Chunk;
        // A std::string, because the helpers put the expected error texts together at run time.
        std::string Expected;
    } cases[] = {
        {"return le:Play(1)", LuaArgumentError("Play", 2, "number", "boolean")},
        {"return le:Play(false, false)", LuaArgumentError("Play", 3, "boolean", "[no object]")},
        {"return le:Stop(1)", LuaArgumentError("Stop", 2, "number", "[no object]")},
        {"return Vorn.LevelEditor.Stop(nil)", LuaSelfError("Stop")},
        {"return Vorn.LevelEditor.Play(nil)", LuaSelfError("Play")},
        {"return Vorn.LevelEditor.AbandonVorns(nil)", LuaSelfError("AbandonVorns")},
        {"return Vorn.LevelEditor.FastForward(nil, true)", LuaSelfError("FastForward")},
        {"return Vorn.LevelEditor.IsPlaying(1)", LuaArgumentError("IsPlaying", 1, "number", "Vorn::LevelEditor")},
        {"return le:FastForward(1)", LuaArgumentError("FastForward", 2, "number", "boolean")},
        {"return le:SetNumActivePlayers('x')", LuaArgumentError("SetNumActivePlayers", 2, "string", "number")},
        {"return le:CheatCode()", LuaArgumentError("CheatCode", 2, "[no object]", "string")},
        {"return le:PlayEffectTo2DPosition(0.5, 0.5, 2, 1, 1, 1)",
         LuaArgumentError("PlayEffectTo2DPosition", 8, "[no object]", "string")},
        {"return le:PlayEffectTo2DPosition(0.5, 0.5, 2, 1, 1, 1, 'puff', 1)",
         LuaArgumentError("PlayEffectTo2DPosition", 9, "number", "[no object]")},
        // Without a game the rows give neutral answers and change nothing.
        {"return le:IsPlaying()", "false"},
        {"return le:IsReplaying()", "false"},
        {"return le:GetGameTime()", "0"},
        {"return le:GetNumTotalSaved() + le:GetNumSaveNeeded() + le:GetTargetScore() + le:GetNumKilled()", "0"},
        {"return le:GetMaximumGameTime()", "0"},
        {"le:CheatCode('anything') le:CheatCode(nil) le:FastForward(true) le:AbandonVorns() le:StartMiniLevel() "
         "le:ResetCursors() le:SetTutorialsEnabled(true) le:PreserveReplay() le:ClearCheckpoint() "
         "le:PlayEffectTo2DPosition(0.5, 0.5, 2, 1, 1, 1, nil) return le:IsPlaying()",
         "false"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Run(entry.Chunk), entry.Expected) << entry.Chunk;
}

// Conversion drops the fraction: -2.9 becomes -2, where rounding down would give -3. The page
// stores the number as it comes, negative ones too.
TEST_F(LevelEditorLuaTest, NumbersTruncateTowardZero)
{
    const struct
    {
        const char* Value;
        int Stored;
    } cases[] = {{"2.7", 2}, {"-2.9", -2}, {"0.5", 0}, {"1", 1}};
    for (const auto& entry : cases)
    {
        EXPECT_EQ(Run(std::string("le:SetNumActivePlayers(") + entry.Value + ")"), "");
        EXPECT_EQ(Page().GetNumActivePlayers(), entry.Stored) << entry.Value;
    }
}

// Calls the rows while a game runs and checks each effect on the game object itself, so a row that
// reached nothing would be noticed.
TEST_F(LevelEditorLuaTest, TheRowsReachTheRunningGame)
{
    Page().ClearLevel(true, true);
    m_Rig.AddCrate(0, 0);
    // The number of players is set before Play, because the game is started with it.
    EXPECT_EQ(Run("le:SetNumActivePlayers(2) le:Play() return le:IsPlaying()"), "true");
    EXPECT_EQ(m_Rig.TakeEvents(), "OnShowNewTutorials OnPlay ") << "Play() is Play(false, false)";
    Vorn::Game* game = RunningGame();
    ASSERT_NE(game, nullptr);
    // With two players set the time is 450; the same level gives 900 for one player at the end of
    // this test.
    EXPECT_EQ(Run("return le:GetMaximumGameTime()"), "450");
    EXPECT_EQ(Run("return le:IsReplaying()"), "false");
    EXPECT_EQ(Run("le:FastForward(true)"), "");
    EXPECT_FLOAT_EQ(game->GetSpeedFactor(), 2.0f);
    EXPECT_EQ(Run("le:FastForward(false)"), "");
    EXPECT_FLOAT_EQ(game->GetSpeedFactor(), 1.0f);
    // Fast forward is switched on first, so that the factor of 1 afterwards shows that giving up
    // ends it.
    EXPECT_EQ(Run("le:FastForward(true) le:AbandonVorns()"), "");
    EXPECT_FLOAT_EQ(game->GetSpeedFactor(), 1.0f);
    EXPECT_EQ(Run("le:SetTutorialsEnabled(true)"), "");
    EXPECT_TRUE(game->GetTutorialsEnabled());
    EXPECT_EQ(Run("le:SetTutorialsEnabled(false)"), "");
    EXPECT_FALSE(game->GetTutorialsEnabled());
    EXPECT_EQ(Run("return le:GetNumTotalSaved() + le:GetNumKilled()"), "0");
    // The retry is a request that the page handles in its update. No update runs here, so the same
    // game is still playing.
    EXPECT_EQ(Run("le:RetryFromCheckpoint() le:PreserveReplay() return le:IsPlaying()"), "true");
    // The stop ends the game, so the game pointer from above is not used from here on.
    EXPECT_EQ(Run("le:Stop() return le:IsPlaying()"), "false");
    EXPECT_EQ(m_Rig.TakeEvents(), "OnStop ");

    // A replay start shows no new tutorials.
    EXPECT_EQ(Run("le:SetNumActivePlayers(1) le:Play(true) return le:GetMaximumGameTime()"), "900");
    EXPECT_EQ(m_Rig.TakeEvents(), "OnPlay ");
    EXPECT_EQ(Run("le:Stop()"), "");
}

} // namespace
