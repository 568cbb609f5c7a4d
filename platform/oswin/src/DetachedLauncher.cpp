/*
 * Starts a program as a grandchild of the game. The first child opens a new session, forks again
 * and exits, so the game reaps only that short-lived child and the program is left to the system.
 * Two answers are then joined: the child's exit status tells whether the second fork worked, and
 * the pipe tells whether the exec did.
 */
#include "DetachedLauncher.h"

#include "System/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace OSWin
{

bool DetachedLauncher::Launch(const System::TVector<System::TString>& arguments)
{
    if (arguments.empty() || arguments[0].empty())
        return false;
    // Everything the children use is built first: after fork they only make system calls.
    std::vector<char*> argv;
    for (const System::TString& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The program's exec failure comes back through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
    {
        Tprintf("ERROR> Cannot start '%s': %s\n", argv[0], std::strerror(errno));
        return false;
    }
    const pid_t child = fork();
    if (child < 0)
    {
        Tprintf("ERROR> Cannot start '%s': %s\n", argv[0], std::strerror(errno));
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0)
    {
        close(report[0]);
        setsid();
        const pid_t program = fork();
        if (program == 0)
        {
            execvp(argv[0], argv.data());
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
            // _exit skips the exit handlers and stdio buffers copied from the game, which would
            // otherwise run or be flushed a second time.
            _exit(127);
        }
        _exit(program < 0 ? 1 : 0);
    }
    // The game's own write end must be closed before the read below, or that read would never meet
    // end of file.
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    int execError = 0;
    ssize_t got;
    while ((got = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR)
    {
    }
    close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        Tprintf("ERROR> Cannot start '%s': no process could be made for it\n", argv[0]);
        return false;
    }
    // A whole int means exec failed and sent its errno; a successful exec closes the last write
    // end, so the read gives 0 bytes.
    if (got == static_cast<ssize_t>(sizeof execError))
    {
        Tprintf("ERROR> Cannot start '%s': %s\n", argv[0], std::strerror(execError));
        return false;
    }
    return true;
}

} // namespace OSWin
