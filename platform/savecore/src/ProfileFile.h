// The profile file format: a 16-byte header (tag, format version, record size, CRC-32 of the record, each
// a little-endian 32-bit word) and the record's bytes.
#pragma once

#include "System/TString.h"

#include <cstdint>

namespace System
{
class FileAccessor;
class IDataStream;
} // namespace System

namespace Save
{

constexpr std::uint32_t ProfileHeaderSize = 16;

enum class ProfileRead
{
    Loaded,
    Missing,
    // Checked and refused, with an ERROR line naming why; the record's bytes are then undefined.
    Damaged,
};

// Reads the file at `path` into `record` (`size` bytes) once its header, its length and its checksum
// agree with a record of that size and version.
ProfileRead ReadProfileFile(System::FileAccessor& files, const System::TString& path, void* record,
                            std::uint32_t size, std::uint32_t version);

// Writes the header and the record; false when a write fell short.
bool WriteProfileFile(System::IDataStream& stream, const void* record, std::uint32_t size,
                      std::uint32_t version);

} // namespace Save
