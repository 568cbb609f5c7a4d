/*
 * Reads and writes a native file through C stdio, while keeping its own position and size. Reading
 * and writing share that position, and SwitchDirection makes the seek needed between them. A
 * failed write, flush or close sets m_Failed, which stays set until Finish reports it. Code that
 * writes should end with Finish, since the destructor closes the file but can't return a result.
 */
#include "System/FileStream.h"

#include "System/Log.h"
#include "System/UpdateCallbacks.h"

namespace System
{

FileStream::FileStream(std::FILE* file, const TString& name) : m_File(file), m_Name(name)
{
    // The size is found by seeking to the end. ftello gives -1 on failure, which counts as 0 here.
    if (fseeko(file, 0, SEEK_END) == 0)
    {
        const off_t length = ftello(file);
        m_Size = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    }
    if (fseeko(file, 0, SEEK_SET) != 0)
        m_Failed = true;
}

IDataStream* FileStream::Create(const FileAccessor::StreamRequest& request)
{
    const bool writing = request.Mode == FileAccessor::Write;
    // "w+b" creates the file or empties an existing one, and also allows reading back; "rb" needs
    // the file to exist.
    std::FILE* file = std::fopen(request.NativePath.c_str(), writing ? "w+b" : "rb");
    if (!file)
    {
        Tprintf("ERROR> Can't %s '%s'\n", writing ? "write" : "open", request.Name.c_str());
        return nullptr;
    }
    return new FileStream(file, request.Name);
}

FileStream::~FileStream()
{
    Close();
}

std::uint64_t FileStream::Read(void* buffer, std::uint64_t size)
{
    if (!m_File)
        return 0;
    const std::uint64_t count = ReadableBytes(m_Position, size);
    if (count == 0 || !SwitchDirection(false))
        return 0;
    // The callbacks run after the count and file position are settled, so they must not use this
    // stream.
    RunUpdateCallbacks();
    const std::uint64_t read = std::fread(buffer, 1, count, m_File);
    m_Position += read;
    return read;
}

std::uint64_t FileStream::Write(const void* buffer, std::uint64_t size)
{
    if (!m_File || !SwitchDirection(true))
    {
        m_Failed = true;
        return 0;
    }
    const std::uint64_t written = std::fwrite(buffer, 1, size, m_File);
    if (written < size)
        m_Failed = true;
    if (written < size)
        Tprintf("ERROR> Couldn't write '%s': wrote %llu of %llu bytes\n", m_Name.c_str(),
                static_cast<unsigned long long>(written), static_cast<unsigned long long>(size));
    // Moves by what was really written, so a short write counts with the part that succeeded.
    m_Position += written;
    if (m_Position > m_Size)
        m_Size = m_Position;
    return written;
}

bool FileStream::Seek(std::int64_t offset, int origin)
{
    const std::int64_t target = SeekTarget(offset, origin);
    // m_Position changes only after fseeko has succeeded, so a refused seek leaves the stream
    // where it was.
    if (!m_File || target < 0 || fseeko(m_File, static_cast<off_t>(target), SEEK_SET) != 0)
        return false;
    m_Position = static_cast<std::uint64_t>(target);
    return true;
}

bool FileStream::SwitchDirection(bool writing)
{
    // C streams need a seek between a write and a following read, and the other way round.
    if (writing == m_Writing)
        return true;
    m_Writing = writing;
    return fseeko(m_File, static_cast<off_t>(m_Position), SEEK_SET) == 0;
}

void FileStream::Close()
{
    // fclose writes out what is still buffered, so it can fail after every Write succeeded. The
    // handle is gone either way, hence the null, which makes a second Close harmless.
    if (m_File && std::fclose(m_File) != 0)
    {
        m_Failed = true;
        Tprintf("ERROR> Couldn't finish writing '%s'\n", m_Name.c_str());
    }
    m_File = nullptr;
}

void FileStream::Flush()
{
    if (m_File && std::fflush(m_File) != 0)
        m_Failed = true;
}

bool FileStream::Finish()
{
    Flush();
    Close();
    return !m_Failed;
}

} // namespace System
