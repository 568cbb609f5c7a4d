// The log: every line the system reports goes through Tprintf.
// Callers supply the prefix ("ERROR> ", "WARNING> ", ...) and the line break.
#pragma once

#include <cstdarg>

// Formats like printf and writes the text to the log sink.
void Tprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TvPrintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
