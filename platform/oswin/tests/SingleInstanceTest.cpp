/*
 * Tests the single-instance check, a named mutex backed by a lock file in the user data folder.
 * Each test points APPDATA at its own scratch folder, takes the lock through CreateMutexA and asks
 * from a forked child what another process would see. A free lock gives a handle and
 * ERROR_SUCCESS; a held one still gives a handle, but with ERROR_ALREADY_EXISTS, so callers must
 * look at the last error and not just the handle.
 */
#include "EnvironmentGuard.h"

#include "OSWin/SingleInstance.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const char kName[] = "Unique Instance Mutex";

class SingleInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Environment.Set("APPDATA", m_Folder.Path());
        // Removed in case the surrounding environment sets it, which would turn off the check
        // under test.
        m_Environment.Set("VORN_NO_INSTANCE_LOCK", std::nullopt);
    }

    // The spaces of the mutex name become underscores in the file name.
    std::string LockFile() const { return m_Folder.Path() + "/Glimmerdale/Unique_Instance_Mutex.lock"; }

    // What a second process gets from the check: its last error, or -1 when it got no handle. With
    // `asNobody` it runs as the unprivileged user (254 when it cannot become one).
    static int CheckInOtherProcess(bool asNobody = false)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            if (asNobody && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(254);
            HANDLE handle = CreateMutexA(nullptr, FALSE, kName);
            // Exit statuses hold one byte, enough for the errors compared here, such as 183 for
            // ERROR_ALREADY_EXISTS. 255 is kept for a null handle.
            _exit(handle ? static_cast<int>(GetLastError() & 0xFF) : 255);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal gives -2, which matches no result the tests expect.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        return code == 255 ? -1 : code;
    }

    TestSupport::ScratchFolder m_Folder;
    EnvironmentGuard m_Environment;
    TestSupport::LogCapture m_Log;
};

} // namespace

TEST_F(SingleInstance, TwoProcessesOnOneLock)
{
    HANDLE first = CreateMutexA(nullptr, FALSE, kName);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    struct stat info
    {
    };
    EXPECT_EQ(stat(LockFile().c_str(), &info), 0) << "the folder and the lock file are made";

    EXPECT_EQ(CheckInOtherProcess(), static_cast<int>(ERROR_ALREADY_EXISTS));
    // A second check in the same process sees the lock as well, and closing its handle keeps the first.
    HANDLE second = CreateMutexA(nullptr, FALSE, kName);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(second));
    // Asked again because closing `second` must not release the lock that `first` still holds.
    EXPECT_EQ(CheckInOtherProcess(), static_cast<int>(ERROR_ALREADY_EXISTS));

    EXPECT_TRUE(CloseHandle(first));
    EXPECT_EQ(CheckInOtherProcess(), static_cast<int>(ERROR_SUCCESS));
    EXPECT_FALSE(m_Log.Contains("WARNING>"));
}

TEST_F(SingleInstance, APresentLockThatCannotBeOpenedIsAccessDenied)
{
    // Made and closed at once, so the file exists but nobody holds it; the refusal below can then
    // come only from its permissions.
    HANDLE first = CreateMutexA(nullptr, FALSE, kName);
    ASSERT_TRUE(CloseHandle(first));
    ASSERT_EQ(chmod(LockFile().c_str(), 0), 0);
    if (geteuid() != 0)
    {
        EXPECT_EQ(CreateMutexA(nullptr, FALSE, kName), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    else
    {
        // Root opens any file: the check runs as another user, who may enter the folders.
        ASSERT_EQ(chmod(m_Folder.Path().c_str(), 0755), 0);
        // Only the missing handle can be checked this way, since the child reports no error code
        // when it gets none.
        const int error = CheckInOtherProcess(true);
        if (error == 254)
            GTEST_SKIP() << "cannot run as another user";
        EXPECT_EQ(error, -1) << "no handle";
    }
    chmod(LockFile().c_str(), 0600);
}

TEST_F(SingleInstance, TheSettingTurnsTheCheckOff)
{
    // Held for the whole test, so a child that gets ERROR_SUCCESS must have skipped the check. The
    // child inherits the setting through fork.
    HANDLE held = CreateMutexA(nullptr, FALSE, kName);
    ASSERT_NE(held, nullptr);
    for (const char* value : {"1", "yes"})
    {
        m_Environment.Set("VORN_NO_INSTANCE_LOCK", value);
        EXPECT_EQ(CheckInOtherProcess(), static_cast<int>(ERROR_SUCCESS)) << value;
    }
    // "0" and an empty value leave the check on, just as if the variable were not set.
    for (const char* value : {"0", ""})
    {
        m_Environment.Set("VORN_NO_INSTANCE_LOCK", value);
        EXPECT_EQ(CheckInOtherProcess(), static_cast<int>(ERROR_ALREADY_EXISTS)) << value;
    }
    CloseHandle(held);
}

TEST_F(SingleInstance, AFolderThatCannotBeMadeRunsWithoutTheCheck)
{
    m_Folder.WriteFile("file", "x");
    // APPDATA names a regular file, so the game's folder cannot be made under it.
    m_Environment.Set("APPDATA", m_Folder.Path() + "/file");
    HANDLE first = CreateMutexA(nullptr, FALSE, kName);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Both processes get a handle and no error although `first` is still open: when the lock
    // cannot be kept, the program runs rather than being refused.
    EXPECT_EQ(CheckInOtherProcess(), static_cast<int>(ERROR_SUCCESS));
    EXPECT_TRUE(m_Log.Contains("WARNING> Running without the single-instance check"));
    EXPECT_TRUE(CloseHandle(first));
}

TEST_F(SingleInstance, ClosingAnythingElseFails)
{
    // The address of a local variable is a non-null pointer that CreateMutexA never returned.
    int notAHandle = 0;
    EXPECT_FALSE(CloseHandle(&notAHandle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(nullptr));
    HANDLE handle = CreateMutexA(nullptr, FALSE, kName);
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_FALSE(CloseHandle(handle)) << "a handle closes once";
}
