// A stream on a native file: the "win32" kind's stream for reading and writing, and the accessor's own
// stream for writing. Opened for writing it starts empty and can read back what it wrote.
#pragma once

#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/TString.h"

#include <cstdio>

namespace System
{

class FileStream : public IDataStream
{
public:
    // Takes over the open file, positioned at its start; `name` is the path the caller opened.
    FileStream(std::FILE* file, const TString& name);
    // The stream factory of the kind "win32": the native file opened for the request's mode (Write
    // replaces it). Null, with an ERROR line, when it cannot be opened.
    static IDataStream* Create(const FileAccessor::StreamRequest& request);
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream() override;

    std::uint64_t Read(void* buffer, std::uint64_t size) override;
    std::uint64_t Write(const void* buffer, std::uint64_t size) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::uint64_t Tell() const override { return m_Position; }
    std::uint64_t GetSize() const override { return m_Size; }
    bool IsOpen() const override { return m_File != nullptr; }
    void Close() override;
    void Flush() override;
    const char* GetName() const override { return m_Name.c_str(); }

    // Flushes and closes the file; false when this or any earlier write, seek or flush failed.
    bool Finish();

private:
    bool SwitchDirection(bool writing);

    std::FILE* m_File;
    TString m_Name;
    std::uint64_t m_Size = 0;
    std::uint64_t m_Position = 0;
    bool m_Writing = true;
    bool m_Failed = false;
};

} // namespace System
