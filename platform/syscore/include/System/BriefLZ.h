// The unpacker of our packed byte form, an LZ77 variant that only our own writers make. A packed
// stream is a sequence of tokens, each starting with one control byte c:
//   c < 0x80   a literal run: the next c + 1 bytes are copied as they are (1 to 128 bytes);
//   c >= 0x80  a match of length (c & 0x7F) + 3; when c & 0x7F is 0x7F, extension bytes follow, each
//              adding its value, the last being the first one below 0xFF. Then a 16-bit little-endian
//              backward offset from 1 to 65535: the match copies the bytes that lie that far back in
//              the output, byte by byte, so a match may overlap its own output (offset 1 repeats a byte).
// The stream ends where its packed size ends; a token may not be cut.
#pragma once

#include <cstdint>

namespace System
{

// Unpacks `packedSize` bytes of `packed` into `out`, which holds `outLength` bytes. Returns the number
// of bytes written, or -1 when the stream is cut inside a token, a match reaches before the output's
// start, or a literal or match would write past `outLength`. Reads and writes nothing outside the two
// buffers.
std::int64_t blz_depack(const void* packed, std::uint32_t packedSize, void* out, std::uint32_t outLength);

} // namespace System
