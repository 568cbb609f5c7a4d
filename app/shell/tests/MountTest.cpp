/*
 * Checks how the game's virtual file system is put together at start-up: which folders and
 * packages get mounted, in what order they answer a path, what the mount configuration accepts,
 * and what is logged. A fixture points the working folder and "APPDATA" at scratch folders. Its
 * tests first plant files there, then mount, then read or write through the prefixes "~" (data
 * folder), "@" (user folder) and "#" (executable's folder) or through a configured mount name.
 * Messages are looked for in two places, the captured log and the log file in the user folder,
 * depending on whether "@" was mounted when they were written. The last tests check the path
 * helpers as plain string functions, with nothing mounted.
 */
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/ZipWriter.h"
#include "Vorn/MyApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using System::FileAccessor;
using System::TString;

// The working folder and "APPDATA" of one test, put back afterwards.
class MountTest : public testing::Test
{
protected:
    // The old state is saved before anything changes, as TearDown has nothing else to restore
    // from. The working folder and the environment belong to the whole process, so a leftover
    // change would reach the tests that run next.
    void SetUp() override
    {
        m_OldFolder = std::filesystem::current_path().string();
        const char* appData = std::getenv("APPDATA");
        // An unset variable and an empty one both give an empty m_OldAppData; this flag keeps them
        // apart so that TearDown can unset rather than set to "".
        m_HadAppData = appData != nullptr;
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        m_OldAppData = appData ? appData : "";
        setenv("APPDATA", m_AppData.Path().c_str(), 1);
        std::filesystem::current_path(m_Data.Path());
    }
    void TearDown() override
    {
        // Unmounts while the scratch folders are still there, since the members are destroyed only
        // after TearDown. It also runs after a test that mounted nothing, such as the ExpandPath
        // one.
        MyApp::ShutdownFileSystems();
        std::filesystem::current_path(m_OldFolder);
        if (m_HadAppData)
            setenv("APPDATA", m_OldAppData.c_str(), 1);
        else
            unsetenv("APPDATA");
    }

    // Mounts the data folder as start-up does.
    void Mount(const std::string& dataFolder)
    {
        // Files that mounting looks for, such as the package, the configuration or leftovers of
        // writes, must be planted before this call.
        MyApp::InitFileSystems(true);
        MyApp::MountFileSystems(dataFolder.c_str());
    }
    // A native path that bypasses the mounts, so tests can check the disk itself even when "@"
    // failed to mount.
    std::string UserFolder() const { return m_AppData.Path() + "/Glimmerdale"; }
    // The log file so far.
    std::string LogFile() const { return m_AppData.ReadFile("Glimmerdale/LOG/Log.txt"); }
    std::string ReadAll(const TString& path)
    {
        std::unique_ptr<System::IDataStream> stream(FileAccessor::Inst()->Open(path, FileAccessor::Read));
        if (!stream)
            return "<none>";
        std::string text(stream->GetSize(), '\0');
        stream->Read(text.data(), text.size());
        return text;
    }
    // Tries a one-byte write through the mounts and reports whether it went through. The
    // callback's result tells WriteAtomically whether the content was written in full.
    bool Writes(const TString& path)
    {
        return FileAccessor::Inst()->WriteAtomically(path, [](System::IDataStream& out)
                                                     { return out.Write("x", 1) == 1; });
    }

    // Serves as both the working folder and, in most tests, the data folder, so "./" and "~/" then
    // lead to the same files.
    TestSupport::ScratchFolder m_Data;
    TestSupport::ScratchFolder m_AppData;
    // Gets the messages logged before "@" is available, including the reason when the user folder
    // can't be mounted.
    TestSupport::LogCapture m_Log;
    std::string m_OldFolder;
    std::string m_OldAppData;
    bool m_HadAppData = false;
};

