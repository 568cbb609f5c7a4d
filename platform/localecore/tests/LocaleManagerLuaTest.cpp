/*
 * Runs Lua scripts against the bound locale manager, with a scratch French ui group as game data.
 * Each test drives the manager through the script host and then checks the script's returned text,
 * the C++ singleton or the log.
 */
#include "LanguageFixture.h"

#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"
#include "support/ScriptHostTest.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace
{

class LocaleManagerLuaTest : public ScriptingTest::ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The base runs first because the lines below use its Lua state and game folder.
        ScriptHostTest::SetUp();
        WriteGameFile("DATABASE/languages/French/ui.ini", "Play = Jouer\n");
        Localization::LocaleManager::CreateInst();
        tolua_Locale_open(L());
        tolua_LocaleManager_open(L());
    }
    void TearDown() override
    {
        Localization::LocaleManager::DestroyInst();
        ScriptHostTest::TearDown();
    }

    LocaleEnvironment m_Environment;
};

TEST_F(LocaleManagerLuaTest, ScriptsChooseALanguageAndTranslate)
{
    m_Environment.Set("LANG", "fr_FR.UTF-8");
    // LANG alone decides here, the other two variables being cleared: fr_FR.UTF-8 becomes French,
    // whose folder exists, so valid is true.
    EXPECT_EQ(RunForText("local manager = Localization.LocaleManager:Inst()\n"
                         "local name = Localization.LocaleManager:GetSystemLocale()\n"
                         "local valid = Localization.LocaleManager:IsValidLocale(name)\n"
                         "local locale = manager:Load(name)\n"
                         "local loaded = locale:LoadTranslationGroup('ui')\n"
                         "manager:SetCurrentLocale(locale)\n"
                         "return manager:GetCurrentLocale():GetName() .. ' ' .. tostring(valid) .. ' '"
                         " .. tostring(loaded) .. ' ' .. manager:Translate('#ui:Play')"),
              "French true true Jouer");
    // Continues from the state the first script left. Unloading drops the texts but not the
    // current locale, so Play turns into UNK STR while GetName still gives French below.
    EXPECT_EQ(RunForText("local manager = Localization.LocaleManager:Inst()\n"
                         "manager:GetCurrentLocale():UnloadAllTranslationGroups()\n"
                         "return manager:Translate('#ui:Play') .. ' '"
                         " .. tostring(Localization.LocaleManager:IsValidLocale('German'))"),
              "UNK STR false");
    EXPECT_EQ(Localization::LocaleManager::Inst()->GetCurrentLocale()->GetName(), "French");
}

TEST_F(LocaleManagerLuaTest, AWrongArgumentIsALuaError)
{
    EXPECT_FALSE(Host().RunString("Localization.LocaleManager:Inst():Translate(3, 4)", 0, 0));
    EXPECT_TRUE(m_Log.Contains("error in function 'Translate'")) << m_Log.Text();
}

} // namespace
