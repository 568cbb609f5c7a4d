/*
 * Reads a file from PhysicsFS's tree as a stream that cannot be written. Create opens the virtual
 * path, and the stream then owns the handle until Close or destruction. m_Position mirrors the
 * handle's own position, so the two must move together.
 */
#include "System/PhysFSStream.h"

#include "System/Log.h"
#include "System/UpdateCallbacks.h"

#include <physfs.h>

namespace System
{

PhysFSStream::PhysFSStream(PHYSFS_File* file, const TString& name) : m_File(file), m_Name(name)
{
    // PhysicsFS gives -1 if it cannot tell the length; the stream then counts as empty and its
    // reads return 0.
    const PHYSFS_sint64 length = PHYSFS_fileLength(file);
    m_Size = length > 0 ? static_cast<std::uint64_t>(length) : 0;
}

IDataStream* PhysFSStream::Create(const FileAccessor::StreamRequest& request)
{
    if (request.Mode != FileAccessor::Read)
    {
        Tprintf("ERROR> Can't write '%s': it lies in a package\n", request.Name.c_str());
        return nullptr;
    }
    PHYSFS_File* file = PHYSFS_openRead(request.VirtualPath.c_str());
    if (!file)
    {
        Tprintf("ERROR> Can't open '%s': %s\n", request.Name.c_str(),
                PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
        return nullptr;
    }
    return new PhysFSStream(file, request.Name);
}

PhysFSStream::~PhysFSStream()
{
    Close();
}

std::uint64_t PhysFSStream::Read(void* buffer, std::uint64_t size)
{
    if (!m_File)
        return 0;
    const std::uint64_t count = ReadableBytes(m_Position, size);
    // At the end of the file, neither the update callbacks nor PhysicsFS are called.
    if (count == 0)
        return 0;
    RunUpdateCallbacks();
    const PHYSFS_sint64 read = PHYSFS_readBytes(m_File, buffer, count);
    // Tested while still signed: cast first, -1 would become a huge count and position.
    if (read < 0)
    {
        Tprintf("ERROR> Couldn't read '%s': %s\n", m_Name.c_str(),
                PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
        return 0;
    }
    // PhysicsFS may deliver less than asked, so the position advances by what arrived: 1000 bytes
    // out of 4096 move it by 1000.
    m_Position += static_cast<std::uint64_t>(read);
    return static_cast<std::uint64_t>(read);
}

std::uint64_t PhysFSStream::Write(const void*, std::uint64_t)
{
    Tprintf("ERROR> '%s' was opened for reading and cannot be written\n", m_Name.c_str());
    return 0;
}

bool PhysFSStream::Seek(std::int64_t offset, int origin)
{
    const std::int64_t target = SeekTarget(offset, origin);
    // The order matters: PHYSFS_seek runs only with an open handle and a valid target. m_Position
    // changes only after it succeeds, so a failure does not part it from the handle.
    if (!m_File || target < 0 || !PHYSFS_seek(m_File, static_cast<PHYSFS_uint64>(target)))
        return false;
    m_Position = static_cast<std::uint64_t>(target);
    return true;
}

void PhysFSStream::Close()
{
    if (m_File)
        PHYSFS_close(m_File);
    // Null marks the stream as closed: Read and Seek test for it, and a second Close does nothing.
    m_File = nullptr;
}

} // namespace System
