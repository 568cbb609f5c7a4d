/*
 * Gives fuzz targets a silent log, exactly sized input copies and a scratch folder mounted for the
 * file accessor. Folders creates the accessor when made and destroys it when it goes, so loaders
 * must run while it lives.
 */
#include "FuzzSupport.h"

#include "System/FileAccessor.h"
#include "System/Log.h"

#include <algorithm>

namespace Fuzz
{

namespace
{

class NullSink : public System::ILogSink
{
public:
    void Write(const char*) override {}
};

} // namespace

void SilenceLog()
{
    // Never destroyed: objects that go at exit still log.
    static NullSink* const sink = new NullSink;
    System::SetLogSink(sink);
}

InputCopy::InputCopy(const std::uint8_t* data, std::size_t size)
    : m_Bytes(new std::uint8_t[size]), m_Size(size)
{
    // A size of 0 copies nothing, and the block is still not null.
    std::copy(data, data + size, m_Bytes.get());
}

Folders::Folders()
{
    // The placeholder files put both folders in place before they are mounted.
    m_Folder.WriteFile("data/.keep", "");
    m_Folder.WriteFile("user/.keep", "");
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    files.Mount("~", m_Folder.Path() + "/data", System::FileAccessor::Read);
    files.Mount("@", m_Folder.Path() + "/user", System::FileAccessor::Read | System::FileAccessor::Write);
}

Folders::~Folders()
{
    System::FileAccessor::DestroyInst();
}

void Folders::WriteGameFile(const std::string& path, const std::string& contents) const
{
    m_Folder.WriteFile("data/" + path, contents);
}

void Folders::WriteUserFile(const std::string& path, const std::string& contents) const
{
    m_Folder.WriteFile("user/" + path, contents);
}

} // namespace Fuzz
