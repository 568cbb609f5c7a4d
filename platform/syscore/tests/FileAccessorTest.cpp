/*
 * Checks the file layer that gives one tree of virtual paths over folders and zip packages. The
 * first part of a path, such as ~ or @, names the mount, and sources mounted under one name are
 * searched in the order they were mounted. The first tests read, list and write in scratch folders
 * on the real disk. The later ones put recording write calls beneath WriteAtomically, so that a
 * chosen step can be made to fail. The accessor is a single instance, which the fixture creates
 * before each test and destroys after it.
 */
#include "System/FileAccessor.h"
#include "System/FileWriteCalls.h"
#include "System/IDataStream.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using System::FileAccessor;
using System::TString;
using System::TVector;

namespace
{

// Gives each test a new accessor and two scratch folders of its own, one used mostly as game data
// and one as the user's folder. The tests mount what they need.
class FileAccessorTest : public testing::Test
{
protected:
    void SetUp() override { m_Files = &FileAccessor::CreateInst(); }
    void TearDown() override { FileAccessor::DestroyInst(); }

    // The whole contents of the file, or "<none>" when it does not open.
    std::string ReadAll(const TString& path)
    {
        // The caller owns the stream that Open returns; null means that the file did not open.
        std::unique_ptr<System::IDataStream> stream(m_Files->Open(path, FileAccessor::Read));
        if (!stream)
            return "<none>";
        std::string contents(stream->GetSize(), '\0');
        stream->Read(contents.data(), contents.size());
        return contents;
    }

    TVector<TString> List(const TString& folder, bool recursive)
    {
        TVector<TString> paths;
        m_Files->List(folder, recursive, paths);
        return paths;
    }

    FileAccessor* m_Files = nullptr;
    TestSupport::ScratchFolder m_Data;
    TestSupport::ScratchFolder m_User;
};

} // namespace

TEST_F(FileAccessorTest, InstExistsBetweenCreateAndDestroy)
{
    EXPECT_EQ(FileAccessor::Inst(), m_Files);
    // A second CreateInst returns the instance that already exists.
    EXPECT_EQ(&FileAccessor::CreateInst(), m_Files);
    FileAccessor::DestroyInst();
    EXPECT_EQ(FileAccessor::Inst(), nullptr);
    // Created again, so that TearDown finds an instance to destroy.
    m_Files = &FileAccessor::CreateInst();
    EXPECT_NE(FileAccessor::Inst(), nullptr);
}

TEST_F(FileAccessorTest, ReadsAFolderMountByAnySpellingOfThePath)
{
    m_Data.WriteFile("levels/one.xml", "<level/>");
    ASSERT_TRUE(m_Files->Mount("~", m_Data.Path(), FileAccessor::Read));
    // A path without a mount name goes to ~, backslashes count as slashes, and doubled slashes and
    // "." parts drop out.
    const char* spellings[] = {"~/levels/one.xml", "levels/one.xml", "~\\levels\\one.xml",
                               "~/levels\\one.xml", "~//levels/./one.xml"};
    for (const char* path : spellings)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadAll(path), "<level/>");
    }
    EXPECT_EQ(ReadAll("~/levels/two.xml"), "<none>");
    EXPECT_EQ(ReadAll("~/levels"), "<none>"); // a folder is no file
    EXPECT_TRUE(m_Files->Exists("~/levels"));
    EXPECT_TRUE(m_Files->Exists("levels/one.xml"));
    // @ is not mounted here, and the lookup does not fall back to ~.
    EXPECT_FALSE(m_Files->Exists("@/levels/one.xml"));
}

TEST_F(FileAccessorTest, OneFolderCanBeMountedUnderTwoNames)
{
    m_Data.WriteFile("shared.txt", "shared");
    ASSERT_TRUE(m_Files->Mount("~", m_Data.Path(), FileAccessor::Read));
    // The same folder may be read-only under one name and writable under another.
    ASSERT_TRUE(m_Files->Mount("@", m_Data.Path(), FileAccessor::Read | FileAccessor::Write));
    EXPECT_EQ(ReadAll("~/shared.txt"), "shared");
    EXPECT_EQ(ReadAll("@/shared.txt"), "shared");
}

