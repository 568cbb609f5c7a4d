// Child processes for the real-window kit: started from an argument vector (never through a shell),
// with variables added to the environment, waited for with a time limit.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace TestSupport
{

using Environment = std::vector<std::pair<std::string, std::string>>;

struct ChildStart
{
    std::vector<std::string> Arguments;
    Environment Variables;
    // The child's working folder; the parent's when empty.
    std::string WorkingFolder;
    // Where the child's stdout and stderr go; /dev/null when empty.
    std::string OutputFile;
    // A descriptor the child keeps open under the same number (-1: none).
    int KeptDescriptor = -1;
};

// The child's process id, or -1 when it could not be started.
pid_t StartChild(const ChildStart& start);

// The child's exit status once it ended within `milliseconds`: its code, or 128 plus the signal that
// ended it. -1 while it still runs.
int WaitForChild(pid_t child, int milliseconds);

// Asks the child to end (SIGTERM), then ends it (SIGKILL) when it has not within `milliseconds`; its
// exit status as WaitForChild gives it.
int EndChild(pid_t child, int milliseconds);

// Runs a command to its end (at most `milliseconds`) and gives its output; `status` is its exit status,
// -1 when it did not start or end in time.
std::string RunCommand(const std::vector<std::string>& arguments, const Environment& variables, int& status,
                       int milliseconds = 10000);

} // namespace TestSupport
