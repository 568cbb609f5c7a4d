/*
 * Creates a uniquely named folder under the system's temporary directory, reads and writes files
 * below it, and deletes the whole tree on destruction.
 */
#include "TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TestFolder::TestFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "syscore-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
}

TestFolder::~TestFolder()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code error;
    std::filesystem::remove_all(m_Path, error);
}

void TestFolder::WriteFile(const std::string& relativePath, const std::string& contents) const
{
    const std::filesystem::path path = std::filesystem::path(m_Path) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

std::string TestFolder::ReadFile(const std::string& relativePath) const
{
    std::ifstream file(std::filesystem::path(m_Path) / relativePath, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}