TEST_F(FileAccessorTest, AnUnmountedUserFolderIsNoFolderOfTheGameData)
{
    // The game data has a folder that is itself called @. A leading @ must still mean the mount,
    // which does not exist here; only after ~/ is it an ordinary folder name.
    m_Data.WriteFile("@/settings.ini", "not the user's");
    ASSERT_TRUE(m_Files->Mount("~", m_Data.Path(), FileAccessor::Read));
    EXPECT_EQ(ReadAll("@/settings.ini"), "<none>");
    EXPECT_EQ(ReadAll("~/@/settings.ini"), "not the user's");
}

TEST_F(FileAccessorTest, ReadsAZipPackageBesideAFolder)
{
    const std::string package = m_User.Path() + "/game.pak";
    TestSupport::WriteStoredZip(
        package, {{"data/zip.txt", "from zip"}, {"data/both.txt", "zip copy"}, {"top.txt", "top"}});
    m_Data.WriteFile("data/both.txt", "folder copy");
    ASSERT_TRUE(m_Files->Mount("~", m_Data.Path(), FileAccessor::Read));
    ASSERT_TRUE(m_Files->Mount("~", package, FileAccessor::Read));

    EXPECT_EQ(ReadAll("~/data/zip.txt"), "from zip");
    EXPECT_EQ(ReadAll("~/top.txt"), "top");
    EXPECT_EQ(ReadAll("~/data/both.txt"), "folder copy"); // the first mounted wins
    // The listing merges folder and package, and names the file that is in both only once.
    EXPECT_EQ(List("~/data", false), (TVector<TString>{"~/data/both.txt", "~/data/zip.txt"}));
}

TEST_F(FileAccessorTest, AZipPackageCannotBeMountedForWriting)
{
    const std::string package = m_User.Path() + "/game.pak";
    TestSupport::WriteStoredZip(package, {{"a.txt", "a"}});
    TestSupport::LogCapture log;
    EXPECT_FALSE(m_Files->Mount("~", package, FileAccessor::Read | FileAccessor::Write));
    EXPECT_TRUE(log.Contains("ERROR> "));
    // A folder that does not exist cannot be mounted, nor can a mount name contain a slash.
    EXPECT_FALSE(m_Files->Mount("~", m_Data.Path() + "/missing", FileAccessor::Read));
    EXPECT_FALSE(m_Files->Mount("a/b", m_Data.Path(), FileAccessor::Read));
}

TEST_F(FileAccessorTest, ListGivesFilesUnderTheFolderAsGiven)
{
    m_Data.WriteFile("Templates/a.tpl", "a");
    m_Data.WriteFile("Templates/sub/b.tpl", "b");
    m_Data.WriteFile("Templates/sub/deeper/c.txt", "c");
    m_Data.WriteFile("other.txt", "o");
    ASSERT_TRUE(m_Files->Mount("~", m_Data.Path(), FileAccessor::Read));

    EXPECT_EQ(List("~/Templates", true), (TVector<TString>{"~/Templates/a.tpl", "~/Templates/sub/b.tpl",
                                                           "~/Templates/sub/deeper/c.txt"}));
    // Without recursion the files of sub are left out. The slash at the end of the folder is not
    // doubled in the result.
    EXPECT_EQ(List("~/Templates/", false), (TVector<TString>{"~/Templates/a.tpl"}));
    // The folder comes back just as the caller wrote it, backslash included, with the file name
    // joined on by a slash.
    EXPECT_EQ(List("templates\\sub", false), (TVector<TString>{"templates\\sub/b.tpl"}));
    EXPECT_EQ(List("~", false), (TVector<TString>{"~/other.txt"}));

    // List adds to the vector without clearing it, and a folder that is not found leaves it as it
    // was, here with two entries.
    TVector<TString> appended{"kept"};
    EXPECT_TRUE(m_Files->List("~/Templates/sub/deeper", false, appended));
    EXPECT_EQ(appended, (TVector<TString>{"kept", "~/Templates/sub/deeper/c.txt"}));
    EXPECT_FALSE(m_Files->List("~/nowhere", true, appended));
    EXPECT_EQ(appended.size(), 2u);
}

