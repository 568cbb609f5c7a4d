/*
 * Calls WinMain inside the test process, with one scratch folder as the working directory and
 * another as APPDATA, then checks the exit status, the game manager's parameters, the log and the
 * config file in the user folder.
 */
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/GameManager.h"
#include "Vorn/StartUp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// The whole run of the program, in folders of the test's own.
TEST(Program, StartsRunsItsFramesAndShutsDownCleanly)
{
    TestSupport::ScratchFolder data;
    TestSupport::ScratchFolder appData;
    data.WriteFile("appconfig.ini", "[3d]\nWidth=800\nHeight=600\n");
    const std::string oldFolder = std::filesystem::current_path().string();
    std::filesystem::current_path(data.Path());
    setenv("APPDATA", appData.Path().c_str(), 1);

    const char* argv[] = {"vorngame", "--frames", "3", "--frame-time", "20", "-level", "one"};
    const Vorn::StartOptions options = Vorn::ReadStartOptions(7, argv);
    // The game manager is the process's: other tests may have added parameters before.
    const int parameter = Vorn::GameManager::Inst().GetNumAppParameters();
    const int status = WinMain(nullptr, nullptr, options, 0);
    // The working directory is shared by the whole process, so it goes back before the checks and
    // before the scratch folder is destroyed.
    std::filesystem::current_path(oldFolder);

    EXPECT_EQ(status, 0);
    // The count taken before the run is also the index of the entry added.
    EXPECT_EQ(Vorn::GameManager::Inst().GetNumAppParameters(), parameter + 1);
    EXPECT_STREQ(Vorn::GameManager::Inst().GetAppParameter(parameter), "-level one")
        << "the rest is one parameter";
    const std::string log = appData.ReadFile("Glimmerdale/LOG/Log.txt");
    EXPECT_NE(log.find("800,600\n"), std::string::npos) << log;
    // The file was written to the data folder only; the run puts an identical copy here.
    EXPECT_EQ(appData.ReadFile("Glimmerdale/AppConfig.ini"), "[3d]\nWidth=800\nHeight=600\n");
}

} // namespace
