/*
 * Tests the Win32 file and environment calls against the real file system, mostly inside a scratch
 * folder. The APPDATA tests steer the lookup by changing environment variables through the guard,
 * then check the answered path, the folder made for it and the log. The others compare return
 * values and GetLastError with what Win32 callers expect, including short buffers, missing parents
 * and refused access. GetLastError is read straight after the call it belongs to, before another
 * call can change it.
 */
#include "EnvironmentGuard.h"

#include "OSWin/Files.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Gives an empty string when the lookup fails or the value does not fit. On success the returned
// length leaves out the terminator; for a short buffer it is the size needed, hence the check
// against the buffer size.
std::string AppData()
{
    char buffer[4096];
    const DWORD length = GetEnvironmentVariableA("APPDATA", buffer, sizeof buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

bool IsFolder(const std::string& path)
{
    // The keyword `struct` is needed because stat also names the function; the empty braces zero
    // the structure.
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class UserFolderBase : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the environment gets its old values back before
    // the scratch folder object goes.
    TestSupport::ScratchFolder m_Folder;
    EnvironmentGuard m_Environment;
    TestSupport::LogCapture m_Log;
};

} // namespace

TEST_F(UserFolderBase, ComesFromTheFirstSettingThatIsSetAndIsMadeWhenMissing)
{
    const std::string root = m_Folder.Path();
    struct Case
    {
        std::optional<std::string> appData, dataHome, home;
        std::string expected;
    };
    // The order of preference is APPDATA, then XDG_DATA_HOME, then .local/share under HOME. An
    // empty APPDATA counts as unset, backslashes become slashes and a trailing slash is dropped,
    // so "/xdg/" is answered as "/xdg".
    const Case cases[] = {
        {root + "/roaming", root + "/xdg", root + "/home", root + "/roaming"},
        {root + "\\backslashed\\roaming", std::nullopt, std::nullopt, root + "/backslashed/roaming"},
        {std::string(), root + "/xdg", root + "/home", root + "/xdg"},
        {std::nullopt, root + "/xdg/", root + "/home", root + "/xdg"},
        // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
        {std::nullopt, "relative/xdg", root + "/home", root + "/home/.local/share"},
        {std::nullopt, std::nullopt, root + "/fresh/home", root + "/fresh/home/.local/share"},
    };
    for (const Case& c : cases)
    {
        // All three are set in each round, so a case without a value removes what the round before
        // left.
        m_Environment.Set("APPDATA", c.appData);
        m_Environment.Set("XDG_DATA_HOME", c.dataHome);
        m_Environment.Set("HOME", c.home);
        EXPECT_EQ(AppData(), c.expected);
        EXPECT_TRUE(IsFolder(c.expected)) << c.expected;
    }
    EXPECT_FALSE(m_Log.Contains("WARNING>"));
}

TEST_F(UserFolderBase, ABaseThatCannotBeMadeIsStillAnsweredWithAWarning)
{
    m_Folder.WriteFile("file", "x");
    // "file" is a regular file, so no folder can be made below it, whatever the user's rights.
    m_Environment.Set("APPDATA", m_Folder.Path() + "/file/below");
    EXPECT_EQ(AppData(), m_Folder.Path() + "/file/below");
    EXPECT_TRUE(m_Log.Contains("WARNING> Cannot make the user data folder"));
}

TEST_F(UserFolderBase, AnswersWithWin32Sizes)
{
    m_Environment.Set("APPDATA", m_Folder.Path());
    const DWORD length = static_cast<DWORD>(m_Folder.Path().size());
    char small[4] = {'x', 'x', 'x', 'x'};
    // A short buffer gives the length plus the terminator, while a successful call gives the
    // length alone. Callers tell the two apart by comparing the result with their buffer size.
    EXPECT_EQ(GetEnvironmentVariableA("APPDATA", small, sizeof small), length + 1);
    EXPECT_EQ(small[0], 'x') << "nothing is copied into a short buffer";
    EXPECT_EQ(GetEnvironmentVariableA("APPDATA", nullptr, 0), length + 1);
    // The smallest buffer that fits: one byte less would get the size answer instead.
    std::string exact(length + 1, '\0');
    EXPECT_EQ(GetEnvironmentVariableA("APPDATA", exact.data(), length + 1), length);
    // Compared through c_str() because `exact` itself also counts the terminator as a character.
    EXPECT_EQ(exact.c_str(), m_Folder.Path());

    m_Environment.Set("VORN_TEST_UNSET_VARIABLE", std::nullopt);
    EXPECT_EQ(GetEnvironmentVariableA("VORN_TEST_UNSET_VARIABLE", exact.data(), length + 1), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    m_Environment.Set("VORN_TEST_SET_VARIABLE", "value");
    char value[16];
    EXPECT_EQ(GetEnvironmentVariableA("VORN_TEST_SET_VARIABLE", value, sizeof value), 5u);
    EXPECT_STREQ(value, "value");
}

TEST(CreateDirectory, MakesOneLevelAndReportsWin32Errors)
{
    TestSupport::ScratchFolder folder;
    const std::string made = folder.Path() + "\\made";
    EXPECT_TRUE(CreateDirectoryA(made.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(IsFolder(folder.Path() + "/made"));

    // The same call again: an existing folder is an error, not a success.
    EXPECT_FALSE(CreateDirectoryA(made.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA((folder.Path() + "/missing/child").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // A folder that may not be written; root may write anywhere, so it tries as another user.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    // Takes away write permission for the owner too, so a user other than root is refused without
    // changing identity.
    ASSERT_EQ(chmod((folder.Path() + "/made").c_str(), 0555), 0);
    const std::string child = folder.Path() + "/made/child";
    const pid_t process = fork();
    if (process == 0)
    {
        // The group must go first, because after setuid the process may no longer change it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(254);
        // The exit status carries the result: 254 when the user could not be changed, 253 when the
        // folder was made after all, otherwise the low byte of the last error, which is 5 for
        // ERROR_ACCESS_DENIED.
        _exit(CreateDirectoryA(child.c_str(), nullptr) ? 253 : static_cast<int>(GetLastError() & 0xFF));
    }
    int status = 0;
    ASSERT_EQ(waitpid(process, &status, 0), process);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(WEXITSTATUS(status) == 254 || WEXITSTATUS(status) == static_cast<int>(ERROR_ACCESS_DENIED))
        << WEXITSTATUS(status);
    chmod((folder.Path() + "/made").c_str(), 0700);
}

TEST(FileAttributes, TellFoldersFromFiles)
{
    TestSupport::ScratchFolder folder;
    folder.WriteFile("game.pak", "x");
    folder.WriteFile("sub/file", "x");
    EXPECT_EQ(GetFileAttributesA((folder.Path() + "/game.pak").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA((folder.Path() + "\\sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA((folder.Path() + "/nothing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Here a parent in the path is a file, which counts as a missing path; above, only the last
    // name was missing, which counts as a missing file.
    EXPECT_EQ(GetFileAttributesA((folder.Path() + "/game.pak/below").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(ModuleFileName, IsTheRunningExecutableAndIsCutToTheBuffer)
{
    char expected[4096];
    // readlink writes no terminator, so one byte is kept free for the one added below.
    const ssize_t length = readlink("/proc/self/exe", expected, sizeof expected - 1);
    ASSERT_GT(length, 4);
    expected[length] = '\0';

    char path[4096];
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, sizeof path), static_cast<DWORD>(length));
    EXPECT_STREQ(path, expected);

    char cut[5];
    // A cut path returns the buffer size, 5, though only 4 characters and the terminator are
    // stored. The check above that the path is longer than 4 makes sure that it is cut.
    EXPECT_EQ(GetModuleFileNameA(nullptr, cut, sizeof cut), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(cut), std::string(expected, 4));

    // The address of a local buffer serves as a handle that belongs to no loaded module.
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(path), path, sizeof path), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(WorkingFolder, HasNoLengthLimit)
{
    TestSupport::ScratchFolder folder;
    std::string deep = folder.Path();
    // mkdir makes one level at a time, so each round adds a folder. A level adds 26 characters, so
    // from a shorter start the path ends at 600 to 625.
    while (deep.size() < 600)
    {
        deep += "/a_rather_long_folder_name";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    // With a null buffer _getcwd allocates the result and the caller must free it. This one is
    // kept to return to at the end.
    char* previous = _getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(deep.c_str()), 0);

    char* path = _getcwd(nullptr, 0);
    ASSERT_NE(path, nullptr);
    char resolved[4096];
    // The working folder is reported with symbolic links resolved, so the expected path must be
    // resolved as well.
    ASSERT_NE(realpath(deep.c_str(), resolved), nullptr);
    EXPECT_STREQ(path, resolved);
    std::free(path);

    // A size larger than the path only makes the allocation bigger; the text stays the same.
    char* padded = _getcwd(nullptr, 8192);
    ASSERT_NE(padded, nullptr);
    EXPECT_STREQ(padded, resolved);
    std::free(padded);

    char small[256];
    EXPECT_EQ(_getcwd(small, sizeof small), nullptr) << "the path does not fit a 256-byte buffer";
    char large[4096];
    EXPECT_STREQ(_getcwd(large, sizeof large), resolved);

    // The working folder belongs to the whole process, so later tests would otherwise run in the
    // deep folder.
    ASSERT_EQ(chdir(previous), 0);
    std::free(previous);
}
