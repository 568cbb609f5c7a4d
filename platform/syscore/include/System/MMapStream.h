// A read-only stream over a native file mapped into memory: the "win32" kind's stream for reading when
// memory-mapped files are asked for. The whole file is in memory (GetMemory) while the stream is open.
#pragma once

#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/TString.h"

namespace System
{

class MMapStream : public IDataStream
{
public:
    // The stream factory: maps the request's native file. Null, with an ERROR line, for writing or when
    // the file cannot be mapped.
    static IDataStream* Create(const FileAccessor::StreamRequest& request);

    MMapStream(const MMapStream&) = delete;
    MMapStream& operator=(const MMapStream&) = delete;
    ~MMapStream() override;

    std::uint64_t Read(void* buffer, std::uint64_t size) override;
    std::uint64_t Write(const void* buffer, std::uint64_t size) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::uint64_t Tell() const override { return m_Position; }
    std::uint64_t GetSize() const override { return m_Size; }
    void* GetMemory() const override { return m_Mapping; }
    bool IsOpen() const override { return m_Open; }
    void Close() override;
    const char* GetName() const override { return m_Name.c_str(); }

private:
    // Takes over a mapping of `size` bytes (null for an empty file).
    MMapStream(void* mapping, std::uint64_t size, const TString& name);

    void* m_Mapping;
    std::uint64_t m_Size;
    std::uint64_t m_Position = 0;
    TString m_Name;
    bool m_Open = true;
};

} // namespace System
