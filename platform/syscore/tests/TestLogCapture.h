// Collects what Tprintf writes while it lives.
#pragma once

#include "System/Log.h"
#include "System/TString.h"

class TestLogCapture : public System::ILogSink
{
public:
    TestLogCapture();
    ~TestLogCapture() override;

    void Write(const char* text) override { m_Text += text; }
    const System::TString& Text() const { return m_Text; }
    bool Contains(const char* part) const { return m_Text.find(part) != System::TString::npos; }

private:
    System::ILogSink* m_Previous;
    System::TString m_Text;
};
