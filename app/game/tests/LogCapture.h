// Collects what Tprintf writes while it lives.
#pragma once

#include "System/Log.h"

#include <string>

namespace GameTest
{

// Captures may nest if they end in reverse order, since each restores the sink it replaced;
// meanwhile that sink receives nothing from this one.
class LogCapture : public System::ILogSink
{
public:
    LogCapture() : m_Previous(System::SetLogSink(this)) {}
    ~LogCapture() override { System::SetLogSink(m_Previous); }

    void Write(const char* text) override { m_Text += text; }
    const std::string& Text() const { return m_Text; }

private:
    System::ILogSink* m_Previous;
    std::string m_Text;
};

} // namespace GameTest