// Both places hold data/a.txt with different text, so the text read tells which one answered. The
// file b.txt is only in the folder and shows that a miss in the package falls through.
TEST_F(MountTest, ThePackageComesBeforeTheDataFolder)
{
    TestSupport::WriteStoredZip(m_Data.Path() + "/game.pak", {{"data/a.txt", "package"}});
    m_Data.WriteFile("data/a.txt", "folder");
    m_Data.WriteFile("data/b.txt", "folder only");
    Mount(m_Data.Path());
    EXPECT_TRUE(m_Log.Contains("Using package file \"game.pak\"\n")) << m_Log.Text();
    EXPECT_EQ(ReadAll("~/data/a.txt"), "package");
    EXPECT_EQ(ReadAll("~/data/b.txt"), "folder only");
    // The working folder holds this file too, with the text "folder", so the package also wins for
    // a path without a prefix.
    EXPECT_EQ(ReadAll("data/a.txt"), "package");
}

// A game shipped as its package alone finds the mount configuration inside it.
TEST_F(MountTest, TheConfigurationInsideThePackageMountsToo)
{
    // A folder outside the data folder, so here.txt can be reached only through the configured
    // mount.
    TestSupport::ScratchFolder extra;
    extra.WriteFile("here.txt", "here");
    TestSupport::WriteStoredZip(
        m_Data.Path() + "/game.pak",
        {{"FilesConfig.ini", "[add extra]\ndriver = win32\nbase = " + extra.Path() + "\n"}});
    Mount(m_Data.Path());
    EXPECT_EQ(ReadAll("extra/here.txt"), "here");
    EXPECT_EQ(LogFile().find("ERROR>"), std::string::npos) << LogFile();
}

// Writing a file below "game.pak" makes that name a folder. It must not be opened as a package,
// yet its content stays reachable like that of any other folder.
TEST_F(MountTest, AFolderNamedLikeThePackageIsNoPackage)
{
    m_Data.WriteFile("game.pak/data/a.txt", "inside the folder");
    Mount(m_Data.Path());
    EXPECT_FALSE(m_Log.Contains("Using package file")) << m_Log.Text();
    EXPECT_EQ(ReadAll("~/game.pak/data/a.txt"), "inside the folder");
}

TEST_F(MountTest, TheUserFolderIsMadeOnceAndTheLogStartsAfreshInIt)
{
    m_AppData.WriteFile("Glimmerdale/LOG/Log.txt", "the last run's log\n");
    // Takes the user folder away again so the first mount has to create it. The LOG folder goes
    // first because remove deletes only an empty folder.
    std::filesystem::remove_all(UserFolder() + "/LOG");
    std::filesystem::remove(UserFolder());
    Mount(m_Data.Path());
    // The digit is 1 when the folder was made by this mount and 0, as in the second run below,
    // when it was already there.
    EXPECT_TRUE(m_Log.Contains("Using dir : 1 " + UserFolder() + "\n")) << m_Log.Text();
    EXPECT_TRUE(std::filesystem::is_directory(UserFolder()));
    EXPECT_TRUE(Writes("@/Profiles/p.sav"));
    // Lines after "@" go to the log file: here, the mount configuration's errors.
    EXPECT_NE(LogFile().find("ERROR> Failed to initialize file systems"), std::string::npos) << LogFile();
    EXPECT_FALSE(m_Log.Contains("ERROR> Failed to initialize file systems")) << m_Log.Text();

    // The second run starts from a clean capture and a planted old log, so the checks below can't
    // be met by what the first run left.
    MyApp::ShutdownFileSystems();
    m_Log.Clear();
    m_AppData.WriteFile("Glimmerdale/LOG/Log.txt", "the last run's log\n");
    Mount(m_Data.Path());
    EXPECT_TRUE(m_Log.Contains("Already Exist\nUsing dir : 0 " + UserFolder() + "\n")) << m_Log.Text();
    EXPECT_EQ(LogFile().find("the last run's log"), std::string::npos) << "a fresh file each run";
}

