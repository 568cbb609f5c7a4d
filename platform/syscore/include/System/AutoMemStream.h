// A memory stream that owns its block and grows it as writes go past the end; Clear empties it for the
// next writer. Pages keep the level snapshot and the checkpoint of a playing level in one.
#pragma once

#include "System/IDataStream.h"

#include <cstdint>
#include <vector>

namespace System
{

class AutoMemStream : public IDataStream
{
public:
    // `capacity` bytes reserved up front; the stream starts empty.
    explicit AutoMemStream(std::uint64_t capacity, bool byteSwap = false);

    std::uint64_t Read(void* buffer, std::uint64_t size) override;
    // Writes at the position, growing the stream when the data goes past its end.
    std::uint64_t Write(const void* buffer, std::uint64_t size) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::uint64_t Tell() const override { return m_Position; }
    std::uint64_t GetSize() const override { return m_Bytes.size(); }
    // Null while the stream is empty.
    void* GetMemory() const override;
    bool IsOpen() const override { return m_Open; }
    void Close() override { m_Open = false; }

    // Size and position back to 0; the reserved block stays.
    void Clear();

private:
    std::vector<unsigned char> m_Bytes;
    std::uint64_t m_Position = 0;
    bool m_Open = true;
};

} // namespace System
