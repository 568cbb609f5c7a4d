// The spline record that level files carry after a spline piece's properties: the nodes, the
// decorations and the piece's seed, tagged 0xFB23 with a version (written as 8) and closed by an end
// mark. 32-bit words are byte-swapped whole when the stream says so; the node vectors are 16 bytes
// (x, y, z and the fourth word). Before the node vectors the stream is padded to a multiple of 16
// bytes counted from its start, by System::IDataStream::Align's rule.
#pragma once

#include <cstdint>

namespace System
{
class IDataStream;
}

namespace Vorn
{

class Spline;

constexpr std::uint32_t SplineRecordVersion = 8;

// Writes the record of spline's nodes and decorations and seed; false when the stream took less.
bool WriteSplineRecord(System::IDataStream& stream, const Spline& spline, std::uint32_t seed);

// Reads a record of any version into spline's nodes and decorations, which it replaces, and into
// seed (kept when the record has none); a version above 8 reads as 8. A record cut short, or whose
// node or decoration count asks for more than the bytes left, stops the reading with one ERROR line
// and false: the nodes and decorations read whole before are kept, the seed is unchanged.
bool ReadSplineRecord(System::IDataStream& stream, Spline& spline, std::uint32_t& seed);

} // namespace Vorn
