// A stream over a memory block of fixed size that the caller owns and keeps alive. Reads and writes
// stay inside the block: a write that does not fit writes what fits and logs a warning.
#pragma once

#include "System/IDataStream.h"

namespace System
{

class MemoryStream : public IDataStream
{
public:
    MemoryStream(void* block, std::uint64_t size, bool byteSwap);

    std::uint64_t Read(void* buffer, std::uint64_t size) override;
    std::uint64_t Write(const void* buffer, std::uint64_t size) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::uint64_t Tell() const override { return m_Position; }
    std::uint64_t GetSize() const override { return m_Size; }
    void* GetMemory() const override { return m_Block; }
    bool IsOpen() const override { return m_Open; }
    void Close() override { m_Open = false; }

private:
    unsigned char* m_Block;
    std::uint64_t m_Size;
    std::uint64_t m_Position = 0;
    bool m_Open = true;
};

} // namespace System
