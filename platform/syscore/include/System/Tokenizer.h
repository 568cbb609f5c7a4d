// Splits the text of a stream into tokens. Two sets of separator characters end a token: kept separators
// are tokens of their own, dropped ones are skipped. A token is read from the stream's position; afterwards
// the stream stands just after it, before the separator that ended it. With "[" kept and ".]" dropped,
// "Controllers[2].Active" gives "Controllers", "[", "2", "Active".
#pragma once

#include "System/TString.h"

namespace System
{

class IDataStream;

class Tokenizer
{
public:
    // The stream is not owned and must outlive the tokenizer.
    Tokenizer(IDataStream& stream, const char* keptSeparators, const char* droppedSeparators);

    // The next token; false, with an empty token, when only dropped separators or nothing is left.
    bool GetNextToken(TString& token);

private:
    bool ReadChar(char& c);

    IDataStream& m_Stream;
    TString m_Kept;
    TString m_Dropped;
};

} // namespace System
