// Translation files: the input read as the translation group "fuzz" of the current language, then asked
// for the keys the demo's texts and a few odd ones use, found and missing, before the groups go again.
#include "FuzzSupport.h"

#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"

namespace
{

struct LanguageStage
{
    LanguageStage()
    {
        Localization::LocaleManager& manager = Localization::LocaleManager::CreateInst();
        manager.SetCurrentLocale(manager.Load("English"));
        Fuzz::SilenceLog();
    }
    ~LanguageStage() { Localization::LocaleManager::DestroyInst(); }

    Fuzz::Folders folders; // outlives the manager
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<LanguageStage>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LanguageStage& stage = Fuzz::Once<LanguageStage>();
    stage.folders.WriteGameFile("DATABASE/languages/English/fuzz.ini", Fuzz::Text(data, size));
    Localization::LocaleManager& manager = *Localization::LocaleManager::Inst();
    Localization::Locale& locale = *manager.GetCurrentLocale();
    locale.LoadTranslationGroup("fuzz");
    for (const char* key : {"#fuzz:title", "#fuzz:Play", "#fuzz:Editor", "#fuzz:", "#fuzz:missing", "#fuzz",
                            "fuzz:title", "#:title", "#fuzz:title:more"})
        manager.Translate(key);
    manager.ForgetReportedKeys();
    locale.UnloadAllTranslationGroups();
    return 0;
}
