/*
 * Builds each test's world in the order data folder, mount, host, and takes down the host before
 * the file accessor, with helpers that add files or packages and run a chunk for its text.
 */
#include "ScriptHostTest.h"

#include "System/FileAccessor.h"
#include "TestSupport/ZipWriter.h"

#include <lua.hpp>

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

std::string ScriptHostTest::RunForText(const char* chunk)
{
    EXPECT_TRUE(Host().RunString(chunk, 0, 1)) << chunk << "\n" << m_Log.Text();
    const char* text = lua_tostring(L(), -1);
    const std::string result = text ? text : "(not a string)";
    // Clears the whole stack, so the text is copied first; a number also arrives as text, since
    // lua_tostring converts it.
    lua_settop(L(), 0);
    return result;
}

void ScriptHostTest::MountPackage(const PackageFiles& files)
{
    // Counting up before use gives each package of a test its own name: package1.zip, then
    // package2.zip.
    const std::string path = m_Folder.Path() + "/package" + std::to_string(++m_PackageCount) + ".zip";
    TestSupport::WriteStoredZip(path, files);
    ASSERT_TRUE(System::FileAccessor::Inst()->Mount("~", path, System::FileAccessor::Read));
}

} // namespace ScriptingTest
