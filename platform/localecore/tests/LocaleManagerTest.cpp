/*
 * Exercises the locale manager over small English and French ini files: choosing a language,
 * validating names, sharing loaded locales, translating keys and reporting missing ones. SetUp
 * writes the files; a test that wants text then loads a locale, gives it groups and makes it
 * current, since Translate answers from the current locale. Warnings are checked through the
 * captured log.
 */
#include "LanguageFixture.h"

#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Localization::Locale;
using Localization::LocaleManager;

class LocaleManagerTest : public LanguageFixture
{
protected:
    void SetUp() override
    {
        LanguageFixture::SetUp();
        WriteGameFile("DATABASE/languages/English/ui.ini", "Play = Play\n");
        // The file starts with a UTF-8 byte order mark, so finding Play shows that the mark is not
        // taken as part of the first key. Deep sits under a section, yet is looked up as #ui:Deep
        // with no section name.
        WriteGameFile("DATABASE/languages/French/ui.ini", "\xEF\xBB\xBF"
                                                          "Play = Jouer\n"
                                                          "Quit = \"Quitter le jeu\"\n"
                                                          "Star = \xC3\x89toile\n"
                                                          "[menu]\n"
                                                          "Deep = Profond\n");
        WriteGameFile("DATABASE/languages/French/dialogs.ini", "hello = Bonjour\n");
    }

    // The application's choice: the language file's language when the game has it, else the system's,
    // else English; its "ui" group loaded.
    std::string Choose(const char* fileLanguage)
    {
        System::TString name = fileLanguage ? fileLanguage : LocaleManager::GetSystemLocale();
        if (!LocaleManager::IsValidLocale(name))
        {
            // With a null fileLanguage this asks for the same system name again, and the second
            // check then leads to English.
            name = LocaleManager::GetSystemLocale();
            if (!LocaleManager::IsValidLocale(name))
                name = "English";
        }
        Manager().SetCurrentLocale(Manager().Load(name));
        Manager().GetCurrentLocale()->LoadTranslationGroup("ui");
        return Manager().GetCurrentLocale()->GetName();
    }

    void UseFrench()
    {
        // ASSERT_TRUE returns only from this helper, so after a failed load French is not made
        // current and the calling test goes on.
        Locale* french = Manager().Load("French");
        ASSERT_TRUE(french->LoadTranslationGroup("ui"));
        ASSERT_TRUE(french->LoadTranslationGroup("dialogs"));
        Manager().SetCurrentLocale(french);
    }
};

struct LanguageCase
{
    const char* Lang;
    const char* FileLanguage;
    const char* SystemLanguage;
    const char* Chosen;
    const char* PlayText;
};

TEST_F(LocaleManagerTest, TheLanguageFileTheSystemAndEnglishInTurn)
{
    // Row two: Klingon has no folder, but LANG gives French, which has one, so Play reads Jouer.
    // Row three: there is no file language and Japanese has no folder, so English is used.
    const LanguageCase cases[] = {
        {"en_US.UTF-8", "French", "English", "French", "Jouer"},
        {"fr_FR.UTF-8", "Klingon", "French", "French", "Jouer"},
        {"ja_JP.UTF-8", nullptr, "Japanese", "English", "Play"},
    };
    for (const LanguageCase& c : cases)
    {
        m_Environment.Set("LANG", c.Lang);
        EXPECT_EQ(LocaleManager::GetSystemLocale(), c.SystemLanguage) << c.Lang;
        EXPECT_EQ(Choose(c.FileLanguage), c.Chosen) << c.Lang;
        EXPECT_EQ(Manager().Translate("#ui:Play"), c.PlayText) << c.Lang;
    }
}

TEST_F(LocaleManagerTest, ALanguageIsValidWhenItsFolderExists)
{
    EXPECT_TRUE(LocaleManager::IsValidLocale("French"));
    EXPECT_TRUE(LocaleManager::IsValidLocale("English"));
    // As paths, "../languages/French" and "French/" would lead to the existing folder, so they
    // must be refused for their form and not for a missing folder.
    for (const char* name : {"German", "", "..", "../languages/French", "French/", "DATABASE"})
        EXPECT_FALSE(LocaleManager::IsValidLocale(name)) << '"' << name << '"';
}

TEST_F(LocaleManagerTest, LoadMakesOneLocaleForEachName)
{
    Locale* french = Manager().Load("French");
    EXPECT_EQ(Manager().Load("French"), french);
    EXPECT_EQ(french->GetName(), "French");
    EXPECT_NE(Manager().Load("German"), nullptr) << "a language the game lacks still gives a locale";
    EXPECT_EQ(Manager().GetCurrentLocale(), nullptr);
    Manager().SetCurrentLocale(french);
    EXPECT_EQ(Manager().GetCurrentLocale(), french);
}

struct LookupCase
{
    const char* Key;
    const char* Text;
};

TEST_F(LocaleManagerTest, KeysAreLookedUpInTheirGroup)
{
    UseFrench();
    // Lookup is case-sensitive (play fails) and groups are separate: Play is in ui, so
    // #dialogs:Play is unknown.
    const LookupCase cases[] = {
        {"#ui:Play", "Jouer"},         {"#ui:Quit", "Quitter le jeu"},
        {"#ui:Star", "\xC3\x89toile"}, {"#ui:Deep", "Profond"},
        {"#dialogs:hello", "Bonjour"}, {"#ui:play", "UNK STR"},
        {"#ui:Missing", "UNK STR"},    {"#dialogs:Play", "UNK STR"},
        {"#props:Play", "UNK STR"},    {"ui:Play", "UNK STR"},
        {"Play", "UNK STR"},           {"#uiPlay", "UNK STR"},
        {"#:Play", "UNK STR"},         {"#ui:", "UNK STR"},
        {"#ui:Play:x", "UNK STR"},     {"", "UNK STR"},
    };
    for (const LookupCase& c : cases)
    {
        bool found = false;
        EXPECT_EQ(Manager().Translate(c.Key, &found), c.Text) << '"' << c.Key << '"';
        // The expected flag is derived from the text, which works because no stored text equals
        // UnknownText.
        EXPECT_EQ(found, std::string(c.Text) != LocaleManager::UnknownText) << '"' << c.Key << '"';
    }
}

TEST_F(LocaleManagerTest, EachMissingKeyIsReportedOnceUntilForgotten)
{
    UseFrench();
    for (int i = 0; i < 3; ++i)
        Manager().Translate("#ui:Missing");
    Manager().Translate("#props:Other");
    Manager().Translate("#ui:Play");
    // Three lookups of Missing give one warning and Other gives one more, while Play is found: two
    // in all.
    EXPECT_EQ(m_Log.Count("WARNING> Localization: no text for \"#ui:Missing\" in French"), 1) << m_Log.Text();
    EXPECT_EQ(m_Log.Count("WARNING>"), 2) << m_Log.Text();

    Manager().ForgetReportedKeys();
    Manager().Translate("#ui:Missing");
    Manager().Translate("#ui:Missing");
    // The log is not cleared, so the count is one from before the reset and one after it.
    EXPECT_EQ(m_Log.Count("no text for \"#ui:Missing\""), 2) << m_Log.Text();
}

TEST_F(LocaleManagerTest, WithoutACurrentLocaleEveryKeyIsUnknown)
{
    // SetUp creates the manager but makes no locale current.
    EXPECT_EQ(Manager().Translate("#ui:Play"), "UNK STR");
    EXPECT_TRUE(m_Log.Contains("WARNING> Localization: no text for \"#ui:Play\" in no language"))
        << m_Log.Text();
}

} // namespace
