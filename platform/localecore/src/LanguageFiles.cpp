/*
 * Checks names and builds folder paths; LanguageFolder takes its argument as it is, so callers run
 * IsPathPart on it first.
 */
#include "LanguageFiles.h"

#include <algorithm>
#include <cctype>

namespace Localization
{

bool IsPathPart(const System::TString& name)
{
    // The test for empty is needed because all_of is true for an empty range.
    return !name.empty() &&
           std::all_of(name.begin(), name.end(),
                       [](char c)
                       { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

System::TString LanguageFolder(const System::TString& language)
{
    return "DATABASE/languages/" + language;
}

} // namespace Localization
