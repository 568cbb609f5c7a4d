#include "ScriptHostTest.h"

#include "System/FileAccessor.h"
#include "TestSupport/ZipWriter.h"

namespace ScriptingTest
{

void ScriptHostTest::SetUp()
{
    m_Folder.WriteFile("data/.keep", "");
    ASSERT_TRUE(
        System::FileAccessor::CreateInst().Mount("~", m_Folder.Path() + "/data", System::FileAccessor::Read));
    Scripting::ScriptingManager::CreateInst();
}

void ScriptHostTest::TearDown()
{
    Scripting::ScriptingManager::DestroyInst();
    System::FileAccessor::DestroyInst();
}

void ScriptHostTest::WriteGameFile(const std::string& path, const std::string& contents)
{
    m_Folder.WriteFile("data/" + path, contents);
}

void ScriptHostTest::MountPackage(const PackageFiles& files)
{
    const std::string path = m_Folder.Path() + "/package" + std::to_string(++m_PackageCount) + ".zip";
    TestSupport::WriteStoredZip(path, files);
    ASSERT_TRUE(System::FileAccessor::Inst()->Mount("~", path, System::FileAccessor::Read));
}

} // namespace ScriptingTest
