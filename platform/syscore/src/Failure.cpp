/*
 * Passes failed assertions to a replaceable handler, which by default logs and aborts, and ends
 * the process on fatal errors.
 */
#include "System/Failure.h"

#include "System/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace System
{

namespace
{

void AbortOnAssert(const char* expression, const char* file, int line)
{
    Tprintf("FATAL ERROR> Assertion failed: %s (%s:%d)\n", expression, file, line);
    std::fflush(stderr);
    std::abort();
}

AssertHandler s_AssertHandler = AbortOnAssert;

} // namespace

AssertHandler SetAssertHandler(AssertHandler handler)
{
    // The old handler is returned so that a caller can put it back later.
    AssertHandler previous = s_AssertHandler;
    s_AssertHandler = handler ? handler : AbortOnAssert;
    return previous;
}

void AssertFailed(const char* expression, const char* file, int line)
{
    s_AssertHandler(expression, file, line);
}

void FatalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char text[1024];
    // Text beyond 1023 characters is cut off. The assert handler has no say here: the process
    // aborts in any case.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Tprintf("FATAL ERROR> %s", text);
    std::fflush(stderr);
    std::abort();
}

} // namespace System
