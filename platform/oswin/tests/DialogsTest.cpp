/*
 * Tests the Win32-style file and colour dialogs, which pass each request to whatever
 * OSWin::SetDialogs installed. The plain test runs with nothing installed, where each request is
 * cancelled with a warning. The fixture installs a ScriptedDialogs for the length of a test:
 * answers are queued first, the Win32 calls then use them up in order, and the recorded calls are
 * compared at the end.
 */
#include "OSWin/Dialogs.h"
#include "OSWin/ScriptedDialogs.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Builds a request with four filters and the third preselected. nFilterIndex counts from 1, so 3
// means Filters[2], the binary level.
OPENFILENAMEA LevelDialog(const char* title, DWORD flags)
{
    OPENFILENAMEA dialog;
    dialog.Title = title;
    dialog.Filters = {{"All (*.*)", "*.*"},
                      {"Ascii level (*.xlv)", "*.xlv"},
                      {"Binary level (*.blv)", "*.blv"},
                      {"Replay (*.rpl)", "*.rpl"}};
    dialog.nFilterIndex = 3;
    dialog.Flags = flags;
    return dialog;
}

class ScriptedDialogsTest : public ::testing::Test
{
protected:
    // SetDialogs hands back the one installed before, which TearDown puts back. Getting m_Dialogs
    // in return there proves that the test left its own dialogs installed.
    void SetUp() override { m_Previous = OSWin::SetDialogs(&m_Dialogs); }
    void TearDown() override { EXPECT_EQ(OSWin::SetDialogs(m_Previous), &m_Dialogs); }

    OSWin::ScriptedDialogs m_Dialogs;
    OSWin::IDialogs* m_Previous = nullptr;
    TestSupport::LogCapture m_Log;
};

} // namespace

