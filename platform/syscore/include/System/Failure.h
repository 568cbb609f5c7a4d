// The three kinds of failure, kept apart.
//
// - A programming error (a broken precondition of our own code) is VORN_ASSERT. It stays on in every
//   build; the handler logs and aborts unless a test installs its own. Nothing a file or a script holds
//   may reach an assert.
// - Bad content (a damaged file, a missing resource, a failing script) is a log line in the system's
//   style ("ERROR> ...", "WARNING> ...") and a safe fallback; the caller learns of it by a return value.
// - A broken invariant the program cannot go on from is FatalError: "FATAL ERROR> ..." and the process
//   ends. The prefix alone makes nothing fatal: a line logged with it through Tprintf goes on.
#pragma once

namespace System
{

// Called with the failed expression and where it stands. The default logs it and aborts.
using AssertHandler = void (*)(const char* expression, const char* file, int line);

// Installs `handler` (the default when null) and returns the one it replaces.
AssertHandler SetAssertHandler(AssertHandler handler);

// Hands a failed assertion to the current handler.
void AssertFailed(const char* expression, const char* file, int line);

// Logs "FATAL ERROR> " and the formatted text, then ends the process.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace System

#define VORN_ASSERT(expression)                                                                              \
    ((expression) ? static_cast<void>(0) : ::System::AssertFailed(#expression, __FILE__, __LINE__))
