// A read-only stream on a file of a mounted folder or package, through PhysicsFS.
#pragma once

#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/TString.h"

struct PHYSFS_File;

namespace System
{

class PhysFSStream : public IDataStream
{
public:
    // Takes over the open file; `name` is the path the caller opened.
    PhysFSStream(PHYSFS_File* file, const TString& name);
    // The stream factory of the kind "physfs": reads the request's place in PhysicsFS's tree. Null, with
    // an ERROR line, for writing or when the file cannot be opened.
    static IDataStream* Create(const FileAccessor::StreamRequest& request);
    PhysFSStream(const PhysFSStream&) = delete;
    PhysFSStream& operator=(const PhysFSStream&) = delete;
    ~PhysFSStream() override;

    std::uint64_t Read(void* buffer, std::uint64_t size) override;
    std::uint64_t Write(const void* buffer, std::uint64_t size) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::uint64_t Tell() const override { return m_Position; }
    std::uint64_t GetSize() const override { return m_Size; }
    bool IsOpen() const override { return m_File != nullptr; }
    void Close() override;
    const char* GetName() const override { return m_Name.c_str(); }

private:
    PHYSFS_File* m_File;
    TString m_Name;
    std::uint64_t m_Size;
    std::uint64_t m_Position = 0;
};

} // namespace System
