// Collects what Tprintf writes while it lives, then puts the previous sink back. Captures nest.
#pragma once

#include "System/Log.h"
#include "System/TString.h"

#include <string>

namespace TestSupport
{

class LogCapture : public System::ILogSink
{
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(const char* text) override { m_Text += text; }
    const System::TString& Text() const { return m_Text; }
    bool Contains(const std::string& part) const { return m_Text.find(part) != System::TString::npos; }
    // How many times `part` was written, counting non-overlapping occurrences.
    int Count(const std::string& part) const;
    void Clear() { m_Text.clear(); }

private:
    System::ILogSink* m_Previous;
    System::TString m_Text;
};

// The lines of a log that report an error, of the program ("ERROR>") or of a level's design ("LEVEL DESIGN
// ERROR>"), each with its newline; empty when there is none.
std::string ErrorLines(const std::string& log);

} // namespace TestSupport
