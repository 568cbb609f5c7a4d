/*
 * Starts a program with fork and execv, waits for it and turns its end into one number: the exit
 * status, or -1 when the fork or the wait failed or a signal ended the child.
 */
#include "support/ProgramRun.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace ShellTest
{

std::string GameProgram()
{
    const char* program = std::getenv("VORN_GAME_PROGRAM");
    return program ? program : "";
}

int RunProgram(const std::string& program, const ProgramRun& run)
{
    // Built before the fork: the child only calls what is safe there.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : run.Arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        // _exit skips the exit handlers and unflushed stream buffers the child copied from the
        // test process.
        if (chdir(run.WorkingFolder.c_str()) != 0)
            _exit(126);
        setenv("VORN_NO_INSTANCE_LOCK", "1", 1);
        setenv("APPDATA", run.UserFolder.c_str(), 1);
        // Set last, so a pair named APPDATA replaces the value taken from UserFolder.
        for (const auto& [name, value] : run.Environment)
            setenv(name.c_str(), value.c_str(), 1);
        // After the chdir a relative program path counts from WorkingFolder. execv returns only on
        // failure.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace ShellTest
