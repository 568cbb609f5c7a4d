// The game manager's Lua package, called from real Lua after the bindings set-up: every row of the class,
// the wrapper rules (argument tests, surplus arguments, nil and foreign objects, defaults, conversions)
// and the constant modules.
#include "Scripting/ScriptingManager.h"
#include "System/StandardLib.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/GameManager.h"
#include "Vorn/LuaBindings.h"
#include "Vorn/SoundPlayer.h"
#include "support/LuaCalls.h"
#include "support/RecordingSoundManager.h"
#include "support/ShellRig.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <set>
#include <string>
#include <vector>

namespace
{

using Vorn::GameManager;

// The rows of the class.
const std::vector<std::string> GameManagerFunctions = {
    "Inst",
    "GetPlatform",
    "GetDeviceRotation",
    "IsLevelEditorEnabled",
    "IsSmallScreen",
    "AddGameState",
    "ChangeState",
    "GetCurrentGameStateName",
    "LockLocalPlayer",
    "UnlockLocalPlayer",
    "IsLocalPlayerLocked",
    "IsLockedLocalPlayerValid",
    "MustReloadProfiles",
    "IsAuthenticatingFirstLocalPlayer",
    "SetPickableValue",
    "GetPickableValue",
    "GetCoinCount",
    "GetCoinId",
    "AddButtonEvent",
    "AddKeyboardEvent",
    "AddPinchEvent",
    "RemoveButtonEvent",
    "RemoveEvent",
    "InitProfileManager",
    "IsProfileManagerInitialized",
    "ProfilesModified",
    "SaveAll",
    "GetSaveMissingSpace",
    "GoToDataManagementScreen",
    "GetGameName",
    "EraseCorruptedData",
    "GetNumProfiles",
    "GetCurrentProfileIdx",
    "GetProfileName",
    "GetProfileNameMaxLength",
    "CreateEmptyProfile",
    "EraseProfile",
    "RenameProfile",
    "CopyProfile",
    "SetCurrentProfile",
    "GetMusicVolume",
    "SetMusicVolume",
    "GetSoundVolume",
    "SetSoundVolume",
    "UnlockLevel",
    "IsLevelUnlocked",
    "SetLevelScore",
    "GetLevelScore",
    "CoinPickedUp",
    "SetLevelCollectibles",
    "GetLevelCollectibles",
    "GetTotalNumLevelsUnlocked",
    "GetNumPlanetsFinished",
    "GetPlanetTotalScore",
    "GetPlanetUnlockBonusScore",
    "SetToggleSwitchCount",
    "GetToggleSwitchCount",
    "IsTutorialUnlocked",
    "IsNewTutorial",
    "UnlockCutScene",
    "IsCutSceneUnlocked",
    "SetFirstTutorialPlayed",
    "GetFirstTutorialPlayed",
    "GetNumReplays",
    "GetReplayName",
    "GetReplayNameMaxLength",
    "SaveReplay",
    "DropReplay",
    "RunURL",
    "SetPause",
    "IsGamePaused",
    "Translate",
    "BeginProfiling",
    "EndProfiling",
    "TagAllocations",
    "DumpAllocations",
    "BreakPoint",
    "LoadAnimations",
    "UnloadAnimations",
    "LoadMaterial",
    "UnloadMaterial",
    "SetLights",
    "SetLightsFile",
    "GetNumAppParameters",
    "GetAppParameter",
    "SetDynamicShadowsEnabled",
    "EnableLuaRealTimeUpdate",
    "HasDeathReason",
    "HasLevelTrap",
    "PlayMusic",
    "PlaySound",
    "StopChannel",
    "StopAllSounds",
    "LoadSound",
    "LoadingScreenUpdate",
    "checkMultiPlayerAllowed",
    "Cheat_UnlockAllBonus",
    "IsCheat_UnlockAllBonus",
    "adaptCameraFovAspect",
    "setCinematicRunning",
    "ShowLoading",
    "HideLoading",
    "RequestClose",
    "GetBooleanSetting",
    "SetBooleanSetting",
};

using ScriptingTest::LuaArgumentError;
using ScriptingTest::LuaSelfError;

// The application with the bindings open, a sound player over the recording sound manager, and the
// global "gm" holding the game manager.
class GameManagerLuaTest : public testing::Test
{
protected:
    // The order matters: the sound file and the recording manager are in place before the player
    // is made, and the bindings are open before Lua fetches the manager into gm. ASSERT_EQ stops
    // the set-up when that chunk reports an error, as most later checks rely on gm. The call log
    // is emptied last, so a test sees just the sound calls it caused.
    void SetUp() override
    {
        const std::vector<std::uint8_t> tone = MakeToneWav(2205);
        m_Rig.Data().Write("SOUNDS/click.wav", std::string(tone.begin(), tone.end()));
        m_Sounds = &SoundTest::RecordingSoundManager::Install();
        m_Player = new Vorn::SoundPlayer;
        m_Rig.App().GetGlobals().SoundPlayer = m_Player;
        OpenLuaBindings();
        ASSERT_EQ(Run("gm = Vorn.GameManager:Inst()"), "");
        m_Sounds->Calls.clear();
    }

