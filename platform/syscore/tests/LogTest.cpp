/*
 * Checks that Tprintf formats its text and hands it to the current sink, and that LogFileSink
 * writes it to a file under the "@" mount. SetLogSink returns the sink it replaces, so sinks can
 * nest if each user puts the previous one back. LogFileSink finds its file through the
 * FileAccessor, which therefore has to exist and have "@" mounted before the sink is built; with
 * no accessor the text goes to stderr.
 */
#include "System/FileAccessor.h"
#include "System/Log.h"
#include "System/LogFileSink.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

TEST(Log, ASinkReceivesTheFormattedTextAndCanBePutBack)
{
    TestSupport::LogCapture outer;
    {
        TestSupport::LogCapture inner;
        Tprintf("ERROR> %s %d\n", "bad", 3);
        EXPECT_EQ(inner.Text(), "ERROR> bad 3\n");
    }
    Tprintf("after\n");
    EXPECT_EQ(outer.Text(), "after\n");
    // Taking the sink out returns outer, and setting it again returns the null that stood in
    // between.
    EXPECT_EQ(System::SetLogSink(nullptr), &outer);
    EXPECT_EQ(System::SetLogSink(&outer), nullptr);
}

TEST(Log, DataIsNeverUsedAsAFormat)
{
    TestSupport::LogCapture log;
    // Used as a format, this argument would make %s and %n look for arguments that were never
    // passed, and %n would write through one.
    Tprintf("LOADING> %s\n", "100%s %n");
    EXPECT_EQ(log.Text(), "LOADING> 100%s %n\n");
}

namespace
{

class LogFileSinkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        System::FileAccessor& files = System::FileAccessor::CreateInst();
        ASSERT_TRUE(
            files.Mount("@", m_User.Path(), System::FileAccessor::Read | System::FileAccessor::Write));
    }
    void TearDown() override { System::FileAccessor::DestroyInst(); }

    TestSupport::ScratchFolder m_User;
};

} // namespace

TEST_F(LogFileSinkTest, WritesLogTxtInTheUserFolderAfreshEachRun)
{
    // Old content is put in place first, so the check fails if the sink appends to the file
    // instead of replacing it.
    m_User.WriteFile("LOG/Log.txt", "the previous run\n");
    {
        System::LogFileSink file;
        ASSERT_TRUE(file.IsOpen());
        System::ILogSink* previous = System::SetLogSink(&file);
        Tprintf("Default fixed time step : %.2f\n", 20.0);
        Tprintf("WARNING> second line\n");
        // Flushed line by line: the file holds the lines while the sink is still open.
        EXPECT_EQ(m_User.ReadFile("LOG/Log.txt"), "Default fixed time step : 20.00\nWARNING> second line\n");
        // The previous sink goes back before file is destroyed, or the next Tprintf would call a
        // dead object.
        System::SetLogSink(previous);
    }
    EXPECT_EQ(m_User.ReadFile("LOG/Log.txt"), "Default fixed time step : 20.00\nWARNING> second line\n");
}

TEST(LogFileSink, WithoutAFileItIsNotOpen)
{
    System::LogFileSink file; // no file accessor exists
    EXPECT_FALSE(file.IsOpen());
    testing::internal::CaptureStderr();
    file.Write("to stderr\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
}
