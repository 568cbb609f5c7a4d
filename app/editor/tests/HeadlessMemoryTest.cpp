// A demo level played headless for 2 000 frames through the program's frame loop on the recording device:
// once the level runs, its resident memory stays flat.
#include "Vorn/LevelEditor.h"
#include "support/DemoEditorRig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

// Resident bytes of this process, from the kernel's page counts.
long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

TEST(HeadlessMemoryTest, APlayedLevelKeepsItsResidentSizeFlatOver2000Frames)
{
    EditorTest::DemoEditorRig rig;
    ASSERT_FALSE(rig.DemoFolder().empty()) << "the test command names the demo data's folder";
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    const std::string level = rig.FirstDemoLevel();
    rig.Dialogs().QueueFile(level);
    rig.Page().OnOpenLevelButton(nullptr, nullptr, nullptr);
    ASSERT_EQ(rig.Page().GetOpenedLevelPath(), level) << rig.Log().Text();
    rig.Page().OnPlayButton(nullptr, nullptr, nullptr);
    ASSERT_TRUE(rig.Page().IsPlaying());

    ASSERT_TRUE(rig.Frames(200));
    const long atFrame200 = ResidentBytes();
    ASSERT_TRUE(rig.Frames(1800));
    const long atFrame2000 = ResidentBytes();
    constexpr long AllowedGrowth = 4L << 20;
    EXPECT_LT(atFrame2000 - atFrame200, AllowedGrowth)
        << "resident " << atFrame200 / 1024 << " KiB at frame 200, " << atFrame2000 / 1024
        << " KiB at frame 2000";
}

} // namespace