// The two names differ only in their ending: "AbC123" has six characters and is removed, "notes"
// has five and must survive. Both lie two folders deep, so the clean-up has to descend into
// subfolders.
TEST_F(MountTest, MountingTheUserFolderRemovesWhatKilledWritesLeft)
{
    m_AppData.WriteFile("Glimmerdale/Profiles/p/.profile0.sav.AbC123", "half a profile");
    m_AppData.WriteFile("Glimmerdale/Profiles/p/.profile0.sav.notes", "the player's notes");
    Mount(m_Data.Path());
    EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/Profiles/p/.profile0.sav.AbC123"));
    EXPECT_EQ(m_AppData.ReadFile("Glimmerdale/Profiles/p/.profile0.sav.notes"), "the player's notes");
    EXPECT_NE(LogFile().find("DEBUG> Removed '" + UserFolder() + "/Profiles/p/.profile0.sav.AbC123'"),
              std::string::npos)
        << LogFile();
}

TEST_F(MountTest, AFailingBuiltInMountLogsItsCauseAndTheOthersStillCome)
{
    // The user folder's name is taken by a file, and the data folder does not exist.
    m_AppData.WriteFile("Glimmerdale", "not a folder");
    // The data folder passed to Mount is missing, so this file is found through the working
    // folder.
    m_Data.WriteFile("FilesConfig.ini", "[add extra]\ndriver = win32\nbase = " + m_Data.Path() + "\n");
    m_Data.WriteFile("here.txt", "here");
    Mount(m_Data.Path() + "/missing");
    // With "@" unusable there is no log file to write to, so the errors are looked for in the
    // capture.
    EXPECT_TRUE(m_Log.Contains("ERROR> Can't use '" + UserFolder() + "' as a folder: it is not one\n"))
        << m_Log.Text();
    EXPECT_TRUE(
        m_Log.Contains("ERROR> Can't use '" + m_Data.Path() + "/missing' as a folder: it is not one\n"))
        << m_Log.Text();
    EXPECT_FALSE(Writes("@/Profiles/p.sav"));
    EXPECT_EQ(ReadAll("extra/here.txt"), "here") << "the configuration in the working folder still mounts";
    // On Linux this link names the running test program, a file sure to exist in the folder behind
    // "#".
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_TRUE(FileAccessor::Inst()->Exists(TString("#/" + program)));
}

TEST_F(MountTest, TheExecutablesFolderIsMounted)
{
    Mount(m_Data.Path());
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_TRUE(FileAccessor::Inst()->Exists(TString("#/" + program)));
}

TEST_F(MountTest, WithNeitherConfigurationBothPathsAreNamed)
{
    Mount(m_Data.Path());
    // Matched as one string, so the two lines must follow each other directly and the paths must
    // appear in the order given. A change to the message's wording has to be repeated here.
    const std::string expected =
        "ERROR> Failed to initialize file systems, you won't be able to open mounted files.\n"
        "ERROR> Tryed with '" +
        m_Data.Path() + "/FilesConfig.ini', './FilesConfig.ini' and '~/FilesConfig.ini' config files.\n";
    EXPECT_NE(LogFile().find(expected), std::string::npos) << LogFile();
    EXPECT_TRUE(FileAccessor::Inst()->Exists("@/LOG/Log.txt")) << "the built-in mounts stay";
}

TEST_F(MountTest, TheWorkingFolderIsTheSecondPlaceToLook)
{
    TestSupport::ScratchFolder other;
    other.WriteFile("from-other.txt", "x");
    m_Data.WriteFile("FilesConfig.ini", "[add extra]\ndriver = win32\nbase = " + m_Data.Path() + "\n");
    m_Data.WriteFile("here.txt", "here");
    // The folder "other" has no configuration, so the one in the working folder is used, while "~"
    // still means "other".
    Mount(other.Path());
    EXPECT_EQ(LogFile().find("ERROR>"), std::string::npos) << LogFile();
    EXPECT_EQ(ReadAll("extra/here.txt"), "here");
    EXPECT_EQ(ReadAll("~/from-other.txt"), "x");
}

