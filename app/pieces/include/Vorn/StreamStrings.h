// Words and strings in the binary records that pieces append to their objects. A word is an unsigned 32-bit
// value, a string an unsigned 16-bit length and then its characters, no terminator; both in the writer's
// byte order, reversed on reading from (and writing to) a byte-swapped stream.
#pragma once

#include "System/TString.h"

#include <cstdint>

namespace System
{
class IDataStream;
}

namespace Vorn
{

// False when the stream took fewer bytes.
bool WriteWord(System::IDataStream& stream, std::uint32_t word);
// False, with `word` untouched, when fewer than four bytes are left.
bool ReadWord(System::IDataStream& stream, std::uint32_t& word);
// The low 16 bits of the length are written; false when the stream took fewer bytes.
bool WriteString(System::IDataStream& stream, const System::TString& text);
// False, with `out` empty, when the length or the characters reach past the stream's end.
bool ReadString(System::IDataStream& stream, System::TString& out);

} // namespace Vorn
