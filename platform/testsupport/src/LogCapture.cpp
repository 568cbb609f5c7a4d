#include "TestSupport/LogCapture.h"

namespace TestSupport
{

LogCapture::LogCapture() : m_Previous(System::SetLogSink(this)) {}

LogCapture::~LogCapture()
{
    System::SetLogSink(m_Previous);
}

int LogCapture::Count(const std::string& part) const
{
    int count = 0;
    for (std::size_t at = m_Text.find(part); at != std::string::npos;
         at = m_Text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace TestSupport
