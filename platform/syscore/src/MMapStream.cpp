/*
 * Serves a file's bytes from a read-only memory mapping. Create opens, checks and maps the file,
 * then hands the mapping to a new stream, which unmaps it on Close or destruction. Reads and seeks
 * move only m_Position, within the bounds set by IDataStream's helpers.
 */
#include "System/MMapStream.h"

#include "System/Log.h"
#include "System/UpdateCallbacks.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace System
{

IDataStream* MMapStream::Create(const FileAccessor::StreamRequest& request)
{
    if (request.Mode != FileAccessor::Read)
    {
        Tprintf("ERROR> Can't write '%s' through a memory mapping\n", request.Name.c_str());
        return nullptr;
    }
    const int descriptor = open(request.NativePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    // The tests run in this order so that status is read only once fstat has filled it. S_ISREG
    // turns away folders, which open accepts for reading.
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        if (descriptor >= 0)
            close(descriptor);
        Tprintf("ERROR> Can't open '%s'\n", request.Name.c_str());
        return nullptr;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
    // An empty file has nothing to map.
    void* mapping = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0) : nullptr;
    // A mapping stays valid without its descriptor, so one close here serves both success and
    // failure.
    close(descriptor);
    if (mapping == MAP_FAILED)
    {
        Tprintf("ERROR> Can't map '%s' into memory\n", request.Name.c_str());
        return nullptr;
    }
    return new MMapStream(mapping, size, request.Name);
}

MMapStream::MMapStream(void* mapping, std::uint64_t size, const TString& name)
    : m_Mapping(mapping), m_Size(size), m_Name(name)
{
}

MMapStream::~MMapStream()
{
    Close();
}

std::uint64_t MMapStream::Read(void* buffer, std::uint64_t size)
{
    if (!m_Open)
        return 0;
    // Clipped to what is left: at position 90 of 100, a request for 20 bytes gives 10.
    const std::uint64_t count = ReadableBytes(m_Position, size);
    // Also keeps an empty file, whose mapping is null, away from the copy below.
    if (count == 0)
        return 0;
    RunUpdateCallbacks();
    std::memcpy(buffer, static_cast<const unsigned char*>(m_Mapping) + m_Position, count);
    m_Position += count;
    return count;
}

std::uint64_t MMapStream::Write(const void*, std::uint64_t)
{
    Tprintf("ERROR> '%s' was opened for reading and cannot be written\n", m_Name.c_str());
    return 0;
}

bool MMapStream::Seek(std::int64_t offset, int origin)
{
    const std::int64_t target = SeekTarget(offset, origin);
    // A refused seek leaves the position where it was.
    if (!m_Open || target < 0)
        return false;
    m_Position = static_cast<std::uint64_t>(target);
    return true;
}

void MMapStream::Close()
{
    if (m_Mapping)
        munmap(m_Mapping, m_Size);
    // Cleared so that the destructor does not unmap again after an explicit Close. m_Open is kept
    // apart because an open stream on an empty file has a null mapping too.
    m_Mapping = nullptr;
    m_Open = false;
}

} // namespace System
