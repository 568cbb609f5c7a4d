/*
 * Builds the scratch folders and mounts them in the file accessor, which it makes anew for each
 * test and destroys afterwards.
 */
#include "SaveFolders.h"

#include "System/FileAccessor.h"

#include <filesystem>

void SaveFolders::SetUp()
{
    // Both folders must exist before Remount mounts them.
    std::filesystem::create_directories(m_Folder.Path() + "/data");
    std::filesystem::create_directories(m_Folder.Path() + "/user");
    Remount(true);
}

void SaveFolders::TearDown()
{
    System::FileAccessor::DestroyInst();
}

void SaveFolders::Remount(bool userWritable)
{
    // The mounts belong to the accessor, so a change of rights starts from a new one. References
    // to the old accessor are invalid afterwards.
    System::FileAccessor::DestroyInst();
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    ASSERT_TRUE(files.Mount("~", m_Folder.Path() + "/data", System::FileAccessor::Read));
    const unsigned rights = userWritable ? System::FileAccessor::Read | System::FileAccessor::Write
                                         : static_cast<unsigned>(System::FileAccessor::Read);
    ASSERT_TRUE(files.Mount("@", m_Folder.Path() + "/user", rights));
}

void SaveFolders::WriteGameFile(const std::string& path, const std::string& contents) const
{
    m_Folder.WriteFile("data/" + path, contents);
}