TEST_F(MountTest, OnlyAddSectionsInLowerOrUpperCaseMountAndTheyComeInByteOrder)
{
    m_Data.WriteFile("a/one.txt", "a");
    m_Data.WriteFile("b/one.txt", "b");
    // Only the first two sections may mount. The rest fail on a mixed-case "Add", a missing name,
    // a word that merely begins with "add", and an unrelated word. "WIN32" is accepted as a driver
    // and logged in lower case.
    m_Data.WriteFile("FilesConfig.ini", "[add zeta]\ndriver = WIN32\nbase = ~/a\n"
                                        "[ADD alpha]\nDRIVER = win32\nBASE = ~/b\n"
                                        "[Add mixed]\ndriver = win32\nbase = ~/a\n"
                                        "[add]\ndriver = win32\nbase = ~/a\n"
                                        "[addon x]\ndriver = win32\nbase = ~/a\n"
                                        "[other]\ndriver = win32\nbase = ~/a\n");
    Mount(m_Data.Path());
    const std::string log = LogFile();
    const std::string alpha =
        "DEBUG> FILESYS MOUNTING: MountName = 'alpha', FileSysName = 'win32', Root = '" + m_Data.Path() +
        "/b', Config = ''\n";
    const std::string zeta = "DEBUG> FILESYS MOUNTING: MountName = 'zeta', FileSysName = 'win32', Root = '" +
                             m_Data.Path() + "/a', Config = ''\n";
    // Both must be present before their positions are compared: npos is the largest value, so a
    // missing zeta would otherwise pass as coming later.
    ASSERT_NE(log.find(alpha), std::string::npos) << log;
    ASSERT_NE(log.find(zeta), std::string::npos) << log;
    EXPECT_LT(log.find(alpha), log.find(zeta)) << "\"ADD\" sorts before \"add\"";
    EXPECT_EQ(log.find("'mixed'"), std::string::npos) << log;
    EXPECT_EQ(log.find("'x'"), std::string::npos) << log;
    EXPECT_EQ(ReadAll("zeta/one.txt"), "a");
    EXPECT_EQ(ReadAll("alpha/one.txt"), "b");
    EXPECT_EQ(ReadAll("mixed/one.txt"), "<none>");
}

// With both spellings present, "base" wins over "BASE", so "both" leads to ~/a. "Driver" and
// "Base" are not read at all, which leaves the empty values shown in the expected error.
TEST_F(MountTest, KeysAreReadInLowerCaseFirstThenUpperCaseAndNeverMixed)
{
    m_Data.WriteFile("a/one.txt", "a");
    m_Data.WriteFile("b/one.txt", "b");
    m_Data.WriteFile("FilesConfig.ini", "[add both]\ndriver = win32\nbase = ~/a\nBASE = ~/b\n"
                                        "[add upper]\nDRIVER = win32\nBASE = ~/b\n"
                                        "[add mixed]\nDriver = win32\nBase = ~/b\n");
    Mount(m_Data.Path());
    EXPECT_EQ(ReadAll("both/one.txt"), "a");
    EXPECT_EQ(ReadAll("upper/one.txt"), "b");
    EXPECT_EQ(ReadAll("mixed/one.txt"), "<none>");
    const std::string log = LogFile();
    EXPECT_NE(
        log.find(
            "ERROR> Unable to mount MapName='mixed' to Root='' (FileSystemName is '' and Config is '')\n"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("Failed to initialize"), std::string::npos)
        << "a file with a failed mount counts as read";
}

struct RightsCase
{
    const char* rights; // null: no key
    bool writable;
};

TEST_F(MountTest, OnlyRwInOneCaseGivesWriteRights)
{
    // Mixed case, a single letter and a missing key all leave the mount read-only.
    const RightsCase cases[] = {{"rw", true}, {"RW", true}, {"Rw", false},
                                {"r", false}, {"w", false}, {nullptr, false}};
    std::string config;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const std::string folder = "m" + std::to_string(i);
        // Makes the folder exist, so that a refused write comes from the rights and not from a
        // missing base.
        m_Data.WriteFile(folder + "/keep.txt", "");
        config += "[add " + folder + "]\ndriver = win32\nbase = ~/" + folder + "\n";
        if (cases[i].rights)
            config += std::string("rights = ") + cases[i].rights + "\n";
    }
    m_Data.WriteFile("FilesConfig.ini", config);
    Mount(m_Data.Path());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].rights ? cases[i].rights : "none");
        EXPECT_EQ(Writes(TString("m" + std::to_string(i) + "/new.txt")), cases[i].writable);
    }
}

