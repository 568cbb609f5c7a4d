// Collects what Tprintf writes while it lives.
#pragma once

#include "System/Log.h"
#include "System/TString.h"

#include <string>

class TestLogCapture : public System::ILogSink
{
public:
    TestLogCapture();
    ~TestLogCapture() override;
    TestLogCapture(const TestLogCapture&) = delete;
    TestLogCapture& operator=(const TestLogCapture&) = delete;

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
