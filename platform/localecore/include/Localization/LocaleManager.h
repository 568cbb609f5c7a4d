// The languages of the game and the one whose texts are shown.
//
// A language is valid when the game data holds its folder "DATABASE/languages/<language>". The manager
// owns every Locale it loads, until it is destroyed; the current one answers Translate. A key without a
// text gives "UNK STR", reported by one WARNING a key until ForgetReportedKeys. Main thread only.
#pragma once

#include "System/Singleton.h"
#include "System/TString.h"

#include <map>
#include <memory>
#include <set>

struct lua_State;

namespace Localization
{

class Locale;

class LocaleManager : public System::Singleton<LocaleManager>
{
    friend class System::Singleton<LocaleManager>;
    // The first of the three virtuals, as callers number them.
    virtual ~LocaleManager();

public:
    // What Translate gives for a key without a text.
    static constexpr const char* UnknownText = "UNK STR";

    static LocaleManager& CreateInst() { return CreateInstance(); }
    // The manager, or null before CreateInst and after DestroyInst.
    static LocaleManager* Inst() { return Instance(); }
    static void DestroyInst() { DestroyInstance(); }

    // The language of the user's environment: LC_ALL, else LC_MESSAGES, else LANG, its code before "_"
    // named by a table ("fr" gives "French"); "English" for "C", "POSIX" or no setting, the code itself
    // when the table lacks it.
    static System::TString GetSystemLocale();
    // True when the game has the language's folder.
    static bool IsValidLocale(const System::TString& name);

    // The locale of that name, made on the first call (whether or not the game has it); never null.
    Locale* Load(const System::TString& name);
    void SetCurrentLocale(Locale* locale);
    // Null until SetCurrentLocale.
    Locale* GetCurrentLocale() const { return m_Current; }

    // The current locale's text of the "#group:name" key; UnknownText, with `found` false, when it has
    // none (or there is no current locale).
    virtual System::TString Translate(const System::TString& key, bool* found = nullptr);
    // Forgets which keys were reported missing, so that each is reported once more.
    virtual void ForgetReportedKeys();

private:
    LocaleManager();

    std::map<System::TString, std::unique_ptr<Locale>> m_Locales;
    Locale* m_Current = nullptr;
    std::set<System::TString> m_ReportedKeys;
};

} // namespace Localization

// The Lua package of the locale manager (module "Localization").
int tolua_LocaleManager_open(lua_State* state);
