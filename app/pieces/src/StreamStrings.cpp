/*
 * Reads and writes 32-bit words and strings on a data stream, swapping number bytes when the
 * stream reports itself byte-swapped. A string travels as a 16-bit byte count followed by its
 * characters without a terminator, so the two string functions have to change together. The
 * readers compare the bytes left with the bytes they need before they read.
 */
#include "Vorn/StreamStrings.h"

#include "System/IDataStream.h"

#include <cstdint>
#include <vector>

namespace Vorn
{

bool WriteWord(System::IDataStream& stream, std::uint32_t word)
{
    if (stream.IsByteSwapped())
        word = __builtin_bswap32(word);
    return stream.Write(&word, 4) == 4;
}

bool ReadWord(System::IDataStream& stream, std::uint32_t& word)
{
    if (stream.GetSize() - stream.Tell() < 4)
        return false;
    std::uint32_t read = 0;
    stream.Read(&read, 4);
    word = stream.IsByteSwapped() ? __builtin_bswap32(read) : read;
    return true;
}

bool WriteString(System::IDataStream& stream, const System::TString& text)
{
    const auto length = static_cast<std::uint16_t>(text.size());
    std::uint16_t word = length;
    if (stream.IsByteSwapped())
        word = static_cast<std::uint16_t>((word >> 8) | (word << 8));
    return stream.Write(&word, 2) == 2 && stream.Write(text.c_str(), length) == length;
}

bool ReadString(System::IDataStream& stream, System::TString& out)
{
    out.clear();
    if (stream.GetSize() - stream.Tell() < 2)
        return false;
    std::uint16_t length = 0;
    stream.Read(&length, 2);
    if (stream.IsByteSwapped())
        length = static_cast<std::uint16_t>((length >> 8) | (length << 8));
    // A count larger than the rest of the stream ends here, with out empty and the two count bytes
    // already consumed.
    if (stream.GetSize() - stream.Tell() < length)
        return false;
    std::vector<char> characters(length);
    stream.Read(characters.data(), length);
    out.assign(characters.data(), length);
    return true;
}

} // namespace Vorn
