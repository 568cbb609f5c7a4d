/*
 * Tests the message box and icon calls, which work here without a window: a message box becomes a
 * log line answered with its type's first button, and an icon handle leads back to its resource
 * number and size.
 */
#include "OSWin/Window.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

TEST(MessageBox, LogsAndAnswersTheFirstButtonOfItsType)
{
    // The extra bits in MB_YESNO | 0x30 lie outside the button type and must not change the
    // answer.
    const struct
    {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},           {MB_OKCANCEL, IDOK},      {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNOCANCEL, IDYES}, {MB_YESNO | 0x30, IDYES}, {MB_RETRYCANCEL, IDRETRY},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so the whole text can be compared with one line.
        TestSupport::LogCapture log;
        // The percent signs must reach the log unchanged, which fails if the text is used as a
        // format string.
        EXPECT_EQ(MessageBoxA(nullptr, "100% done %s", "Glimmerdale", c.type), c.answer) << c.type;
        EXPECT_EQ(log.Text(), "MESSAGE> Glimmerdale: 100% done %s\n");
    }
    TestSupport::LogCapture log;
    // Null text and caption are logged as empty strings.
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    EXPECT_EQ(log.Text(), "MESSAGE> : \n");
}

TEST(LoadIcon, KnowsTheProgramsThreeIcons)
{
    const struct
    {
        WORD id;
        int size;
    } icons[] = {{108, 64}, {109, 32}, {110, 16}};
    for (const auto& icon : icons)
    {
        HICON handle = LoadIconA(nullptr, MAKEINTRESOURCEA(icon.id));
        ASSERT_NE(handle, nullptr) << icon.id;
        OSWin::IconResource resource;
        ASSERT_TRUE(OSWin::GetIconResource(handle, resource));
        EXPECT_EQ(resource.Id, icon.id);
        EXPECT_EQ(resource.Size, icon.size);
    }
    // 107 and 111 lie just outside the known range of 108 to 110, and 0 turns into a null name
    // pointer.
    for (WORD unknown : {0, 107, 111})
    {
        EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(unknown)), nullptr) << unknown;
        EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    // A real string instead of a number in pointer form must be refused too.
    EXPECT_EQ(LoadIconA(nullptr, "IDI_APPLICATION"), nullptr);
    OSWin::IconResource resource;
    EXPECT_FALSE(OSWin::GetIconResource(nullptr, resource));
}
