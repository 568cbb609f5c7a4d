/*
 * Installs itself as the log sink and restores the previous one, so nested captures must end in
 * reverse order.
 */
#include "TestLogCapture.h"

TestLogCapture::TestLogCapture() : m_Previous(System::SetLogSink(this)) {}

TestLogCapture::~TestLogCapture()
{
    System::SetLogSink(m_Previous);
}

int TestLogCapture::Count(const std::string& part) const
{
    int count = 0;
    for (std::size_t at = m_Text.find(part); at != std::string::npos; at = m_Text.find(part, at + part.size()))
        ++count;
    return count;
}