TEST(Dialogs, WithNoneInstalledEachDialogCancelsWithAWarning)
{
    // Holds only while every fixture test restores what it found, since the installed dialogs are
    // shared by the whole process.
    ASSERT_EQ(OSWin::GetDialogs(), nullptr);
    TestSupport::LogCapture log;
    OPENFILENAMEA open = LevelDialog("Open level", OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    EXPECT_FALSE(GetOpenFileNameA(&open));
    OPENFILENAMEA save = LevelDialog("Save level", OFN_CREATEPROMPT);
    EXPECT_FALSE(GetSaveFileNameA(&save));
    CHOOSECOLORA color;
    color.rgbResult = RGB(1, 2, 3);
    EXPECT_FALSE(ChooseColorA(&color));
    EXPECT_EQ(log.Count("WARNING> No dialogs are installed"), 3);
    EXPECT_TRUE(log.Contains("the open dialog \"Open level\""));
    EXPECT_TRUE(log.Contains("the save dialog \"Save level\""));
    // A cancelled dialog must leave the caller's structure as it was: no file, the preset filter
    // and the initial colour.
    EXPECT_TRUE(open.File.empty());
    EXPECT_EQ(open.nFilterIndex, 3u);
    EXPECT_EQ(color.rgbResult, RGB(1, 2, 3));
}

TEST_F(ScriptedDialogsTest, FileDialogsAnswerFromTheQueueAndAreRecorded)
{
    m_Dialogs.QueueFile("@/levels/a.xlv");
    // 9 + 300 + 4 = 313 characters, more than a customary 256-byte file name buffer would hold.
    const System::TString longPath = "@/levels/" + std::string(300, 'n') + ".blv";
    m_Dialogs.QueueFile(longPath, 2);
    // Three answers are queued for the four calls below, so the last call finds the queue empty.
    m_Dialogs.QueueFileCancel();

    OPENFILENAMEA open = LevelDialog("Open level", OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameA(&open));
    EXPECT_EQ(open.File, "@/levels/a.xlv");
    EXPECT_EQ(open.nFilterIndex, 3u) << "an answer without a filter keeps the preset one";

    OPENFILENAMEA save = LevelDialog("Save level", OFN_CREATEPROMPT);
    ASSERT_TRUE(GetSaveFileNameA(&save));
    EXPECT_EQ(save.File, longPath) << "no 256-character limit";
    EXPECT_EQ(save.nFilterIndex, 2u) << "the filter selected at the close comes back";

    OPENFILENAMEA cancelled = LevelDialog("Import", OFN_FILEMUSTEXIST);
    cancelled.File = "kept";
    EXPECT_FALSE(GetOpenFileNameA(&cancelled));
    EXPECT_EQ(cancelled.File, "kept");

    // Running out of answers cancels like a queued cancel but also warns. The count of 1 shows
    // that the queued cancel before it logged no such warning.
    OPENFILENAMEA unanswered = LevelDialog("Open again", 0);
    EXPECT_FALSE(GetOpenFileNameA(&unanswered));
    EXPECT_EQ(m_Log.Count("WARNING> The scripted dialogs have no file answer left: \"Open again\""), 1);

    const auto& calls = m_Dialogs.Calls();
    ASSERT_EQ(calls.size(), 4u);
    using Kind = OSWin::ScriptedDialogs::Kind;
    EXPECT_EQ(calls[0].Type, Kind::Open);
    EXPECT_EQ(calls[1].Type, Kind::Save);
    EXPECT_EQ(calls[2].Type, Kind::Open);
    EXPECT_EQ(calls[0].File.Title, "Open level");
    EXPECT_EQ(calls[0].File.Flags, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    EXPECT_EQ(calls[1].File.Flags, OFN_CREATEPROMPT);
    // The dialog returned filter 2 in `save`, yet the record still holds 3, so it must be a copy
    // taken before the answer is filled in.
    EXPECT_EQ(calls[1].File.nFilterIndex, 3u) << "the call is kept as it was asked";
    ASSERT_EQ(calls[1].File.Filters.size(), 4u);
    EXPECT_EQ(calls[1].File.Filters[2].Description, "Binary level (*.blv)");
    EXPECT_EQ(calls[1].File.Filters[2].Pattern, "*.blv");
    EXPECT_EQ(calls[2].File.File, "kept");
}

TEST_F(ScriptedDialogsTest, TheColourDialogAnswersFromItsOwnQueue)
{
    // This file answer stays unused: a colour dialog that took from the file queue would not
    // return the colour queued next.
    m_Dialogs.QueueFile("@/unused.xlv");
    m_Dialogs.QueueColor(RGB(10, 20, 30));
    m_Dialogs.QueueColorCancel();

    CHOOSECOLORA color;
    color.rgbResult = RGB(255, 128, 0);
    color.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    // 0x1 | 0x2 | 0x100 = 0x103, which pins the flag constants to their Win32 values.
    ASSERT_EQ(color.Flags, 0x103u);
    ASSERT_TRUE(ChooseColorA(&color));
    EXPECT_EQ(GetRValue(color.rgbResult), 10);
    EXPECT_EQ(GetGValue(color.rgbResult), 20);
    EXPECT_EQ(GetBValue(color.rgbResult), 30);

    CHOOSECOLORA cancelled;
    cancelled.rgbResult = RGB(4, 5, 6);
    EXPECT_FALSE(ChooseColorA(&cancelled));
    EXPECT_EQ(cancelled.rgbResult, RGB(4, 5, 6));
    // The queue is empty by now, so this second cancel is the one that warns.
    EXPECT_FALSE(ChooseColorA(&cancelled));
    EXPECT_EQ(m_Log.Count("WARNING> The scripted dialogs have no colour answer left"), 1);

    const auto& calls = m_Dialogs.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Type, OSWin::ScriptedDialogs::Kind::Color);
    EXPECT_EQ(calls[0].Color.rgbResult, RGB(255, 128, 0));
    EXPECT_EQ(calls[0].Color.Flags, 0x103u);
    for (COLORREF custom : calls[0].Color.CustColors)
        EXPECT_EQ(custom, 0u) << "custom colours start black";
}
