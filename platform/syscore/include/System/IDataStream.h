// A readable and writable byte stream: a file, a package entry or a memory block.
// Positions and sizes are 64-bit. Seek origins are 0 = start, 1 = end, 2 = current position; a stream
// refuses positions before its start or past its end. The byte-swap flag tells readers that the data was
// written in the other byte order: the stream itself never swaps, readers reverse the values they read.
#pragma once

#include <cstdint>

namespace System
{

class IDataStream
{
public:
    enum SeekOrigin
    {
        SeekStart = 0,
        SeekEnd = 1,
        SeekCurrent = 2,
    };

    virtual ~IDataStream() = default;

    // Reads up to `size` bytes; returns how many were read. A read cut short by the end of the data is
    // logged as a warning (a read that starts at the end just returns 0).
    virtual std::uint64_t Read(void* buffer, std::uint64_t size) = 0;
    // Writes up to `size` bytes at the position; returns how many were written.
    virtual std::uint64_t Write(const void* buffer, std::uint64_t size) = 0;
    // False, leaving the position as it was, when the new position lies outside 0..size or the origin is
    // not one of the three.
    virtual bool Seek(std::int64_t offset, int origin) = 0;
    virtual std::uint64_t Tell() const = 0;
    virtual std::uint64_t GetSize() const = 0;
    // The whole contents when they sit in memory, else null.
    virtual void* GetMemory() const { return nullptr; }
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Pushes buffered writes to their file; nothing for memory.
    virtual void Flush() {}
    // The path the stream was opened with; empty for memory.
    virtual const char* GetName() const { return ""; }

    // Writes printf-style text (no terminating zero); returns the bytes written.
    std::uint64_t Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Moves the position forward to the next multiple of `alignment` (at most to the end); false when
    // the end came first.
    bool Align(std::uint64_t alignment);
    bool AtEnd() const { return Tell() >= GetSize(); }

    void SetByteSwap(bool swap) { m_ByteSwap = swap; }
    bool IsByteSwapped() const { return m_ByteSwap; }

protected:
    explicit IDataStream(bool byteSwap = false) : m_ByteSwap(byteSwap) {}
    // The byte count a read of `size` at `position` can give, logging a read cut short.
    std::uint64_t ReadableBytes(std::uint64_t position, std::uint64_t size) const;
    // The new position that Seek asks for, or -1 when it lies outside 0..size.
    std::int64_t SeekTarget(std::int64_t offset, int origin) const;

private:
    bool m_ByteSwap;
};

} // namespace System
