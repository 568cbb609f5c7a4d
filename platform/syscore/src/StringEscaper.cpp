/*
 * Escape puts the escape character before each quote or escape character and DeEscape drops it
 * again, so a round trip gives the text back.
 */
#include "System/StringEscaper.h"

namespace System
{

TString StringEscaper::Escape(const TString& text, char quote, char escape)
{
    TString escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        if (c == quote || c == escape)
            escaped += escape;
        escaped += c;
    }
    return escaped;
}

TString StringEscaper::DeEscape(const TString& text, char quote, char escape)
{
    TString plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // An escape before another character, or at the end, stands for itself.
        const bool escapesNext =
            text[i] == escape && i + 1 < text.size() && (text[i + 1] == quote || text[i + 1] == escape);
        if (escapesNext)
            ++i;
        plain += text[i];
    }
    return plain;
}

} // namespace System
