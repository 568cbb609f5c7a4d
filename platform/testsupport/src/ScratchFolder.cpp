/*
 * Gives a test a directory of its own that lives as long as the object. The constructor creates it
 * under the system's temporary folder or aborts the program, so a constructed object has a real
 * path. Files are written and read relative to that path, and the destructor removes the whole
 * tree.
 */
#include "TestSupport/ScratchFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace TestSupport
{

namespace
{

// Straight to stderr: a log capture of the test may be installed and would swallow the line.
[[noreturn]] void Stop(const std::string& where, const std::string& why)
{
    std::fprintf(stderr, "FATAL ERROR> Cannot make a scratch folder in %s: %s\n", where.c_str(), why.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace

ScratchFolder::ScratchFolder()
{
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
        Stop("the temporary folder", error.message());
    std::string pattern = (temporary / "vorn-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        Stop(temporary.string(), std::strerror(errno));
    m_Path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code error;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_Path, error);
}

void ScratchFolder::WriteFile(const std::string& relativePath, const std::string& contents) const
{
    const std::filesystem::path path = std::filesystem::path(m_Path) / relativePath;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // Binary mode keeps line ends and null bytes as given.
    std::ofstream(path, std::ios::binary) << contents;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ScratchFolder::ReadFile(const std::string& relativePath) const
{
    std::ifstream file(std::filesystem::path(m_Path) / relativePath, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

} // namespace TestSupport
