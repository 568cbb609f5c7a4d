// Strings in the binary records that pieces append to their objects: an unsigned 16-bit length in the
// writer's byte order (reversed on reading from a byte-swapped stream), then the characters, no terminator.
#pragma once

#include "System/TString.h"

namespace System
{
class IDataStream;
}

namespace Vorn
{

// The low 16 bits of the length are written; false when the stream took fewer bytes.
bool WriteString(System::IDataStream& stream, const System::TString& text);
// False, with `out` empty, when the length or the characters reach past the stream's end.
bool ReadString(System::IDataStream& stream, System::TString& out);

} // namespace Vorn
