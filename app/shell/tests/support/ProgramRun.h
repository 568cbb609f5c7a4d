// The game program run as a child process, the way a player or a script starts it: in a working folder
// (its game data), with the user folder as APPDATA, the single-instance lock off and the given switches.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ShellTest
{

struct ProgramRun
{
    std::string WorkingFolder;
    std::string UserFolder;
    std::vector<std::string> Arguments;
    // Set in the child's environment before it starts.
    std::vector<std::pair<std::string, std::string>> Environment;
};

// The program named by VORN_GAME_PROGRAM, or empty when the test command named none.
std::string GameProgram();

// The program's exit status, or -1 when it could not start or did not end by itself.
int RunProgram(const std::string& program, const ProgramRun& run);

} // namespace ShellTest