struct ExpandCase
{
    const char* path;
    const char* expanded; // "~", "@" and "#" stand for the folders
};

TEST_F(MountTest, ExpandPathRewritesThePrefixesIntoNativePaths)
{
    // Backslashes become slashes, repeated and trailing ones go, and "." parts are dropped. For
    // example, "~\sub\dir\" becomes "/data/folder/sub/dir", and "#bin" gains a separator to become
    // "/opt/game/bin".
    const ExpandCase cases[] = {
        {"", ""},
        {"~", "~"},
        {"~/", "~"},
        {"~\\sub\\dir\\", "~/sub/dir"},
        {"~//sub", "~/sub"},
        {"@", "@"},
        {"@/Profiles", "@/Profiles"},
        {"#bin", "#/bin"},
        {"plain\\path//x/./y\\", "plain/path/x/y"},
        {"/abs/path/", "/abs/path"},
        {"///", ""},
    };
    const std::string data = "/data/folder";
    const std::string executable = "/opt/game";
    for (const ExpandCase& entry : cases)
    {
        SCOPED_TRACE(entry.path);
        std::string expected = entry.expanded;
        if (!expected.empty() && expected[0] == '~')
            expected = data + expected.substr(1);
        else if (!expected.empty() && expected[0] == '@')
            expected = UserFolder() + expected.substr(1);
        else if (!expected.empty() && expected[0] == '#')
            expected = executable + expected.substr(1);
        TString path(entry.path);
        // The path is rewritten in place. The data folder is passed with a trailing slash and the
        // executable's without one, and neither may show in the result: "~" gives "/data/folder".
        MyApp::ExpandPath(path, TString(data + "/"), executable.c_str());
        EXPECT_EQ(path, expected);
    }
}

struct FolderCase
{
    const char* module;
    const char* folder;
};

TEST(ExecutableFolder, ADevelopmentBuildFindsTheSiblingExportFolder)
{
    // The program's name is cut off first; if the rest ends in "code/Build", that pair is replaced
    // by "export". Both names must match whole and in exact case, so "Code/Build" and
    // "code/Builds" stay as they are. A bare program name gives an empty folder.
    const FolderCase cases[] = {
        {"/home/me/game/code/Build/vorngame", "/home/me/game/export"},
        {"C:\\game\\code\\Build\\vorngame.exe", "C:\\game\\export"},
        {"/home/me/game/Code/Build/vorngame", "/home/me/game/Code/Build"},
        {"/home/me/game/code/Builds/vorngame", "/home/me/game/code/Builds"},
        {"/opt/vorngame/bin/vorngame", "/opt/vorngame/bin"},
        {"vorngame", ""},
    };
    for (const FolderCase& entry : cases)
    {
        SCOPED_TRACE(entry.module);
        EXPECT_EQ(MyApp::ExecutableFolderOf(entry.module), entry.folder);
    }
}

TEST(JoinPath, AddsASeparatorOnlyWhenNeeded)
{
    // Either kind of slash at the end of the first part counts as a separator. An empty first part
    // adds none, as "/x" would turn a relative path into an absolute one.
    const char* cases[][3] = {{"/data", "FilesConfig.ini", "/data/FilesConfig.ini"},
                              {"./", "FilesConfig.ini", "./FilesConfig.ini"},
                              {"C:\\game\\", "x", "C:\\game\\x"},
                              {"", "x", "x"}};
    for (const auto& entry : cases)
    {
        TString out;
        MyApp::JoinPath(out, entry[0], entry[1]);
        EXPECT_EQ(out, entry[2]);
    }
}

} // namespace
