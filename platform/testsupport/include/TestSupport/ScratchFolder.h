// A fresh native folder for one test, removed with everything in it afterwards. When no folder can be
// made, the program stops with a message on stderr: a test never works in an empty or shared path.
#pragma once

#include <string>

namespace TestSupport
{

class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's absolute path, never empty.
    const std::string& Path() const { return m_Path; }
    // Writes a file below the folder, making its sub-folders.
    void WriteFile(const std::string& relativePath, const std::string& contents) const;
    // The file's bytes; empty when it cannot be read.
    std::string ReadFile(const std::string& relativePath) const;

private:
    std::string m_Path;
};

} // namespace TestSupport
