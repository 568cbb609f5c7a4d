// One language of the game and the translation groups loaded for it.
//
// A group is the file "DATABASE/languages/<language>/<group>.ini" (UTF-8): "name = text" lines, which
// sections may arrange but do not separate. A key "#group:name" finds the text of that name in that group.
// Language, group and file names are single path parts: letters, digits, '_' and '-'.
#pragma once

#include "System/TString.h"

#include <map>

struct lua_State;

namespace Localization
{

class Locale
{
public:
    explicit Locale(const System::TString& name);

    const System::TString& GetName() const { return m_Name; }

    // Reads the group from the file named `fileName`, or `group` when that is empty, replacing a group of
    // that name. False, with a WARNING, when the file cannot be read: the group is then absent.
    bool LoadTranslationGroup(const System::TString& group,
                              const System::TString& fileName = System::TString());
    void UnloadAllTranslationGroups();

    // The text of a "#group:name" key, or null when the key has no such form or no loaded text.
    const System::TString* Find(const System::TString& key) const;

private:
    using Group = std::map<System::TString, System::TString>;

    System::TString m_Name;
    std::map<System::TString, Group> m_Groups;
};

} // namespace Localization

// The Lua package of the locale class (module "Localization").
int tolua_Locale_open(lua_State* state);
