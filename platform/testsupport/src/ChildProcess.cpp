/*
 * Starts children with fork and execvp and collects their exit status by polling waitpid.
 * StartChild gives a process id that the caller hands to WaitForChild or EndChild; RunCommand does
 * the whole round for a short command and reads its stdout through a pipe. A child that cannot be
 * set up or executed still counts as started: it shows as exit status 126 or 127. waitpid gives a
 * child's status once, so the caller must keep it.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace TestSupport
{

namespace
{

// An exit with code 3 gives 3; an end by SIGKILL (signal 9) gives 137.
int Status(int waited)
{
    if (WIFEXITED(waited))
        return WEXITSTATUS(waited);
    if (WIFSIGNALED(waited))
        return 128 + WTERMSIG(waited);
    return -1;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void BecomeChild(const ChildStart& start, char* const* argv, int output)
{
    // The folder changes before execvp, so a relative program path is looked up from there.
    if (!start.WorkingFolder.empty() && chdir(start.WorkingFolder.c_str()) != 0)
        _exit(126);
    if (output >= 0)
    {
        // The copies made by dup2 do not carry the close-on-exec flag, so they outlive execvp
        // while the original descriptor closes.
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
    }
    for (const auto& [name, value] : start.Variables)
        setenv(name.c_str(), value.c_str(), 1);
    execvp(argv[0], argv);
    // Reached when execvp failed. _exit leaves out the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
}

} // namespace

pid_t StartChild(const ChildStart& start)
{
    if (start.Arguments.empty())
        return -1;
    // Built before the fork.
    std::vector<char*> argv;
    for (const std::string& argument : start.Arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execvp finds the end of the arguments by this null pointer. The others point into `start`,
    // which must stay unchanged until the fork.
    argv.push_back(nullptr);
    const std::string outputPath = start.OutputFile.empty() ? "/dev/null" : start.OutputFile;
    const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0)
        return -1;
    // Without the close-on-exec flag the descriptor passes to the child. The parent sets the flag
    // after the fork, so later children do not get it.
    if (start.KeptDescriptor >= 0)
        fcntl(start.KeptDescriptor, F_SETFD, 0);
    const pid_t child = fork();
    if (child == 0)
        BecomeChild(start, argv.data(), output);
    close(output);
    if (start.KeptDescriptor >= 0)
        fcntl(start.KeptDescriptor, F_SETFD, FD_CLOEXEC);
    return child;
}

int WaitForChild(pid_t child, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        // Asked before the time is checked, so a limit of 0 still looks once without waiting.
        int waited = 0;
        const pid_t result = waitpid(child, &waited, WNOHANG);
        if (result == child)
            return Status(waited);
        if (result < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int EndChild(pid_t child, int milliseconds)
{
    kill(child, SIGTERM);
    const int status = WaitForChild(child, milliseconds);
    if (status >= 0)
        return status;
    kill(child, SIGKILL);
    // SIGKILL cannot be ignored; this second wait collects the child so that it does not stay a
    // zombie.
    return WaitForChild(child, 5000);
}

std::string RunCommand(const std::vector<std::string>& arguments, const Environment& variables, int& status,
                       int milliseconds)
{
    status = -1;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        // Only stdout goes into the pipe; stderr stays the parent's.
        dup2(pipeEnds[1], STDOUT_FILENO);
        for (const auto& [name, value] : variables)
            setenv(name.c_str(), value.c_str(), 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held this end open, read would never report the end of the output.
    close(pipeEnds[1]);
    std::string output;
    if (child > 0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        char buffer[4096];
        for (;;)
        {
            // Worked out anew each round, so output that trickles in does not stretch the limit.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd ready{pipeEnds[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0)
                break;
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            output.append(buffer, std::size_t(got));
        }
        // The command gets one more second to exit. If it does not, EndChild stops it and its
        // result is dropped, which leaves `status` at -1.
        status = WaitForChild(child, 1000);
        if (status < 0)
            EndChild(child, 1000);
    }
    close(pipeEnds[0]);
    return output;
}

} // namespace TestSupport
