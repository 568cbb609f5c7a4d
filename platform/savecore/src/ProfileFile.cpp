/*
 * Turns a record in memory into a file that can be checked, and back. The writer puts the size,
 * version and checksum ahead of the record; the reader compares them with what the caller expects
 * and stops at the first mismatch, leaving the checksum for last because it needs the whole
 * record. Refusals go through Damaged, which logs the reason, while a file that does not exist is
 * reported as Missing without a log line.
 */
#include "ProfileFile.h"

#include "System/FileAccessor.h"
#include "System/FourCC.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <zlib.h>

#include <memory>

namespace Save
{

namespace
{

constexpr System::FourCC ProfileTag("VPRF");

std::uint32_t Checksum(const void* record, std::uint32_t size)
{
    // With a null buffer crc32 returns the start value for a new checksum.
    const uLong empty = crc32(0L, Z_NULL, 0);
    return static_cast<std::uint32_t>(crc32(empty, static_cast<const Bytef*>(record), size));
}

void PutWord(unsigned char* at, std::uint32_t value)
{
    // Shifting, instead of copying the integer's memory, gives the same byte order on every
    // machine: 10 is stored as 0A 00 00 00.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t GetWord(const unsigned char* at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

ProfileRead Damaged(const System::TString& path, const System::TString& reason)
{
    Tprintf("ERROR> Profile file '%s' is damaged (%s); the profile is reset\n", path.c_str(), reason.c_str());
    return ProfileRead::Damaged;
}

} // namespace

ProfileRead ReadProfileFile(System::FileAccessor& files, const System::TString& path, void* record,
                            std::uint32_t size, std::uint32_t version)
{
    // Asked first, so that an absent file is told apart from one that exists but cannot be opened,
    // which counts as damaged.
    if (!files.Exists(path))
        return ProfileRead::Missing;
    std::unique_ptr<System::IDataStream> stream(files.Open(path, System::FileAccessor::Read));
    if (!stream || !stream->IsOpen())
        return Damaged(path, "it cannot be opened");

    // Lengths are checked before reading, so a short file never reads past its end.
    const std::uint64_t length = stream->GetSize();
    unsigned char header[ProfileHeaderSize];
    if (length < ProfileHeaderSize || stream->Read(header, ProfileHeaderSize) != ProfileHeaderSize)
        return Damaged(path, "shorter than its header");
    if (GetWord(header) != ProfileTag.GetValue())
        return Damaged(path, "not a profile file");
    if (GetWord(header + 4) != version)
        return Damaged(
            path, System::TString::Format("format version %u, expected %u", GetWord(header + 4), version));
    if (GetWord(header + 8) != size)
        return Damaged(path,
                       System::TString::Format("record of %u bytes, expected %u", GetWord(header + 8), size));
    // Extra bytes are refused as well as missing ones: a 100-byte record needs a file of exactly
    // 116 bytes. Widening the size first keeps the sum from wrapping.
    if (length != ProfileHeaderSize + static_cast<std::uint64_t>(size))
        return Damaged(path, System::TString::Format(
                                 "%llu bytes, expected %llu", static_cast<unsigned long long>(length),
                                 ProfileHeaderSize + static_cast<unsigned long long>(size)));
    if (stream->Read(record, size) != size)
        return Damaged(path, "its record cannot be read");
    // The checksum is taken over the caller's buffer, so the record has been overwritten before a
    // mismatch can show.
    if (Checksum(record, size) != GetWord(header + 12))
        return Damaged(path, "checksum mismatch");
    return ProfileRead::Loaded;
}

bool WriteProfileFile(System::IDataStream& stream, const void* record, std::uint32_t size,
                      std::uint32_t version)
{
    unsigned char header[ProfileHeaderSize];
    PutWord(header, ProfileTag.GetValue());
    PutWord(header + 4, version);
    PutWord(header + 8, size);
    PutWord(header + 12, Checksum(record, size));
    return stream.Write(header, ProfileHeaderSize) == ProfileHeaderSize && stream.Write(record, size) == size;
}

} // namespace Save
