// The demo levels as the game data lists them ("SCRIPTS/demolevels.lua", written by the data builder), so
// that tests take the levels by their place in the list and assume no number or name.
#pragma once

#include <string>
#include <vector>

namespace ShellTest
{

// The first planet's level files below "DATA/levels/", without extension ("<world>/<name>"), in order;
// empty when the folder holds no list.
std::vector<std::string> DemoLevelFiles(const std::string& demoFolder);

} // namespace ShellTest
