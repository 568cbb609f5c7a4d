// Where the languages' files lie in the game data.
#pragma once

#include "System/TString.h"

namespace Localization
{

// True when the name can stand as one part of a path: letters, digits, '_' and '-', at least one.
bool IsPathPart(const System::TString& name);

// "DATABASE/languages/<language>".
System::TString LanguageFolder(const System::TString& language);

} // namespace Localization
