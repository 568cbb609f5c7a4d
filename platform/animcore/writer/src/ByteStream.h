// A stream writing into a byte vector that grows as needed, for the chunk writer.
#pragma once

#include "System/IDataStream.h"
#include "System/TVector.h"

#include <cstdint>

namespace Anim
{

class ByteStream : public System::IDataStream
{
public:
    std::uint64_t Read(void* buffer, std::uint64_t size) override;
    std::uint64_t Write(const void* buffer, std::uint64_t size) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::uint64_t Tell() const override { return m_Position; }
    std::uint64_t GetSize() const override { return m_Bytes.size(); }
    void* GetMemory() const override { return const_cast<std::uint8_t*>(m_Bytes.data()); }
    bool IsOpen() const override { return true; }
    void Close() override {}

    System::TVector<std::uint8_t>& Bytes() { return m_Bytes; }

private:
    System::TVector<std::uint8_t> m_Bytes;
    std::uint64_t m_Position = 0;
};

} // namespace Anim
