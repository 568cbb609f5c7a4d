// The program's log file, "LOG/Log.txt" in the user folder ("@/"), started afresh each run. Install it
// with SetLogSink once the user folder is mounted; lines are flushed as they come, so a crash loses none.
#pragma once

#include "System/Log.h"
#include "System/TString.h"

namespace System
{

class IDataStream;

class LogFileSink : public ILogSink
{
public:
    // Opens (replacing) the file through the file accessor; without an accessor the text goes to stderr.
    explicit LogFileSink(const TString& path = "@/LOG/Log.txt");
    LogFileSink(const LogFileSink&) = delete;
    LogFileSink& operator=(const LogFileSink&) = delete;
    ~LogFileSink() override;

    bool IsOpen() const;
    // Appends the text to the file; to stderr when the file could not be opened or writing it fails.
    void Write(const char* text) override;

private:
    IDataStream* m_Stream;
    bool m_Writing = false;
};

} // namespace System
