// A stream that writes into a text of its own, growing as it is written, up to a
// capacity: bytes past it are dropped, and a write that does not fit returns what it took.
#pragma once

#include "System/IDataStream.h"
#include "System/TString.h"

namespace CF
{

class StringStream : public System::IDataStream
{
public:
    explicit StringStream(std::uint64_t capacity);

    std::uint64_t Read(void* buffer, std::uint64_t size) override;
    std::uint64_t Write(const void* buffer, std::uint64_t size) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::uint64_t Tell() const override { return m_Position; }
    std::uint64_t GetSize() const override { return m_Text.size(); }
    bool IsOpen() const override { return true; }
    void Close() override {}

    const System::TString& Text() const { return m_Text; }

private:
    System::TString m_Text;
    std::uint64_t m_Capacity;
    std::uint64_t m_Position = 0;
};

} // namespace CF
