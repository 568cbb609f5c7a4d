// The game's own Lua module, as the hand-written game data holds it: the options the start-up script
// reads from the command line and the level files the play page opens, from a list of levels by name as
// the data builder writes it.
#include "Vorn/LuaBindings.h"
#include "support/LuaCalls.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

class LgameScriptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* source = std::getenv("VORN_DATA_SOURCE");
        ASSERT_NE(source, nullptr) << "the test command names the hand-written data";
        std::ifstream file(std::string(source) + "/SCRIPTS/lgame.lua");
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_FALSE(text.str().empty());
        m_Rig.Data().Write("SCRIPTS/lgame.lua", text.str());
        m_Rig.Data().Write("SCRIPTS/demolevels.lua",
                           "return {\n  { world = 'hills', levels = { 'gap', 'bridge', 'slide' } },\n"
                           "  { world = 'ice', levels = { 'cold' } },\n}\n");
        OpenLuaBindings();
        // The rig's own recording module makes way for the game's.
        ASSERT_EQ(ScriptingTest::RunLuaChunk("package.loaded.lgame = nil lgame = nil require('lgame')"), "");
    }

    ShellTest::ShellRig m_Rig;
};

struct CommandLineCase
{
    const char* line;
    const char*
        options; // the level, the step count ("nil" where the line gives none), the planet made current
};

TEST_F(LgameScriptTest, TheCommandLineGivesALevelOfAnyPlanetAndAStepCount)
{
    const CommandLineCase cases[] = {
        {"", "nil nil hills"},
        {"--level 2", "2 nil hills"},
        {"--quit-after 600 --level 3", "3 600 hills"},
        {"-x --level 1 other --quit-after 10.7", "1 10 hills"},
        {"--level 4", "1 nil ice"},
        {"--level 5", "nil nil hills"},
        {"--level 0", "nil nil hills"},
        {"--level two", "nil nil hills"},
        {"--level bridge --quit-after 5", "2 5 hills"},
        {"--level slide", "3 nil hills"},
        {"--level cold", "1 nil ice"},
        {"--level", "nil nil hills"},
        {"--quit-after 0 --quit-after", "nil nil hills"},
    };
    for (const CommandLineCase& entry : cases)
    {
        SCOPED_TRACE(entry.line);
        EXPECT_EQ(ScriptingTest::RunLuaChunk(
                      std::string("lgame.SetPlanet(1) local o = lgame.ReadCommandLine([[") + entry.line +
                      "]]) return tostring(o.level) .. ' ' .. tostring(o.quitAfter) .. ' ' .. "
                      "lgame.Planet"),
                  entry.options);
    }
}

TEST_F(LgameScriptTest, TheFirstPlanetsLevelsAreTheBinaryFilesOfTheirNames)
{
    EXPECT_EQ(ScriptingTest::RunLuaChunk("return lgame.Planet .. ' ' .. lgame.NumLevels"), "hills 3");
    EXPECT_EQ(ScriptingTest::RunLuaChunk("return lgame.LevelFile(1)"), "hills/gap.blv");
    EXPECT_EQ(ScriptingTest::RunLuaChunk("return lgame.LevelFile(3)"), "hills/slide.blv");
    const char* const found = "local planet, level = lgame.FindLevel(...) return tostring(planet) .. ' ' .. "
                              "tostring(level)";
    EXPECT_EQ(ScriptingTest::RunLuaChunk(std::string("return (function(...) ") + found + " end)('bridge')"),
              "1 2");
    EXPECT_EQ(ScriptingTest::RunLuaChunk(std::string("return (function(...) ") + found + " end)('4')"),
              "2 1");
    EXPECT_EQ(ScriptingTest::RunLuaChunk(std::string("return (function(...) ") + found + " end)('missing')"),
              "nil nil");
}

// A win opens the next level of its planet, and the last level of a planet the next planet's first level,
// which the planet page is then given once to show; a win that opens nothing new gives it nothing, and the
// last planet's last level opens nothing. The game manager is a Lua stand-in that records the calls.
TEST_F(LgameScriptTest, AWinOpensTheNextLevelAndAPlanetsLastLevelTheNextPlanet)
{
    ASSERT_EQ(
        ScriptingTest::RunLuaChunk(
            "opened = {} unlocked = {} local fake = {} "
            "function fake:GetLevelScore() return 0 end function fake:SetLevelScore() end "
            "function fake:SaveAll() return true end "
            "function fake:IsLevelUnlocked(world, level) return unlocked[world .. level] == true end "
            "function fake:UnlockLevel(world, level) "
            "  opened[#opened + 1] = world .. level unlocked[world .. level] = true end "
            "RealGameManager = Vorn.GameManager Vorn.GameManager = { Inst = function() return fake end }"),
        "");
    const struct
    {
        int planet, level;
        const char* opened;
        const char* openedPlanet; // what the planet page is given to show
    } cases[] = {{1, 1, "hills1", "nil"},
                 {1, 2, "hills2", "nil"},
                 {1, 3, "ice0", "2"},
                 {1, 3, "", "nil"},
                 {2, 1, "", "nil"}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << entry.planet << " " << entry.level);
        EXPECT_EQ(ScriptingTest::RunLuaChunk("opened = {} lgame.SetPlanet(" + std::to_string(entry.planet) +
                                             ") lgame.LevelWon(" + std::to_string(entry.level) +
                                             ", 100) return table.concat(opened, ' ')"),
                  entry.opened);
        EXPECT_EQ(ScriptingTest::RunLuaChunk("return tostring(lgame.TakeOpenedPlanet())"),
                  entry.openedPlanet);
        EXPECT_EQ(ScriptingTest::RunLuaChunk("return tostring(lgame.TakeOpenedPlanet())"), "nil") << "once";
    }
    EXPECT_EQ(ScriptingTest::RunLuaChunk("return lgame.Planet .. ' ' .. lgame.NumLevels .. ' ' .. "
                                         "lgame.LevelFile(1)"),
              "ice 1 ice/cold.blv");
    ASSERT_EQ(ScriptingTest::RunLuaChunk("Vorn.GameManager = RealGameManager"), "");
}

} // namespace
