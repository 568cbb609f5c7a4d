/*
 * Checks how MyApp::SelectLanguage settles on a language and what MyApp::LoadTranslations then
 * puts into its locale. The choice goes from the language file to the system's language and at
 * last to English, and the first two count only if the game has a folder for them. A test
 * therefore prepares the data folder and the environment before it calls either function. The
 * locale manager is one shared instance, so it is destroyed after each case and each test to let
 * the next selection start afresh.
 */
#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/MyApp.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{

// The system's language comes from LANG alone while a test runs; the caller's settings come back after.
class SystemLanguage
{
public:
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both must be gone for the given
    // language to count.
    explicit SystemLanguage(const char* lang)
    {
        for (int i = 0; i < 3; ++i)
        {
            // The value is copied at once, because the pointer from getenv may not be used after
            // the variable is removed.
            if (const char* value = std::getenv(Variables[i]))
                m_Saved[i] = value;
            unsetenv(Variables[i]);
        }
        setenv("LANG", lang, 1);
    }
    // A variable that was not set before is removed again, not left as an empty string; the
    // optional keeps the two apart.
    ~SystemLanguage()
    {
        for (int i = 0; i < 3; ++i)
        {
            if (m_Saved[i])
                setenv(Variables[i], m_Saved[i]->c_str(), 1);
            else
                unsetenv(Variables[i]);
        }
    }

private:
    static constexpr const char* Variables[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Each entry belongs to the variable at the same index, so both arrays and the loops must keep
    // the same length.
    std::optional<std::string> m_Saved[3];
};

class LanguageTest : public testing::Test
{
protected:
    // This runs even when an assertion ends the test early, so no locale is carried into the next
    // test.
    void TearDown() override { Localization::LocaleManager::DestroyInst(); }

    static void AddLanguage(const RenderTest::DataFolder& data, const std::string& name)
    {
        // The game has the language when its folder exists.
        data.Write("DATABASE/languages/" + name + "/.keep", "");
    }
    // A missing manager or locale becomes a readable name, so a failed selection shows up as a
    // mismatch and not as a crash.
    static std::string Current()
    {
        const Localization::LocaleManager* locales = Localization::LocaleManager::Inst();
        const Localization::Locale* locale = locales ? locales->GetCurrentLocale() : nullptr;
        return locale ? locale->GetName() : "(none)";
    }
};

// The first name is the language asked for, whether or not the game has it. Without a fallback
// name it is also the one made current; otherwise the fallback is.
struct SelectionCase
{
    const char* label;
    const char* systemLang;   // LANG
    const char* languageFile; // null: no file
    std::vector<std::string> languages;
    const char* current;
    const char* firstName;    // of "System locale: ..."
    const char* fallbackName; // null: no second line
};

TEST_F(LanguageTest, TheFileWinsOverTheSystemAndAnUnknownLanguageFallsBack)
{
    // In the second case Klingon is asked for and logged but has no folder, so the system's French
    // is tried and taken. In the third, German has no folder either, which leaves English. A key
    // that is missing or outside its section counts as no file at all.
    const SelectionCase cases[] = {
        {"the file's French on an English system",
         "en_US.UTF-8",
         "[language]\ncurrentlanguage = French\n",
         {"English", "French"},
         "French",
         "French",
         nullptr},
        {"an unknown language on a French system",
         "fr_FR.UTF-8",
         "[language]\ncurrentlanguage = Klingon\n",
         {"English", "French"},
         "French",
         "Klingon",
         "French"},
        {"no file on a system the game lacks",
         "de_DE.UTF-8",
         nullptr,
         {"English", "French"},
         "English",
         "German",
         "English"},
        {"a file without the key",
         "fr_FR.UTF-8",
         "[language]\nsomething = else\n",
         {"English", "French"},
         "French",
         "French",
         nullptr},
        {"the key outside its section",
         "fr_FR.UTF-8",
         "currentlanguage = English\n",
         {"English", "French"},
         "French",
         "French",
         nullptr},
        // The last resort is taken without asking whether the game has it.
        {"no language at all", "de_DE.UTF-8", nullptr, {}, "English", "German", "English"},
    };
    for (const SelectionCase& entry : cases)
    {
        SCOPED_TRACE(entry.label);
        RenderTest::DataFolder data;
        const SystemLanguage system(entry.systemLang);
        for (const std::string& language : entry.languages)
            AddLanguage(data, language);
        if (entry.languageFile)
            data.Write("DATABASE/language.ini", entry.languageFile);
        // The capture starts after the preparation, just before the selection whose lines it
        // counts.
        TestSupport::LogCapture log;

        MyApp::SelectLanguage();

        EXPECT_EQ(Current(), entry.current);
        EXPECT_EQ(log.Count("System locale: \"" + std::string(entry.firstName) + "\"\n"), 1) << log.Text();
        if (entry.fallbackName)
            EXPECT_EQ(log.Count("System locale not handled by the game, using \"" +
                                std::string(entry.fallbackName) + "\" instead\n"),
                      1)
                << log.Text();
        else
            EXPECT_FALSE(log.Contains("not handled")) << log.Text();
        // Without this the next case would meet the locale chosen here. After the last case
        // TearDown calls it again, with no instance left.
        Localization::LocaleManager::DestroyInst();
    }
}

TEST_F(LanguageTest, TranslationsAreExactlyTheSixGroupsOfTheCurrentLanguage)
{
    RenderTest::DataFolder data;
    const SystemLanguage system("fr_FR.UTF-8");
    AddLanguage(data, "French");
    const std::string folder = "DATABASE/languages/French/";
    // Each file's text names its own group, so a text filed under the wrong group would be
    // noticed.
    const char* groups[] = {"ui", "planets", "dialogs", "tutorial", "achievements", "props"};
    for (const char* group : groups)
        data.Write(folder + group + ".ini", std::string("word = ") + group + " text\n");
    data.Write(folder + "extra.ini", "word = extra text\n");
    MyApp::SelectLanguage();
    Localization::Locale* locale = Localization::LocaleManager::Inst()->GetCurrentLocale();
    ASSERT_NE(locale, nullptr);
    // Loaded before: one group the game does not name, and "ui" with a text that the file no longer has.
    locale->LoadTranslationGroup("extra");
    // The file holds only "other" while it is loaded and gets "word" back afterwards.
    // LoadTranslations must therefore read it again to find "word".
    data.Write(folder + "ui.ini", "other = ui text\n");
    locale->LoadTranslationGroup("ui");
    data.Write(folder + "ui.ini", "word = ui text\n");

    MyApp::LoadTranslations();

    for (const char* group : groups)
    {
        SCOPED_TRACE(group);
        const System::TString* text = locale->Find(std::string("#") + group + ":word");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(*text, std::string(group) + " text");
    }
    // Both lookups must fail: a group outside the six is dropped, and a group loaded again is
    // replaced, not merged with its old texts.
    EXPECT_EQ(locale->Find("#extra:word"), nullptr);
    EXPECT_EQ(locale->Find("#ui:other"), nullptr);
}

} // namespace
