// Escapes a text so that it can stand between quotes: the quote and escape characters get the escape
// character before them. DeEscape with the same two characters gives the text back.
#pragma once

#include "System/TString.h"

namespace System
{

class StringEscaper
{
public:
    static TString Escape(const TString& text, char quote, char escape);
    // An escape character followed by anything other than the quote or itself is kept as it is.
    static TString DeEscape(const TString& text, char quote, char escape);
};

} // namespace System
