/*
 * Splits a stream into tokens, character by character: a kept separator is a token itself, a
 * dropped one only ends a token. With "=" kept and blanks dropped, "a =b" gives "a", "=" and "b".
 */
#include "System/Tokenizer.h"

#include "System/IDataStream.h"

namespace System
{

Tokenizer::Tokenizer(IDataStream& stream, const char* keptSeparators, const char* droppedSeparators)
    : m_Stream(stream), m_Kept(keptSeparators), m_Dropped(droppedSeparators)
{
}

bool Tokenizer::ReadChar(char& c)
{
    return !m_Stream.AtEnd() && m_Stream.Read(&c, 1) == 1;
}

bool Tokenizer::GetNextToken(TString& token)
{
    token.clear();
    char c = 0;
    do
    {
        if (!ReadChar(c))
            return false;
    } while (m_Dropped.find(c) != TString::npos);

    token += c;
    if (m_Kept.find(c) != TString::npos)
        return true;
    // The end of the stream also closes a token, which still counts as found.
    while (ReadChar(c))
    {
        if (m_Kept.find(c) != TString::npos || m_Dropped.find(c) != TString::npos)
        {
            m_Stream.Seek(-1, IDataStream::SeekCurrent); // the separator belongs to what follows
            break;
        }
        token += c;
    }
    return true;
}

} // namespace System
