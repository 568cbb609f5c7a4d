/*
 * Makes an object the log sink for its lifetime and searches log text. The constructor keeps the
 * sink it displaced and the destructor puts that one back, so nested captures must end in reverse
 * order.
 */
#include "TestSupport/LogCapture.h"

#include <sstream>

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
    // Resumes behind each match, so overlaps are not counted: "aa" occurs once in "aaa".
    for (std::size_t at = m_Text.find(part); at != std::string::npos;
         at = m_Text.find(part, at + part.size()))
        ++count;
    return count;
}

std::string ErrorLines(const std::string& log)
{
    std::istringstream lines(log);
    std::string line;
    std::string errors;
    while (std::getline(lines, line))
    {
        // Searching backwards from position 0 can match only at the line's start.
        if (line.rfind("ERROR>", 0) == 0 || line.rfind("LEVEL DESIGN ERROR>", 0) == 0)
            errors += line + "\n";
    }
    return errors;
}

} // namespace TestSupport
