/*
 * Checks DebugBreak in both situations: with no tracer it logs one warning and returns, and under
 * a tracer it stops the process with SIGTRAP. For the second case a forked child asks to be
 * traced, reports over a pipe whether that worked, and the parent plays the debugger with waitpid
 * and PTRACE_CONT.
 */
#include "OSWin/Debugger.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(Debugger, WithoutATracerTheBreakOnlyWarns)
{
    ASSERT_FALSE(IsDebuggerPresent()) << "run the tests without a debugger";
    TestSupport::LogCapture log;
    DebugBreak();
    EXPECT_EQ(log.Count("WARNING> Break point reached without a debugger attached"), 1);
}

TEST(Debugger, UnderATracerTheBreakStopsWithSigtrap)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(ready[0]);
        const char traced = ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 1 : 0;
        (void)!write(ready[1], &traced, 1);
        if (!traced)
            _exit(2);
        DebugBreak();
        // Reached only after the parent resumes the child; status 0 then also shows that
        // IsDebuggerPresent sees the tracer.
        _exit(IsDebuggerPresent() ? 0 : 3);
    }
    // With this end open in the parent, the read below would block for good if the child died
    // before writing.
    close(ready[1]);
    char traced = 0;
    (void)!read(ready[0], &traced, 1);
    close(ready[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (!traced)
        GTEST_SKIP() << "ptrace is not allowed here";
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(WSTOPSIG(status), SIGTRAP);
    // Go on without delivering the signal, as a debugger does after a break.
    ASSERT_EQ(ptrace(PTRACE_CONT, child, nullptr, nullptr), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
