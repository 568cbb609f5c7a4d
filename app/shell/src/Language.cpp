// The language of the game's texts, chosen once at start-up, and its translation groups.
#include "INI/ConfigFile.h"
#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "Vorn/MyApp.h"

#include <memory>

namespace
{

constexpr const char* LanguageFile = "DATABASE/language.ini";
constexpr const char* LastResortLanguage = "English";
constexpr const char* TranslationGroups[] = {"ui", "planets", "dialogs", "tutorial", "achievements", "props"};

// The language the language file names, or `name` when the file or its key is missing.
System::TString ReadConfiguredLanguage(const System::TString& name)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(LanguageFile, System::FileAccessor::Read)
                                                      : nullptr);
    if (!stream || !stream->IsOpen())
        return name;
    INI::ConfigFile config(false, INI::ConfigFile::MatchCase);
    config.LoadFrom(*stream);
    config.SetCurrentSection("language");
    const System::TString configured(config.ReadString("currentlanguage", name));
    stream->Close();
    return configured;
}

} // namespace

void MyApp::SelectLanguage()
{
    // The locale manager is the localisation library's singleton, made on first use.
    Localization::LocaleManager& locales = Localization::LocaleManager::CreateInst();
    System::TString name = ReadConfiguredLanguage(Localization::LocaleManager::GetSystemLocale());
    Tprintf("System locale: \"%s\"\n", name.c_str());
    if (!Localization::LocaleManager::IsValidLocale(name))
    {
        name = Localization::LocaleManager::GetSystemLocale();
        if (!Localization::LocaleManager::IsValidLocale(name))
            name = LastResortLanguage;
        Tprintf("System locale not handled by the game, using \"%s\" instead\n", name.c_str());
    }
    locales.SetCurrentLocale(locales.Load(name));
}

void MyApp::LoadTranslations()
{
    Localization::LocaleManager* locales = Localization::LocaleManager::Inst();
    Localization::Locale* locale = locales ? locales->GetCurrentLocale() : nullptr;
    if (!locale)
        return;
    locale->UnloadAllTranslationGroups();
    for (const char* group : TranslationGroups)
        locale->LoadTranslationGroup(group, System::TString());
}
