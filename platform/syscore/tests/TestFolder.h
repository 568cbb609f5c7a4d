// A fresh native folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>

class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // Writes a file below the folder, making its sub-folders.
    void WriteFile(const std::string& relativePath, const std::string& contents) const;
    std::string ReadFile(const std::string& relativePath) const;

private:
    std::string m_Path;
};
