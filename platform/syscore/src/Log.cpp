#include "System/Log.h"

#include <cstdio>

void Tprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TvPrintf(format, args);
    va_end(args);
}

void TvPrintf(const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
}