TEST_F(FileAccessorTest, MissingCaseFallsBackUnlessCaseSensitive)
{
    m_Data.WriteFile("DATA/Level.xml", "level");
    // Two names that differ only in case: the scratch folder has to be on a disk that keeps them
    // apart.
    m_Data.WriteFile("exact/a.txt", "lower");
    m_Data.WriteFile("exact/A.txt", "upper");
    ASSERT_TRUE(m_Files->Mount("~", m_Data.Path(), FileAccessor::Read));

    EXPECT_FALSE(m_Files->IsCaseSensitive());
    EXPECT_EQ(ReadAll("~/data/level.XML"), "level");
    EXPECT_EQ(ReadAll("~/exact/A.txt"), "upper"); // the exact case comes first
    EXPECT_EQ(ReadAll("~/exact/a.txt"), "lower");
    // The folder keeps the caller's spelling, while the file name has the spelling on the disk.
    EXPECT_EQ(List("~/data", false), (TVector<TString>{"~/data/Level.xml"}));

    m_Files->SetCaseSensitive(true);
    EXPECT_TRUE(m_Files->IsCaseSensitive());
    EXPECT_EQ(ReadAll("~/data/level.XML"), "<none>");
    EXPECT_EQ(ReadAll("~/DATA/Level.xml"), "level");
    // The strict setting applies to folders as well as files.
    EXPECT_FALSE(m_Files->Exists("~/data"));
}

TEST_F(FileAccessorTest, NoPathLeavesItsMount)
{
    m_Data.WriteFile("inside/file.txt", "in");
    m_User.WriteFile("secret.txt", "secret");
    ASSERT_TRUE(m_Files->Mount("~", m_Data.Path() + "/inside", FileAccessor::Read));
    ASSERT_TRUE(m_Files->Mount("@", m_User.Path(), FileAccessor::Read | FileAccessor::Write));

    // In "~/a/../../secret.txt" the first ".." only cancels a; the second one leaves the mount.
    // "~/.." has no file name at all and is refused too.
    const char* escapes[] = {"~/../secret.txt", "~/a/../../secret.txt", "..\\secret.txt", "~/..",
                             "@/../x.txt"};
    for (const char* path : escapes)
    {
        SCOPED_TRACE(path);
        TestSupport::LogCapture log;
        EXPECT_EQ(ReadAll(path), "<none>");
        EXPECT_FALSE(m_Files->Exists(path));
        EXPECT_EQ(m_Files->Open(path, FileAccessor::Write), nullptr);
        // The logged refusal shows that the path itself was turned down, which a failed open alone
        // would not tell from a missing file.
        EXPECT_TRUE(log.Contains("ERROR> Refused path"));
    }
    // A leading slash stays inside the mount.
    EXPECT_EQ(ReadAll("/file.txt"), "in");
}

TEST_F(FileAccessorTest, WritesGoToTheWritableFolderOfTheMount)
{
    ASSERT_TRUE(m_Files->Mount("~", m_Data.Path(), FileAccessor::Read));
    ASSERT_TRUE(m_Files->Mount("@", m_User.Path(), FileAccessor::Read | FileAccessor::Write));
    {
        // Nothing has made the LOG folder yet: opening for writing creates it.
        std::unique_ptr<System::IDataStream> stream(m_Files->Open("@/LOG/Log.txt", FileAccessor::Write));
        ASSERT_NE(stream, nullptr);
        EXPECT_STREQ(stream->GetName(), "@/LOG/Log.txt");
        EXPECT_EQ(stream->Write("hello world", 11), 11u);
        // It reads back what it wrote, and seeks like any stream.
        ASSERT_TRUE(stream->Seek(-5, System::IDataStream::SeekEnd));
        // Five back from the end of 11 bytes is offset 6, where "world" begins.
        char word[5] = {};
        EXPECT_EQ(stream->Read(word, 5), 5u);
        EXPECT_EQ(std::string(word, 5), "world");
        ASSERT_TRUE(stream->Seek(0, System::IDataStream::SeekStart));
        EXPECT_EQ(stream->Write("HELLO", 5), 5u);
        // Writing over the first five bytes leaves the length at 11.
        EXPECT_EQ(stream->GetSize(), 11u);
    }
    // The inner block has ended, so the stream is destroyed before its file is read from the disk.
    EXPECT_EQ(m_User.ReadFile("LOG/Log.txt"), "HELLO world");
    EXPECT_EQ(ReadAll("@/log/log.txt"), "HELLO world");

    // Writing again replaces the file; the existing folder is found whatever its case.
    delete m_Files->Open("@/log/Log.txt", FileAccessor::Write);
    // Opening for writing is enough to empty the file, even when nothing is written.
    EXPECT_EQ(m_User.ReadFile("LOG/Log.txt"), "");

    TestSupport::LogCapture log;
    EXPECT_EQ(m_Files->Open("~/new.txt", FileAccessor::Write), nullptr);
    EXPECT_EQ(m_Files->Open("@/x.txt", 3), nullptr);
    EXPECT_TRUE(log.Contains("ERROR> Can't write '~/new.txt'"));
}

