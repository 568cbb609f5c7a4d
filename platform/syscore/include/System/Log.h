// The log: every line the system reports goes through Tprintf.
// Callers supply the prefix ("ERROR> ", "WARNING> ", ...) and the line break. Lines go to the current
// sink: stderr until the program installs its log file (LogFileSink), or whatever a test installs.
#pragma once

#include <cstdarg>

// Formats like printf and writes the text to the log sink.
void Tprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TvPrintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

namespace System
{

// Receives the formatted text of every Tprintf.
class ILogSink
{
public:
    virtual ~ILogSink() = default;
    virtual void Write(const char* text) = 0;
};

// Sends the following log text to `sink` (not owned; it must outlive its use), or to stderr when null.
// Returns the sink it replaces (null for stderr), so callers can put it back.
ILogSink* SetLogSink(ILogSink* sink);

} // namespace System
