// Test fixture: a fresh scripting host over game data of the test's own. Files are written into a
// temporary folder mounted as "~"; stored-zip packages are mounted behind it. Every log line of the test
// is captured. The folder, zip and log helpers are the shared test support.
#pragma once

#include "Scripting/ScriptingManager.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct lua_State;

namespace ScriptingTest
{

// (path inside the package, contents)
using PackageFiles = std::vector<std::pair<std::string, std::string>>;

class ScriptHostTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file of the game data ("SCRIPTS/GameStates/Menu.lua").
    void WriteGameFile(const std::string& path, const std::string& contents);
    // Writes a package of these files into the temporary folder and mounts it into "~".
    void MountPackage(const PackageFiles& files);
    // Runs the chunk and returns the one value it returns, as text ("(not a string)" otherwise).
    std::string RunForText(const char* chunk);

    Scripting::ScriptingManager& Host() const { return *Scripting::ScriptingManager::Inst(); }
    lua_State* L() const { return Host().GetLuaState(); }

    TestSupport::LogCapture m_Log;

private:
    TestSupport::ScratchFolder m_Folder;
    int m_PackageCount = 0;
};

} // namespace ScriptingTest