    // The game manager is reached through Inst and not owned by the fixture, so the events and
    // switches a test set are put back here. TearDown runs before the fixture's members are
    // destroyed, so the rig is still alive while the events, which refer to Lua functions, are
    // dropped.
    void TearDown() override
    {
        GameManager::Inst().ClearEvents();
        GameManager::Inst().EnableLuaRealTimeUpdate(false);
        GameManager::Inst().setCinematicRunning(false);
    }

    // Gives back what the chunk returns as text, the error message if it raises one, or an empty
    // text if it returns nothing. Results and errors can therefore be compared in the same way,
    // and an expected empty text also shows that no error was raised.
    static std::string Run(const std::string& chunk) { return ScriptingTest::RunLuaChunk(chunk); }

    ShellTest::ShellRig m_Rig;
    SoundTest::RecordingSoundManager* m_Sounds = nullptr;
    Vorn::SoundPlayer* m_Player = nullptr;
};

TEST_F(GameManagerLuaTest, TheClassHoldsEveryRowAndNoMore)
{
    // pairs visits a table in no fixed order, so the names are sorted in Lua, and the set below
    // sorts the expected ones. Keys that start with two underscores are left out, as are entries
    // that are no functions, so the rows alone remain. Joined with blanks they make one text, in
    // which a missing, added or renamed row shows at once.
    const std::string names = Run("local names = {}\n"
                                  "for name, value in pairs(Vorn.GameManager) do\n"
                                  "  if type(name) == 'string' and type(value) == 'function' and\n"
                                  "     name:sub(1, 2) ~= '__' then names[#names + 1] = name end\n"
                                  "end\n"
                                  "table.sort(names)\n"
                                  "return table.concat(names, ' ')");
    std::set<std::string> expected(GameManagerFunctions.begin(), GameManagerFunctions.end());
    // The set drops duplicates, so a name listed twice in place of another would bring the count
    // below 105 and stop the test before the comparison.
    ASSERT_EQ(expected.size(), 105u);
    std::string joined;
    for (const std::string& name : expected)
        joined += (joined.empty() ? "" : " ") + name;
    EXPECT_EQ(names, joined);
}

// One row of a table test: a Lua chunk and the text Run has to give for it, be it a value or an
// error. Values arrive as text, so the number 2 is compared as "2" and a boolean as "true" or
// "false".
struct Case
{
    const char* Chunk;
    std::string Expected;
};

// Each chunk runs on its own; what it returns, or the exact error it raises.
TEST_F(GameManagerLuaTest, WrappersTestTheirArgumentsConvertThemAndRaiseTheirErrors)
{
    // Argument numbers in the expected errors count the object as 1, so the first argument after
    // the colon is 2: in gm:SetLevelScore('p', 0, 5, 6) the wanted arguments take 2 to 4 and the
    // surplus 6 is argument 5. The third value given to LuaArgumentError is the type found and the
    // fourth the type wanted; "[no object]" marks an absent argument in the one and the end of the
    // list in the other. The number test takes text that Lua can convert, so '3' passes and
    // 'three' fails.
    const Case cases[] = {
        // "Inst" wants the class table, and only it.
        {"return gm == Vorn.GameManager.Inst(Vorn.GameManager)", "true"},
        {"return Vorn.GameManager.Inst()", LuaArgumentError("Inst", 1, "[no object]", "Vorn::GameManager")},
        {"return Vorn.GameManager.Inst(gm)",
         LuaArgumentError("Inst", 1, "Vorn::GameManager", "Vorn::GameManager")},
        {"return Vorn.GameManager:Inst(1)", LuaArgumentError("Inst", 2, "number", "[no object]")},
        // A surplus argument, a number, an object of another class or nil as the object.
        {"return gm:GetPlatform()", "Steam"},
        {"return gm:GetPlatform(1)", LuaArgumentError("GetPlatform", 2, "number", "[no object]")},
        {"return Vorn.GameManager.GetPlatform(2)",
         LuaArgumentError("GetPlatform", 1, "number", "Vorn::GameManager")},
        // The manager is no state: the cast gives nil.
        {"return Vorn.GameManager.GetPlatform(tolua.cast(gm, 'GameState::ScriptedState'))",
         LuaSelfError("GetPlatform")},
        {"return Vorn.GameManager.GetPlatform(nil)", LuaSelfError("GetPlatform")},
        {"return gm.SetLevelScore(nil, 'p', 1, 2)", LuaSelfError("SetLevelScore")},
        {"gm:SetLevelScore('p', 0, 5, 6)", LuaArgumentError("SetLevelScore", 5, "number", "[no object]")},
        // The read-only row tests against the const type, which the manager passes.
        {"return gm:ProfilesModified()", "false"},
        {"return Vorn.GameManager.ProfilesModified(nil)", LuaSelfError("ProfilesModified")},
        // Integers truncate toward zero.
        {"gm:SetPickableValue(2.9) return gm:GetPickableValue()", "2"},
        {"gm:SetPickableValue(-2.9) return gm:GetPickableValue()", "-2"},
        {"gm:SetToggleSwitchCount(7.99) return gm:GetToggleSwitchCount()", "7"},
        {"return gm:SetPickableValue('3')", ""},
        {"return gm:SetPickableValue('three')", LuaArgumentError("SetPickableValue", 2, "string", "number")},
        // Booleans take true, false and nil, and no number.
        {"gm:setCinematicRunning(true) return gm:IsGamePaused()", "false"},
        {"return gm:SetPause(1)", LuaArgumentError("SetPause", 2, "number", "boolean")},
        {"return gm:GetCoinCount(2.7, 1)", LuaArgumentError("GetCoinCount", 3, "number", "boolean")},
        {"return gm:GetCoinCount(2.7, nil)", "0"},
        // Optional arguments.
        {"return gm:ShowLoading()", ""},
        {"return gm:ShowLoading(2, 3)", LuaArgumentError("ShowLoading", 3, "number", "[no object]")},
        {"return gm:ShowLoading('x')", LuaArgumentError("ShowLoading", 2, "string", "number")},
        {"return gm:PlaySound()", LuaArgumentError("PlaySound", 2, "[no object]", "string")},
        {"return gm:PlaySound('SOUNDS/click', 1)", LuaArgumentError("PlaySound", 3, "number", "boolean")},
        // A nil text is the empty text.
        {"return gm:GetLevelScore(nil, 0)", "0"},
        {"gm:ChangeState(nil) return gm:GetCurrentGameStateName()", "Game"},
        {"return gm:Translate(nil) == gm:Translate('')", "true"},
        {"return gm:RunURL(nil, nil)", ""},
        // Texts, the inline row and the constants' values as the operations take them.
        {"return gm:GetGameName()", System::GetGameName()},
        {"return gm:GetAppParameter(0)", ""},
        {"return gm:HasDeathReason(Vorn.CI_Bird)", "false"},
        {"return gm:adaptCameraFovAspect(0.5) > 0", "true"},
        // Materials travel as light userdata; no material is nil, both ways.
        {"return gm:LoadMaterial('missing') == nil", "true"},
        {"return gm:UnloadMaterial(nil)", ""},
        {"return gm:UnloadMaterial('m')", LuaArgumentError("UnloadMaterial", 2, "string", "userdata")},
        // The event rows: the function argument has no type test, the operation's name shows on nil self.
        {"return gm:AddButtonEvent(7, function() end) > 0", "true"},
        {"return gm:AddButtonEvent('7', function() end) > 0", "true"},
        {"return gm:AddButtonEvent({}, function() end)",
         LuaArgumentError("AddButtonEvent", 2, "table", "number")},
        {"return gm:AddKeyboardEvent(30, function() end, 1)",
         LuaArgumentError("AddKeyboardEvent", 4, "number", "[no object]")},
        {"return gm.AddKeyboardEvent(nil, 30, function() end)", LuaSelfError("luahelper_AddKeyboardEvent")},
        {"return gm.AddButtonEvent(nil, 7, function() end)", LuaSelfError("luahelper_AddButtonEvent")},
        {"return gm.AddPinchEvent(nil, function() end)", LuaSelfError("luahelper_AddPinchEvent")},
    };
    // EXPECT_EQ goes on after a failure, so one run reports every row that differs, each with its
    // chunk.
    for (const Case& test : cases)
        EXPECT_EQ(Run(test.Chunk), test.Expected) << test.Chunk;
}

TEST_F(GameManagerLuaTest, AnEventRowRefusesAnythingButAFunction)
{
    // Captured before the calls, because each refusal is checked twice: the chunk gets 0, and one
    // line goes to the log. A text, a missing argument and nil are refused alike.
    TestSupport::LogCapture log;
    EXPECT_EQ(Run("return gm:AddButtonEvent(7, 'f')"), "0");
    EXPECT_EQ(Run("return gm:AddKeyboardEvent(30)"), "0");
    EXPECT_EQ(Run("return gm:AddPinchEvent(nil)"), "0");
    EXPECT_TRUE(GameManager::Inst().GetEvents().empty()) << "no event was added";
    EXPECT_EQ(log.Text(), "ERROR> AddButtonEvent needs a Lua function: no event added\n"
                          "ERROR> AddKeyboardEvent needs a Lua function: no event added\n"
                          "ERROR> AddPinchEvent needs a Lua function: no event added\n");

    // Identifiers start at 1; both removals remove the same event.
    const std::string first = Run("return gm:AddKeyboardEvent(30.7, function() end)");
    ASSERT_NE(first, "0");
    const std::int32_t id = std::stoi(first);
    ASSERT_EQ(GameManager::Inst().GetEvents().count(id), 1u);
    EXPECT_EQ(GameManager::Inst().GetEvents().at(id).Code, GameManager::KeyboardBase + 30)
        << "30.7 is key 30";
    // Removes a keyboard event through the row named for buttons: removal goes by identifier, and
    // the kind of event plays no part.
    Run("gm:RemoveButtonEvent(" + first + ")");
    EXPECT_TRUE(GameManager::Inst().GetEvents().empty());
    const std::string second = Run("return gm:AddButtonEvent(Input.WJB_ButtonB, function() end)");
    EXPECT_EQ(GameManager::Inst().GetEvents().at(std::stoi(second)).Code, GameManager::MouseFirstButton);
    Run("gm:RemoveEvent(" + second + ")");
    EXPECT_TRUE(GameManager::Inst().GetEvents().empty());
}

TEST_F(GameManagerLuaTest, CallsReachTheManagerWithTheConvertedArguments)
{
    // Each call from Lua is checked on the C++ side, so a row bound to the wrong operation would
    // show here. The switch is turned on before nil turns it off, so the false cannot be just the
    // starting value.
    EXPECT_EQ(Run("gm:EnableLuaRealTimeUpdate(true)"), "");
    EXPECT_TRUE(GameManager::Inst().IsLuaRealTimeUpdateEnabled());
    EXPECT_EQ(Run("gm:EnableLuaRealTimeUpdate(nil)"), "");
    EXPECT_FALSE(GameManager::Inst().IsLuaRealTimeUpdateEnabled()) << "nil is false";
    EXPECT_EQ(Run("gm:setCinematicRunning(true)"), "");
    EXPECT_TRUE(GameManager::Inst().IsCinematicRunning());
    EXPECT_EQ(Run("gm:ChangeState('Editor')"), "");
    // ChangeState records a request: the new state is read as pending, and no frame is stepped
    // here that could carry it out.
    EXPECT_EQ(GameManager::Inst().GetPendingStateName(), "Editor");

    // A name only plays unlooped; the channel comes back as a number.
    EXPECT_EQ(Run("return type(gm:PlaySound('SOUNDS/click'))"), "number");
    EXPECT_EQ(Run("gm:PlaySound('SOUNDS/click', true)"), "");
    // The instance number is asked after the plays, when the sound is loaded. The comma closes the
    // number, so that instance 1 does not match a call for 12.
    const std::string play = "play(" + std::to_string(m_Player->GetSoundInstance("SOUNDS/click")) + ",";
    // The first play loads the sound.
    ASSERT_EQ(m_Sounds->Calls.size(), 3u);
    // rfind with position 0 looks only at the start of the text, so a result of 0 means the call
    // begins with that word. The second play finds the sound loaded, which is why one load and two
    // plays make three calls.
    EXPECT_EQ(m_Sounds->Calls[0].rfind("load(", 0), 0u) << m_Sounds->Calls[0];
    EXPECT_EQ(m_Sounds->Calls[1].rfind(play, 0), 0u) << m_Sounds->Calls[1];
    // The two plays end alike except for one field: 0 for the call with the name alone, 1 for the
    // call that passed true to loop.
    EXPECT_NE(m_Sounds->Calls[1].find(",128,1,0,-1,0)"), std::string::npos) << m_Sounds->Calls[1];
    EXPECT_NE(m_Sounds->Calls[2].find(",128,1,1,-1,0)"), std::string::npos) << m_Sounds->Calls[2];

    m_Sounds->Calls.clear();
    // Channel numbers lose their fraction toward zero, so 2.9 becomes 2 and -2.9 becomes -2, not
    // -3; the volume stays a fraction and 0.5 arrives unchanged.
    EXPECT_EQ(Run("gm:StopChannel(2.9) gm:StopChannel(-2.9) gm:SetMusicVolume(0.5)"), "");
    EXPECT_EQ(m_Sounds->Calls, (std::vector<std::string>{"stopchannel(2)", "stopchannel(-2)", "music(0.5)"}));
    EXPECT_EQ(Run("return gm:GetMusicVolume()"), "0.5");
}

TEST_F(GameManagerLuaTest, TheConstantModulesHoldTheListedValues)
{
    // The table below samples the constants, and this count covers the rest: a name added to or
    // missing from the two families changes 58 even when the sampled values still hold. The ^ ties
    // each pattern to the start of the name, so Key further inside a name does not count.
    EXPECT_EQ(Run("local n = 0 for name in pairs(Input) do\n"
                  "  if name:find('^WJB_') or name:find('^Key') then n = n + 1 end end return n"),
              "58");
    // Families number their constants separately, so WJB_ButtonHome and KeyAsciiEnter can both be
    // 11. The rows with type join their answers without a gap: tabletablefunction means table,
    // table, function. If a module were missing, indexing it would raise a Lua error, and that
    // text would not match.
    const Case cases[] = {
        {"return Input.WJB_ButtonLeft", "0"},
        {"return Input.WJB_ButtonB", "7"},
        {"return Input.WJB_ButtonA", "8"},
        {"return Input.WJB_ButtonHome", "11"},
        {"return Input.KeyAsciiEnter", "11"},
        {"return Input.KeyAsciiTab", "8"},
        {"return Input.KeyAsciiWebStop", "232"},
        {"return Input.KeyAsciiPgDown", "254"},
        {"return Input.KeyRawWebStop", "41"},
        {"return Input.KeyRawNumPad0", "82"},
        {"return Input.KeyRawNull", "0"},
        {"return Input.KeyRightShift", "54"},
        {"return Vorn.CI_None", "0"},
        {"return Vorn.CI_Bird", "1"},
        {"return Vorn.CI_BadGuy", "2"},
        {"return Vorn.CI_Last", "3"},
        {"return Save.EC_OK", "0"},
        {"return Save.EC_NotEnoughInode", "6"},
        {"return Save.EC_Unknow", "7"},
        {"return Save.EC_Last", "9"},
        // Every package of the set-up is open; modules that two packages open merge.
        {"return type(Input.GetJoystick)", "function"},
        {"return type(UI.WidgetManager) .. type(UI.Window3D) .. type(UI.Widget.RegisterEvent)",
         "tabletablefunction"},
        {"return type(Localization.Locale) .. type(Localization.LocaleManager)", "tabletable"},
        {"return type(GameState.ScriptedState.SetNeedsPauseForCheatCode)", "function"},
        {"return type(Entities.SceneEntity) .. type(Entities.AnimatedActor) .. type(Entities.EffectActor) .. "
         "type(Cam.ICameraMode) .. type(Cam.AttachedCameraMode) .. type(Scenes.Scene) .. "
         "type(Scenes.ScenesManager:Inst())",
         "tabletabletabletabletabletableuserdata"},
        {"return type(Save.PlayerManager) .. type(Vorn.GameManager)", "tabletable"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Run(test.Chunk), test.Expected) << test.Chunk;
    // Four EC_ names have their values checked above; the count takes in all ten, so one lost from
    // the module is noticed although its value is not listed.
    EXPECT_EQ(
        Run("local n = 0 for name in pairs(Save) do if name:find('^EC_') then n = n + 1 end end return n"),
        "10");
}

} // namespace
