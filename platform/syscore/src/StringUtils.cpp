/*
 * Free helpers for text: a cut at the first blank, a path reduced by its text alone without a look
 * at the disk, and a search through a table of strings.
 */
#include "System/StringUtils.h"

#include "System/TVector.h"

#include <cstring>
#include <strings.h>

void TSplitString(const System::TString& text, System::TString& first, System::TString& rest)
{
    const size_t blank = text.find_first_of(" \t");
    if (blank == System::TString::npos)
    {
        first = text;
        rest.clear();
        return;
    }
    first = text.substr(0, blank);
    // The whole run of blanks is skipped. Text that starts with a blank gives an empty first.
    const size_t next = text.find_first_not_of(" \t", blank);
    rest = next == System::TString::npos ? System::TString() : System::TString(text.substr(next));
}

void TSimplifyPath(const System::TString& source, System::TString& destination)
{
    const bool absolute = !source.empty() && source.front() == '/';
    const bool trailing = source.size() > 1 && source.back() == '/';
    System::TVector<System::TString> parts;
    size_t start = 0;
    while (start <= source.size())
    {
        size_t end = source.find('/', start);
        if (end == System::TString::npos)
            end = source.size();
        const System::TString part = source.substr(start, end - start);
        if (part == "..")
        {
            // With no part left to remove, ".." stays in a relative path and vanishes from an
            // absolute one: "a/../../b" gives "../b", "/../b" gives "/b".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        }
        else if (!part.empty() && part != ".")
        {
            parts.push_back(part);
        }
        start = end + 1;
    }
    System::TString result(absolute ? "/" : "");
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            result += "/";
        result += parts[i];
    }
    if (trailing && !parts.empty())
        result += "/";
    // Assigned last, so source and destination may be the same string.
    destination = result;
}

// Gives the first match, or -1. Neither text nor an entry may be null.
int GetStringIndex(const char* const* strings, int count, const char* text, bool ignoreCase)
{
    for (int i = 0; i < count; ++i)
        if ((ignoreCase ? strcasecmp(strings[i], text) : std::strcmp(strings[i], text)) == 0)
            return i;
    return -1;
}
