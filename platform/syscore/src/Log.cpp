/*
 * Formats log text and passes it to the installed sink, or to stderr while there is none.
 */
#include "System/Log.h"

#include "System/TString.h"

#include <cstdio>

namespace
{

System::ILogSink*& CurrentSink()
{
    static System::ILogSink* sink = nullptr;
    return sink;
}

} // namespace

void Tprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TvPrintf(format, args);
    va_end(args);
}

void TvPrintf(const char* format, va_list args)
{
    const System::TString text = System::TString::FormatV(format, args);
    if (System::ILogSink* sink = CurrentSink())
        sink->Write(text.c_str());
    else
        std::fputs(text.c_str(), stderr);
}

namespace System
{

// Returns the previous sink so that the caller can put it back or dispose of it; null sends the
// log to stderr again.
ILogSink* SetLogSink(ILogSink* sink)
{
    ILogSink* previous = CurrentSink();
    CurrentSink() = sink;
    return previous;
}

} // namespace System
