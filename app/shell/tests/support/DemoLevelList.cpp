#include "support/DemoLevelList.h"

#include <fstream>
#include <sstream>

namespace ShellTest
{

namespace
{

// The text between the quotes after `from`, moving `from` past the closing quote; empty at the end.
std::string NextQuoted(const std::string& text, std::size_t& from, std::size_t end)
{
    const std::size_t open = text.find('\'', from);
    const std::size_t close = open == std::string::npos ? open : text.find('\'', open + 1);
    if (close == std::string::npos || close > end)
        return {};
    from = close + 1;
    return text.substr(open + 1, close - open - 1);
}

} // namespace

std::vector<std::string> DemoLevelFiles(const std::string& demoFolder)
{
    std::ifstream file(demoFolder + "/SCRIPTS/demolevels.lua");
    std::stringstream read;
    read << file.rdbuf();
    const std::string text = read.str();
    // The first planet's entry: "{ world = '<world>', levels = { '<name>', ... } }".
    std::size_t at = text.find("world =");
    const std::size_t levels = text.find("levels =", at);
    const std::size_t end = text.find('}', levels);
    if (at == std::string::npos || levels == std::string::npos || end == std::string::npos)
        return {};
    const std::string world = NextQuoted(text, at, levels);
    std::vector<std::string> files;
    at = levels;
    for (std::string name = NextQuoted(text, at, end); !name.empty(); name = NextQuoted(text, at, end))
        files.push_back(world + "/" + name);
    return files;
}

} // namespace ShellTest
