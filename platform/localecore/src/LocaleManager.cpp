/*
 * Works out the user's language from the environment, keeps one Locale for each name and
 * translates through the current one. Load reads no translation file: the groups must be loaded
 * through the pointer it returns, and the locale made current, before Translate finds a text.
 * SetCurrentLocale stores the pointer without taking ownership.
 */
#include "Localization/LocaleManager.h"

#include "LanguageFiles.h"

#include "Localization/Locale.h"
#include "System/FileAccessor.h"
#include "System/Log.h"

#include <cstdlib>

namespace Localization
{

namespace
{

struct LanguageCode
{
    const char* Code;
    const char* Name;
};

const LanguageCode LanguageCodes[] = {
    {"cs", "Czech"},    {"da", "Danish"},     {"de", "German"},    {"el", "Greek"},     {"en", "English"},
    {"es", "Spanish"},  {"fi", "Finnish"},    {"fr", "French"},    {"hu", "Hungarian"}, {"it", "Italian"},
    {"ja", "Japanese"}, {"ko", "Korean"},     {"nb", "Norwegian"}, {"nl", "Dutch"},     {"no", "Norwegian"},
    {"pl", "Polish"},   {"pt", "Portuguese"}, {"ru", "Russian"},   {"sv", "Swedish"},   {"tr", "Turkish"},
    {"zh", "Chinese"},
};

} // namespace

LocaleManager::LocaleManager() = default;

LocaleManager::~LocaleManager() = default;

System::TString LocaleManager::GetSystemLocale()
{
    const char* setting = nullptr;
    // The first variable with a value wins; one that is set but empty counts as not set.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value && *value)
        {
            setting = value;
            break;
        }
    }
    // "fr_FR.UTF-8", "fr.UTF-8" and "fr@euro" all name French.
    System::TString code(setting ? setting : "");
    // "pt_BR.UTF-8" is cut at the '_' to "pt", which gives "Portuguese"; "C.UTF-8" becomes "c" and
    // gives "English".
    code = code.substr(0, code.find_first_of("_.@"));
    code.LowerCase();
    if (code.empty() || code == "c" || code == "posix")
        return "English";
    for (const LanguageCode& language : LanguageCodes)
    {
        if (code == language.Code)
            return language.Name;
    }
    return code;
}

bool LocaleManager::IsValidLocale(const System::TString& name)
{
    const System::FileAccessor* files = System::FileAccessor::Inst();
    return files && IsPathPart(name) && files->Exists(LanguageFolder(name));
}

Locale* LocaleManager::Load(const System::TString& name)
{
    // The map holds pointers, so a Locale stays at its address when others are added.
    std::unique_ptr<Locale>& locale = m_Locales[name];
    if (!locale)
        locale = std::make_unique<Locale>(name);
    return locale.get();
}

void LocaleManager::SetCurrentLocale(Locale* locale)
{
    m_Current = locale;
}

System::TString LocaleManager::Translate(const System::TString& key, bool* found)
{
    const System::TString* text = m_Current ? m_Current->Find(key) : nullptr;
    if (found)
        *found = text != nullptr;
    if (text)
        return *text;
    // insert tells whether the key is new, so a repeated miss stays quiet. The set does not
    // separate languages: a key reported in one is not reported in the next until
    // ForgetReportedKeys.
    if (m_ReportedKeys.insert(key).second)
        Tprintf("WARNING> Localization: no text for \"%s\" in %s\n", key.c_str(),
                m_Current ? m_Current->GetName().c_str() : "no language");
    return UnknownText;
}

void LocaleManager::ForgetReportedKeys()
{
    m_ReportedKeys.clear();
}

} // namespace Localization
