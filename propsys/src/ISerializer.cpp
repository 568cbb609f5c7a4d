/*
 * Gives serializers output with a lasting error state. Printf formats its text and passes it to
 * Write, Write reports its outcome to Join, and EndSave logs a failure once saving is over.
 */
#include "CF/ISerializer.h"

#include "System/IDataStream.h"
#include "System/Log.h"

#include <cstdarg>

namespace CF
{

bool ISerializer::Write(const void* bytes, std::uint64_t size)
{
    System::IDataStream* stream = GetStream();
    // A missing stream and a short write both count as failures.
    return Join(stream && stream->Write(bytes, size) == size);
}

bool ISerializer::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const System::TString text = System::TString::FormatV(format, args);
    va_end(args);
    return Write(text.data(), text.size());
}

// Only the first failure records its position. After it, the result stays false even when later
// writes succeed.
bool ISerializer::Join(bool succeeded)
{
    if (!succeeded && !m_Failed)
    {
        m_Failed = true;
        const System::IDataStream* stream = GetStream();
        m_FailedAt = stream ? stream->Tell() : 0;
    }
    return !m_Failed;
}

bool ISerializer::EndSave() const
{
    if (!m_Failed)
        return true;
    const System::IDataStream* stream = GetStream();
    Tprintf("ERROR> Couldn't write '%s': writing failed at byte %llu\n", stream ? stream->GetName() : "",
            static_cast<unsigned long long>(m_FailedAt));
    return false;
}

} // namespace CF
