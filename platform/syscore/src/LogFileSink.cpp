#include "System/LogFileSink.h"

#include "System/FileAccessor.h"
#include "System/IDataStream.h"

#include <cstdio>
#include <cstring>

namespace System
{

LogFileSink::LogFileSink(const TString& path)
    : m_Stream(FileAccessor::Inst() ? FileAccessor::Inst()->Open(path, FileAccessor::Write) : nullptr)
{
}

LogFileSink::~LogFileSink()
{
    delete m_Stream;
}

bool LogFileSink::IsOpen() const
{
    return m_Stream && m_Stream->IsOpen();
}

void LogFileSink::Write(const char* text)
{
    // A failing write logs through Tprintf, which would come back here: that line goes to stderr.
    const std::uint64_t length = std::strlen(text);
    if (m_Writing || !IsOpen())
    {
        std::fputs(text, stderr);
        return;
    }
    m_Writing = true;
    if (m_Stream->Write(text, length) < length)
        std::fputs(text, stderr);
    m_Stream->Flush();
    m_Writing = false;
}

} // namespace System
