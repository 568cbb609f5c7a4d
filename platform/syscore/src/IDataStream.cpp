/*
 * Gives streams their common arithmetic and formatted output, built on the Write, Seek, Tell and
 * GetSize of the concrete stream. ReadableBytes and SeekTarget check a request against the
 * stream's bounds but move nothing; the caller applies the result.
 */
#include "System/IDataStream.h"

#include "System/Log.h"
#include "System/TString.h"

namespace System
{

std::uint64_t IDataStream::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const TString text = TString::FormatV(format, args);
    va_end(args);
    return Write(text.data(), text.size());
}

bool IDataStream::Align(std::uint64_t alignment)
{
    // Leaves early for 0 as well, which would otherwise be a division by zero below.
    if (alignment <= 1)
        return true;
    const std::uint64_t position = Tell();
    // At position 13 with alignment 8 the padding is 8 - 5 = 3, leading to 16. At 16 the inner
    // result is 8, which the outer modulo turns into 0.
    const std::uint64_t padding = (alignment - position % alignment) % alignment;
    if (position + padding > GetSize())
    {
        // The boundary lies past the end, so the stream is left at its end and the call fails.
        Seek(0, SeekEnd);
        return false;
    }
    return Seek(static_cast<std::int64_t>(padding), SeekCurrent);
}

std::uint64_t IDataStream::ReadableBytes(std::uint64_t position, std::uint64_t size) const
{
    const std::uint64_t total = GetSize();
    // A position past the end counts as nothing left; a plain unsigned subtraction would wrap to a
    // huge number.
    const std::uint64_t left = position < total ? total - position : 0;
    if (size <= left)
        return size;
    // Only a partly satisfied read is worth a warning: a caller may read until it gets 0.
    if (left > 0)
    {
        Tprintf("WARNING> Stream '%s' ended after %llu of %llu bytes\n", GetName(),
                static_cast<unsigned long long>(left), static_cast<unsigned long long>(size));
    }
    return left;
}

// Gives the absolute position, or -1 for an unknown origin or a target out of bounds. The end
// itself is allowed: in 100 bytes, SeekEnd with -10 gives 90, with 0 gives 100 and with 1 gives
// -1.
std::int64_t IDataStream::SeekTarget(std::int64_t offset, int origin) const
{
    std::int64_t base = 0;
    switch (origin)
    {
    case SeekStart:
        base = 0;
        break;
    case SeekEnd:
        base = static_cast<std::int64_t>(GetSize());
        break;
    case SeekCurrent:
        base = static_cast<std::int64_t>(Tell());
        break;
    default:
        return -1;
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > static_cast<std::int64_t>(GetSize()))
        return -1;
    return target;
}

} // namespace System
