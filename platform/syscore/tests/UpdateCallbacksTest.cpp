/*
 * Checks when registered update callbacks run: after being enabled, while not disabled, and never
 * nested. The callback counts its calls in a file-wide variable that the fixture resets before a
 * test. File reads have to trigger it as well, until CloseStandardLib drops it.
 */
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/StandardLib.h"
#include "System/UpdateCallbacks.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

int s_Calls = 0;
bool s_ReadWhileCalled = false;

void CountCall()
{
    ++s_Calls;
    // A callback that reads files itself is not called again from inside.
    if (s_ReadWhileCalled)
        System::RunUpdateCallbacks();
}

class UpdateCallbacksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls = 0;
        s_ReadWhileCalled = false;
        SYS_AddUpdateCallback(&CountCall);
    }
    // Closing drops the callback, so the next SetUp does not register it a second time.
    void TearDown() override { CloseStandardLib(); }
};

TEST_F(UpdateCallbacksTest, RunOnlyWhileEnabledAndNotDisabled)
{
    System::RunUpdateCallbacks();
    EXPECT_EQ(s_Calls, 0) << "off at start";
    SYS_EnableUpdate(true);
    System::RunUpdateCallbacks();
    EXPECT_EQ(s_Calls, 1);
    SYS_DisableUpdate(true);
    System::RunUpdateCallbacks();
    EXPECT_EQ(s_Calls, 1);
    // Lifting the disable is enough; the earlier enable still holds.
    SYS_DisableUpdate(false);
    s_ReadWhileCalled = true;
    System::RunUpdateCallbacks();
    // The callback asks for another run from inside itself. A nested call would raise the count to
    // 3 or beyond.
    EXPECT_EQ(s_Calls, 2) << "no call from inside a call";
    SYS_EnableUpdate(false);
    System::RunUpdateCallbacks();
    EXPECT_EQ(s_Calls, 2);
}

TEST_F(UpdateCallbacksTest, FileReadsCallThemAndCloseStandardLibDropsThem)
{
    TestSupport::ScratchFolder data;
    data.WriteFile("a.txt", "abc");
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    ASSERT_TRUE(files.Mount("~", data.Path(), System::FileAccessor::Read));
    InitStandardLib();
    SYS_EnableUpdate(true);
    {
        std::unique_ptr<System::IDataStream> stream(files.Open("~/a.txt", System::FileAccessor::Read));
        ASSERT_TRUE(stream);
        char buffer[3];
        EXPECT_EQ(stream->Read(buffer, 3), 3u);
    }
    // One read of three bytes makes one call; opening and closing the stream add none.
    EXPECT_EQ(s_Calls, 1);
    CloseStandardLib();
    // Updates are switched on again so that the unchanged count proves the callback is gone and
    // not merely switched off.
    SYS_EnableUpdate(true);
    System::RunUpdateCallbacks();
    EXPECT_EQ(s_Calls, 1);
    System::FileAccessor::DestroyInst();
}

TEST(StandardLib, TheGameIsNamed)
{
    EXPECT_STREQ(System::GetGameName(), "Glimmerdale");
}

} // namespace
