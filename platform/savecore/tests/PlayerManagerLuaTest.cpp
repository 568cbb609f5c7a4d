/*
 * Runs short Lua scripts against the PlayerManager bindings and compares the text they return. The
 * fixture starts the script host, writes a small achievements database, creates the manager and
 * then registers the bindings in the host's Lua state. Values set from C++ are read back by
 * scripts, so both sides must reach the same objects.
 */
#include "Save/PlayerManager.h"
#include "support/ScriptHostTest.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace
{

class PlayerManagerLuaTest : public ScriptingTest::ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // Written before CreateInst so that the manager finds it. Index 1 is toggle_switch
        // although its slot is 6.
        WriteGameFile("DATABASE/achievements.ini", "[achievements]\nburn_critters = 3\ntoggle_switch = 6\n");
        Save::PlayerManager::CreateInst();
        tolua_PlayerManager_open(L());
    }
    void TearDown() override
    {
        Save::PlayerManager::DestroyInst();
        ScriptHostTest::TearDown();
    }
};

TEST_F(PlayerManagerLuaTest, ScriptsReachThePlayerAndTheAchievements)
{
    Save::PlayerManager::Inst()->GetAchievement("toggle_switch")->SetPercentComplete(40, true);
    EXPECT_EQ(RunForText("local manager = Save.PlayerManager:Inst()\n"
                         "local player = manager:GetLocalPlayer()\n"
                         "return player:GetStatus() .. ' [' .. player:GetPlayerID() .. ']'"),
              "1 []");
    EXPECT_EQ(RunForText(
                  "local manager = Save.PlayerManager:Inst()\n"
                  "local a = manager:GetAchievementFromIndex(1)\n"
                  "return manager:GetNumAchievements() .. ' ' .. a:GetName() .. ' ' .. a:GetPercentComplete()"
                  " .. ' ' .. tostring(a:IsSynchronized())"),
              "2 toggle_switch 40 false");
    // With two achievements, index 2 is one past the end and gives nil, while an unknown name
    // still gives an object that can be called.
    EXPECT_EQ(RunForText("local manager = Save.PlayerManager:Inst()\n"
                         "return tostring(manager:GetAchievementFromIndex(2)) .. ' '"
                         " .. manager:GetAchievement('unknown'):GetPercentComplete() .. ' '"
                         " .. tostring(manager:IsLocalPlayerLocked())"),
              "nil 0 false");
}

TEST_F(PlayerManagerLuaTest, AWrongArgumentIsALuaError)
{
    EXPECT_FALSE(Host().RunString("Save.PlayerManager:Inst():GetAchievement()", 0, 0));
    EXPECT_TRUE(m_Log.Contains("error in function 'GetAchievement'")) << m_Log.Text();
}

} // namespace