TEST_F(FileAccessorTest, AtomicWriteReplacesTheFileOnlyWhenTheWholeWriteSucceeded)
{
    ASSERT_TRUE(m_Files->Mount("~", m_Data.Path(), FileAccessor::Read));
    ASSERT_TRUE(m_Files->Mount("@", m_User.Path(), FileAccessor::Read | FileAccessor::Write));
    m_User.WriteFile("Profiles/a.sav", "old contents");

    struct Case
    {
        const char* name;
        bool writerSucceeds;
        const char* expected;
    };
    const Case cases[] = {
        {"cut half-way", false, "old contents"},
        {"whole", true, "new contents, longer"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::LogCapture log;
        // The writer's return value decides. On false the 7 bytes already written are thrown away
        // and a.sav keeps its old contents; on true the 7 + 13 bytes replace it as a whole.
        const bool written = m_Files->WriteAtomically("@/Profiles/a.sav",
                                                      [&](System::IDataStream& stream)
                                                      {
                                                          stream.Write("new con", 7);
                                                          if (!c.writerSucceeds)
                                                              return false;
                                                          stream.Write("tents, longer", 13);
                                                          return true;
                                                      });
        EXPECT_EQ(written, c.writerSucceeds);
        EXPECT_EQ(m_User.ReadFile("Profiles/a.sav"), c.expected);
        EXPECT_EQ(log.Contains("ERROR> Couldn't write '@/Profiles/a.sav': the old file is kept"),
                  !c.writerSucceeds);
        // No temporary stays behind either way.
        EXPECT_EQ(List("@/Profiles", false), TVector<TString>{"@/Profiles/a.sav"});
    }

    // A new file in a new folder; a mount that may not be written refuses before calling the writer.
    EXPECT_TRUE(m_Files->WriteAtomically("@/Levels/b.xlv", [](System::IDataStream& stream)
                                         { return stream.Write("<level/>", 8) == 8; }));
    EXPECT_EQ(m_User.ReadFile("Levels/b.xlv"), "<level/>");
    TestSupport::LogCapture log;
    bool called = false;
    // The assignment returns true as well as noting the call, so a false result can only come from
    // the refusal.
    EXPECT_FALSE(m_Files->WriteAtomically("~/c.txt", [&](System::IDataStream&) { return called = true; }));
    EXPECT_FALSE(called);
}

namespace
{

// The real write calls, each recorded by name; the call named `FailAt` fails instead with `Error` (a
// "write" failure writes half the bytes first when `ShortWrite` is set, as a full disk can).
class RecordingWriteCalls : public System::IFileWriteCalls
{
public:
    // In the order made, with the failed calls included.
    std::vector<std::string> Calls;
    std::string FailAt;
    // The errno that a failing call leaves, unless ShortWrite is set.
    int Error = EIO;
    bool ShortWrite = false;

    std::FILE* CreateTemporary(std::string& pathTemplate) override
    {
        return Fails("create") ? nullptr : m_Real.CreateTemporary(pathTemplate);
    }
    bool SetMode(std::FILE* file, mode_t mode) override
    {
        return !Fails("mode") && m_Real.SetMode(file, mode);
    }
    std::size_t Write(std::FILE* file, const void* bytes, std::size_t size) override
    {
        if (!Fails("write"))
            return m_Real.Write(file, bytes, size);
        // The short count is returned as the real call gives it, so the accessor has to compare it
        // with the size it asked for.
        return ShortWrite ? m_Real.Write(file, bytes, size / 2) : 0;
    }
    bool Flush(std::FILE* file) override { return !Fails("flush") && m_Real.Flush(file); }
    bool Sync(std::FILE* file) override { return !Fails("sync") && m_Real.Sync(file); }
    bool Close(std::FILE* file) override
    {
        // The real close runs even when a failure is to be reported, or the file would stay open.
        // The other calls skip the real one when they fail.
        const bool closed = m_Real.Close(file);
        return !Fails("close") && closed;
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return !Fails("rename") && m_Real.Rename(from, to);
    }
    bool SyncFolder(const std::string& folder) override
    {
        return !Fails("sync folder") && m_Real.SyncFolder(folder);
    }
    bool Remove(const std::string& path) override
    {
        // Does not go through Fails: a removal is recorded but cannot be made to fail, so clean-up
        // always reaches the real call.
        Calls.push_back("remove");
        return m_Real.Remove(path);
    }

private:
    // Records the call and tells whether it is the one to fail. Each override that can fail must
    // ask exactly once, or the recorded order would show the call twice.
    bool Fails(const char* call)
    {
        Calls.push_back(call);
        if (FailAt != call)
            return false;
        // A short write may come without an error code. With errno at 0 the log is expected to say
        // "cut short" where it would otherwise give the system's message.
        errno = ShortWrite ? 0 : Error;
        return true;
    }

    System::IFileWriteCalls& m_Real = System::SystemFileWriteCalls();
};

// Puts m_Calls between the accessor and the disk, with a writable @ as the only mount, so that
// tests see each step of an atomic write.
class AtomicWriteTest : public FileAccessorTest
{
protected:
    void SetUp() override
    {
        FileAccessorTest::SetUp();
        ASSERT_TRUE(m_Files->Mount("@", m_User.Path(), FileAccessor::Read | FileAccessor::Write));
        m_Files->SetWriteCalls(&m_Calls);
    }
    void TearDown() override
    {
        // Must come before the base TearDown, which destroys the accessor that m_Files points to.
        m_Files->SetWriteCalls(nullptr);
        FileAccessorTest::TearDown();
    }

    // The writer reports success only when the stream took every byte, so a short count makes the
    // whole write fail.
    bool Write(const TString& path, const std::string& contents)
    {
        return m_Files->WriteAtomically(
            path, [&](System::IDataStream& stream)
            { return stream.Write(contents.data(), contents.size()) == contents.size(); });
    }
    // The permission bits without the file type, or 0 when the file cannot be examined.
    mode_t ModeOf(const std::string& relativePath) const
    {
        struct stat info;
        return stat((m_User.Path() + "/" + relativePath).c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    RecordingWriteCalls m_Calls;
};

} // namespace

TEST_F(AtomicWriteTest, SyncsTheDataBeforeTheRenameAndTheFolderAfterIt)
{
    m_User.WriteFile("Profiles/a.sav", "old");
    ASSERT_TRUE(Write("@/Profiles/a.sav", "new contents"));
    // The order is what protects the file. If the rename came before the sync, a crash could leave
    // the final name on data that never reached the disk. The folder is synced last because the
    // rename is a change to the folder. No "remove" appears, since the temporary has become the
    // file.
    const std::vector<std::string> expected = {"create", "mode",  "write",  "flush",
                                               "sync",   "close", "rename", "sync folder"};
    EXPECT_EQ(m_Calls.Calls, expected);
    EXPECT_EQ(m_User.ReadFile("Profiles/a.sav"), "new contents");
}

TEST_F(AtomicWriteTest, EachFailingStepKeepsTheOldFileAndReportsOneError)
{
    struct Case
    {
        const char* name;
        const char* failAt;
        int error;
        bool shortWrite;
        // Only a failure after the rename leaves the new file.
        const char* expected;
        // The part after the colon is the C library's text for the errno, in the wording of glibc.
        const char* logged;
    };
    const Case cases[] = {
        {"write error", "write", EIO, false, "old contents", "(writing failed: Input/output error)"},
        {"short write", "write", 0, true, "old contents", "(writing failed: cut short)"},
        {"no space at flush", "flush", ENOSPC, false, "old contents",
         "(flushing failed: No space left on device)"},
        {"sync failure", "sync", EIO, false, "old contents", "(syncing failed: Input/output error)"},
        {"close failure", "close", EIO, false, "old contents", "(closing failed: Input/output error)"},
        {"rename failure", "rename", EXDEV, false, "old contents",
         "(renaming failed: Invalid cross-device link)"},
        {"folder sync failure", "sync folder", EIO, false, "new contents, longer",
         "ERROR> Wrote '@/Profiles/a.sav', but it is not yet known durable"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written afresh for each case, since the one before may have left other contents.
        m_User.WriteFile("Profiles/a.sav", "old contents");
        m_Calls.FailAt = c.failAt;
        m_Calls.Error = c.error;
        m_Calls.ShortWrite = c.shortWrite;
        TestSupport::LogCapture log;
        // False even when only the folder sync failed and the new file is already in place: the
        // caller learns that the write may not survive a crash.
        EXPECT_FALSE(Write("@/Profiles/a.sav", "new contents, longer"));
        EXPECT_EQ(m_User.ReadFile("Profiles/a.sav"), c.expected);
        // The listing would show a temporary that was left behind, whichever step failed.
        EXPECT_EQ(List("@/Profiles", false), TVector<TString>{"@/Profiles/a.sav"});
        EXPECT_EQ(log.Count("ERROR>"), 1) << log.Text();
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }
}

TEST_F(AtomicWriteTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    struct Case
    {
        const char* name;
        mode_t before; // 0: no file before
        mode_t umask;
        mode_t after;
    };
    // A replaced file keeps its mode, so 0644 survives a umask of 077. A new file gets 0666 less
    // the umask: 022 gives 0644 and 077 gives 0600.
    const Case cases[] = {
        {"shared level", 0644, 077, 0644},
        {"group readable", 0640, 022, 0640},
        {"new under 022", 0, 022, 0644},
        {"new under 077", 0, 077, 0600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears away the file of the case before, whose mode would otherwise be kept. It does
        // nothing when there is no file.
        std::filesystem::remove(m_User.Path() + "/Levels/l.xlv");
        if (c.before != 0)
        {
            m_User.WriteFile("Levels/l.xlv", "old");
            // chmod ignores the umask, so the file has exactly the mode of the case.
            chmod((m_User.Path() + "/Levels/l.xlv").c_str(), c.before);
        }
        // The umask belongs to the whole process, so it is put back right after the write. The
        // check between is an EXPECT, which carries on after a failure and so reaches the
        // restoring call.
        const mode_t previous = umask(c.umask);
        EXPECT_TRUE(Write("@/Levels/l.xlv", "<level/>"));
        umask(previous);
        EXPECT_EQ(ModeOf("Levels/l.xlv"), c.after);
    }
}

TEST_F(AtomicWriteTest, StartUpRemovesOnlyTheTemporariesOfCutWrites)
{
    m_User.WriteFile("Profiles/p/profile0.sav", "profile");
    // The two files to go have a leading dot and six letters or digits after the last dot.
    // ".notes" has only five, and the last file has no leading dot, so both must stay.
    m_User.WriteFile("Profiles/p/.profile0.sav.AbC123", "half a profile");
    // At the top of the mount, while the others are two folders down: the clean-up has to cover
    // the whole tree.
    m_User.WriteFile(".AppConfig.ini.x9Y8z7", "half a config");
    m_User.WriteFile("Profiles/p/.profile0.sav.notes", "the user's notes");
    m_User.WriteFile("Profiles/p/profile0.sav.AbC123", "no leading dot");
    TestSupport::LogCapture log;
    m_Files->RemoveStrayTemporaries("@");
    TVector<TString> left = List("@", true);
    // Sorted, so the check does not depend on the order of the listing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (TVector<TString>{"@/Profiles/p/.profile0.sav.notes", "@/Profiles/p/profile0.sav",
                                      "@/Profiles/p/profile0.sav.AbC123"}));
    // One line for each file removed, and none for those kept.
    EXPECT_EQ(log.Count("DEBUG> Removed '"), 2);
    EXPECT_TRUE(
        log.Contains("/Profiles/p/.profile0.sav.AbC123', the temporary of a write that was cut short"));
}
