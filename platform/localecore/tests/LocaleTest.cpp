/*
 * Tests single locales without going through the manager: loading groups from ini files, looking
 * up keys, unloading, and refusing bad names. Each test writes its files under DATABASE/languages,
 * builds a Locale by name and reads results back through Text, or checks the warnings in the log.
 */
#include "LanguageFixture.h"

#include "Localization/Locale.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Localization::Locale;

class LocaleTest : public LanguageFixture
{
protected:
    // The text of a key, or "(none)".
    static std::string Text(const Locale& locale, const char* key)
    {
        const System::TString* text = locale.Find(key);
        return text ? *text : "(none)";
    }
};

TEST_F(LocaleTest, LoadingAGroupAgainReplacesIt)
{
    WriteGameFile("DATABASE/languages/French/ui.ini", "Play = Jouer\nQuit = Quitter\n");
    Locale locale("French");
    ASSERT_TRUE(locale.LoadTranslationGroup("ui"));
    EXPECT_EQ(Text(locale, "#ui:Quit"), "Quitter");

    // The new file lacks Quit, so a reload that merged into the old group would still find
    // Quitter.
    WriteGameFile("DATABASE/languages/French/ui.ini", "Play = Lancer\n");
    ASSERT_TRUE(locale.LoadTranslationGroup("ui"));
    EXPECT_EQ(Text(locale, "#ui:Play"), "Lancer");
    EXPECT_EQ(Text(locale, "#ui:Quit"), "(none)");
}

TEST_F(LocaleTest, UnloadingForgetsEveryGroup)
{
    WriteGameFile("DATABASE/languages/French/ui.ini", "Play = Jouer\n");
    WriteGameFile("DATABASE/languages/French/props.ini", "Mass = Masse\n");
    Locale locale("French");
    ASSERT_TRUE(locale.LoadTranslationGroup("ui"));
    ASSERT_TRUE(locale.LoadTranslationGroup("props"));
    locale.UnloadAllTranslationGroups();
    EXPECT_EQ(Text(locale, "#ui:Play"), "(none)");
    EXPECT_EQ(Text(locale, "#props:Mass"), "(none)");
}

TEST_F(LocaleTest, AGroupCanComeFromAFileOfAnotherName)
{
    WriteGameFile("DATABASE/languages/French/tutorial_pc.ini", "Step = Etape\n");
    Locale locale("French");
    // The second argument names the file and the first the group, so the key uses tutorial, not
    // tutorial_pc.
    ASSERT_TRUE(locale.LoadTranslationGroup("tutorial", "tutorial_pc"));
    EXPECT_EQ(Text(locale, "#tutorial:Step"), "Etape");
}

TEST_F(LocaleTest, AMissingGroupIsAbsentWithAWarning)
{
    WriteGameFile("DATABASE/languages/French/ui.ini", "Play = Jouer\n");
    Locale locale("French");
    ASSERT_TRUE(locale.LoadTranslationGroup("ui"));
    // The failed load also drops the ui group loaded just before, so the old Jouer is no longer
    // found.
    EXPECT_FALSE(locale.LoadTranslationGroup("ui", "gone"));
    EXPECT_EQ(Text(locale, "#ui:Play"), "(none)");
    EXPECT_TRUE(m_Log.Contains("WARNING> Localization: no translation group \"ui\" for French "
                               "(DATABASE/languages/French/gone.ini)"))
        << m_Log.Text();
}

struct NameCase
{
    const char* Language;
    const char* Group;
    const char* File;
};

TEST_F(LocaleTest, NamesThatAreNoSinglePathPartAreRefused)
{
    WriteGameFile("DATABASE/languages/French/ui.ini", "Play = Jouer\n");
    // This file exists where two of the rows point: DATABASE/languages/French/../../secret.ini is
    // DATABASE/secret.ini, and so is the path built from ".." and secret. Those rows must
    // therefore fail on the name, not on a missing file.
    WriteGameFile("DATABASE/secret.ini", "Key = value\n");
    const NameCase cases[] = {
        {"French", "../../secret", ""},
        {"French", "ui", "../../secret"},
        {"..", "secret", ""},
        {"French/..", "ui", ""},
        {"", "ui", ""},
        {"French", "", ""},
        {"French", "ui.ini", ""},
    };
    for (const NameCase& c : cases)
    {
        // Clearing first makes the count below belong to this row alone.
        m_Log.Clear();
        Locale locale(c.Language);
        EXPECT_FALSE(locale.LoadTranslationGroup(c.Group, c.File))
            << c.Language << " " << c.Group << " " << c.File;
        EXPECT_EQ(m_Log.Count("WARNING> Localization: no translation group"), 1) << m_Log.Text();
        EXPECT_FALSE(m_Log.Contains("ERROR>")) << m_Log.Text();
    }
}

} // namespace
