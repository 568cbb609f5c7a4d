/*
 * Writes a ZIP archive whose entries are stored uncompressed. One pass over the entries builds two
 * buffers side by side: the local headers with their contents, and the central directory that
 * points back at them. The file is then the data, the directory and the end record, in that order,
 * and the recorded offsets hold only for that order. Sizes and offsets must fit 32 bits, name
 * lengths and the entry count 16.
 */
#include "TestSupport/ZipWriter.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>

namespace TestSupport
{

namespace
{

// Low byte first, as ZIP wants it on any machine: 0x4B50 becomes 50 4B.
void Put16(std::string& out, std::uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

} // namespace

bool WriteStoredZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string data;
    std::string directory;
    for (const auto& [name, contents] : entries)
    {
        // The checksum covers the contents alone, without header or name.
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(contents.data()), static_cast<uInt>(contents.size())));
        const std::uint32_t size = static_cast<std::uint32_t>(contents.size());
        // Taken before the header is appended, so it is where this entry's header starts. The
        // first entry gets 0; the second gets 30 header bytes plus the first one's name and
        // contents.
        const std::uint32_t offset = static_cast<std::uint32_t>(data.size());
        const std::uint16_t nameLength = static_cast<std::uint16_t>(name.size());

        Put32(data, 0x04034B50); // local file header
        Put16(data, 10);         // version needed
        Put16(data, 0);          // flags
        Put16(data, 0);          // stored
        Put16(data, 0);          // time
        Put16(data, 0x21);       // date: 1980-01-01
        Put32(data, crc);
        // Compressed and uncompressed size, equal because the contents are stored as they are.
        Put32(data, size);
        Put32(data, size);
        Put16(data, nameLength);
        Put16(data, 0);
        data += name;
        data += contents;

        Put32(directory, 0x02014B50); // central directory entry
        Put16(directory, 20);         // made by
        Put16(directory, 10);         // version needed
        // Flags, method and time, which must agree with the local header.
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0x21);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        Put16(directory, nameLength);
        Put16(directory, 0); // extra
        Put16(directory, 0); // comment
        Put16(directory, 0); // disk
        Put16(directory, 0); // internal attributes
        Put32(directory, 0); // external attributes
        Put32(directory, offset);
        directory += name;
    }
    std::string end;
    // The end record, by which readers find the directory.
    Put32(end, 0x06054B50);
    Put16(end, 0);
    Put16(end, 0);
    // Entries on this disk, then entries in all; the same in a single-disk archive.
    Put16(end, static_cast<std::uint16_t>(entries.size()));
    Put16(end, static_cast<std::uint16_t>(entries.size()));
    Put32(end, static_cast<std::uint32_t>(directory.size()));
    // Where the directory starts: right behind the data.
    Put32(end, static_cast<std::uint32_t>(data.size()));
    Put16(end, 0);
    std::ofstream out(path, std::ios::binary);
    out << data << directory << end;
    // Closing flushes the stream, so a late write error still shows in the result.
    out.close();
    return out.good();
}

} // namespace TestSupport
