// A stream in memory that breaks after a set number of written bytes, as a full disk or a closed file
// does: the write that reaches the budget takes what fits, and from then on every write and seek fails.
// It logs nothing, so the log holds only what its writer says. Reads see what was written.
#pragma once

#include "System/IDataStream.h"

#include <string>

namespace TestSupport
{

class FailingStream : public System::IDataStream
{
public:
    // Takes `budget` bytes of writes in all, the bytes that overwrite earlier ones included.
    explicit FailingStream(std::uint64_t budget);

    std::uint64_t Read(void* buffer, std::uint64_t size) override;
    std::uint64_t Write(const void* buffer, std::uint64_t size) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::uint64_t Tell() const override { return m_Position; }
    std::uint64_t GetSize() const override { return m_Bytes.size(); }
    bool IsOpen() const override { return true; }
    void Close() override {}
    const char* GetName() const override { return "failing"; }

    const std::string& Bytes() const { return m_Bytes; }
    // The bytes taken so far, out of the budget.
    std::uint64_t Taken() const { return m_Taken; }

private:
    bool Broken() const { return m_Taken == m_Budget; }

    std::string m_Bytes;
    std::uint64_t m_Budget;
    std::uint64_t m_Taken = 0;
    std::uint64_t m_Position = 0;
};

} // namespace TestSupport
