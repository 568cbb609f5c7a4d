/*
 * Checks how the system language name is derived from LC_ALL, LC_MESSAGES and LANG, one table row
 * for each combination.
 */
#include "LanguageFixture.h"

#include "Localization/LocaleManager.h"

#include <gtest/gtest.h>

namespace
{

struct EnvironmentCase
{
    const char* All;
    const char* Messages;
    const char* Lang;
    const char* Language;
};

TEST(SystemLocale, TheEnvironmentNamesTheLanguage)
{
    // The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES,
    // LANG: "C" in LC_ALL gives English even with LANG at fr_FR, while two empty strings fall
    // through to French. The unknown code xx_YY comes back as plain xx.
    const EnvironmentCase cases[] = {
        {nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, "C", "English"},
        {nullptr, nullptr, "C.UTF-8", "English"},
        {nullptr, nullptr, "POSIX", "English"},
        {nullptr, nullptr, "en_GB.UTF-8", "English"},
        {nullptr, nullptr, "fr_FR.UTF-8", "French"},
        {nullptr, nullptr, "fr", "French"},
        {nullptr, nullptr, "fr@euro", "French"},
        {nullptr, nullptr, "DE_de", "German"},
        {nullptr, nullptr, "es_ES", "Spanish"},
        {nullptr, nullptr, "it_IT", "Italian"},
        {nullptr, nullptr, "nl_NL", "Dutch"},
        {nullptr, nullptr, "pt_BR.UTF-8", "Portuguese"},
        {nullptr, nullptr, "ja_JP.UTF-8", "Japanese"},
        {nullptr, nullptr, "xx_YY", "xx"},
        {nullptr, "es_ES", "fr_FR", "Spanish"},
        {"de_DE", "es_ES", "fr_FR", "German"},
        {"", "", "fr_FR", "French"},
        {"C", nullptr, "fr_FR", "English"},
    };
    for (const EnvironmentCase& c : cases)
    {
        // Constructed anew for each row, so the process's own settings are back before the next
        // row starts.
        LocaleEnvironment environment;
        environment.Set("LC_ALL", c.All);
        environment.Set("LC_MESSAGES", c.Messages);
        environment.Set("LANG", c.Lang);
        EXPECT_EQ(Localization::LocaleManager::GetSystemLocale(), c.Language)
            << "LC_ALL " << (c.All ? c.All : "unset") << ", LC_MESSAGES "
            << (c.Messages ? c.Messages : "unset") << ", LANG " << (c.Lang ? c.Lang : "unset");
    }
}

} // namespace
