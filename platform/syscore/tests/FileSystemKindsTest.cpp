/*
 * Checks how a path under a mount name such as "~" reaches a real file. A mount names a kind of
 * file system, and opening a file picks a stream factory registered for that kind and the wanted
 * mode. The fixture builds a new FileAccessor for each test and registers both kinds but a stream
 * only for "physfs", so a test that opens files through AddFileSystem with "win32" first registers
 * the streams it wants. Two wrapper factories leave their name in a shared variable before calling
 * the real factory, which tells the tests which one served an open.
 */
#include "System/FileAccessor.h"
#include "System/FileStream.h"
#include "System/FileSystems.h"
#include "System/IDataStream.h"
#include "System/MMapStream.h"
#include "System/PhysFSStream.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/ZipWriter.h"

#include <gtest/gtest.h>

#include <memory>

using System::FileAccessor;
using System::TString;

namespace
{

// Which factory opened the last stream.
const char* s_LastFactory = "";

// The name is stored before Create runs, so it shows which factory was asked last even when that
// factory gives no stream.
System::IDataStream* CountedMMap(const FileAccessor::StreamRequest& request)
{
    s_LastFactory = "mmap";
    return System::MMapStream::Create(request);
}

System::IDataStream* CountedFile(const FileAccessor::StreamRequest& request)
{
    s_LastFactory = "file";
    return System::FileStream::Create(request);
}

class FileSystemKindsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Files = &FileAccessor::CreateInst();
        // AddFileSystem finds a kind by the name given here, so the kinds are registered before a
        // test mounts anything.
        m_Files->RegisterFileSystem(&System::PhysFSFileSystem::Create, "physfs");
        m_Files->RegisterStream(&System::PhysFSStream::Create, "physfs", FileAccessor::Read);
        m_Files->RegisterFileSystem(&System::Win32FileSystem::Create, "win32");
        // The variable outlives a test, so a name left by an earlier one could otherwise satisfy a
        // check.
        s_LastFactory = "";
    }
    void TearDown() override
    {
        FileAccessor::DestroyInst();
        // The native root is static and is not part of the accessor destroyed above, so it is put
        // back by hand. Otherwise the next test would start with this test's folder as its root.
        System::PhysFSFileSystem::SetNativeRoot(".");
    }

    std::string ReadAll(const TString& path)
    {
        std::unique_ptr<System::IDataStream> stream(m_Files->Open(path, FileAccessor::Read));
        // A failed open gives this marker, which keeps it apart from the empty string that an
        // empty file gives.
        if (!stream)
            return "<none>";
        // The string is sized from GetSize before reading. A short read would leave '\0'
        // characters at the end and fail the comparison in the test.
        std::string contents(stream->GetSize(), '\0');
        stream->Read(contents.data(), contents.size());
        return contents;
    }

    FileAccessor* m_Files = nullptr;
    TestSupport::ScratchFolder m_Data;
    TestSupport::ScratchFolder m_User;
};

} // namespace

TEST_F(FileSystemKindsTest, TheFirstStreamRegisteredForAModeOpensTheKindsFiles)
{
    m_Data.WriteFile("a.txt", "folder text");
    // Both factories can read, so the order of these two calls decides: the mapped stream is first
    // and gets the reads. It is not registered for writing, so opening b.txt for Write goes on to
    // the second factory and leaves "file" in s_LastFactory.
    m_Files->RegisterStream(&CountedMMap, "win32", FileAccessor::Read);
    m_Files->RegisterStream(&CountedFile, "win32", 15);
    ASSERT_TRUE(m_Files->AddFileSystem("~", "win32", m_Data.Path(), 11, ""));

    EXPECT_EQ(ReadAll("~/a.txt"), "folder text");
    EXPECT_STREQ(s_LastFactory, "mmap");
    std::unique_ptr<System::IDataStream> mapped(m_Files->Open("~/a.txt", FileAccessor::Read));
    ASSERT_TRUE(mapped);
    EXPECT_NE(mapped->GetMemory(), nullptr) << "a mapped file is in memory";

    std::unique_ptr<System::IDataStream> written(m_Files->Open("~/b.txt", FileAccessor::Write));
    ASSERT_TRUE(written);
    EXPECT_STREQ(s_LastFactory, "file");
    EXPECT_EQ(written->Write("new", 3), 3u);
    // The stream is closed before the folder is read directly, so the check does not depend on
    // when the stream passes its bytes on.
    written.reset();
    EXPECT_EQ(m_Data.ReadFile("b.txt"), "new");
}

TEST_F(FileSystemKindsTest, WithoutTheMappedStreamTheFileStreamReads)
{
    m_Data.WriteFile("a.txt", "plain");
    m_Data.WriteFile("empty.txt", "");
    m_Files->RegisterStream(&CountedFile, "win32", 15);
    ASSERT_TRUE(m_Files->AddFileSystem("~", "win32", m_Data.Path(), 11, ""));
    EXPECT_EQ(ReadAll("~/a.txt"), "plain");
    EXPECT_STREQ(s_LastFactory, "file");
    EXPECT_EQ(ReadAll("~/empty.txt"), "");
}

TEST_F(FileSystemKindsTest, AnEmptyFileMapsToAnEmptyStream)
{
    m_Data.WriteFile("empty.txt", "");
    // The system's mmap refuses a length of zero, so an empty file cannot be mapped like others.
    // It must still open, with size 0 and reads that return 0, and not look like a missing file.
    m_Files->RegisterStream(&System::MMapStream::Create, "win32", FileAccessor::Read);
    ASSERT_TRUE(m_Files->AddFileSystem("~", "win32", m_Data.Path(), 1, ""));
    std::unique_ptr<System::IDataStream> stream(m_Files->Open("~/empty.txt", FileAccessor::Read));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetSize(), 0u);
    char byte = 0;
    EXPECT_EQ(stream->Read(&byte, 1), 0u);
}

TEST_F(FileSystemKindsTest, TheSearchPathServesEveryPhysFSFileSystemAndIsReadOnly)
{
    // The package and the folder hold the same path with different text, so the text read tells
    // which of them answered. The file b.txt is in the folder alone and shows that a miss in the
    // package falls through.
    TestSupport::WriteStoredZip(m_Data.Path() + "/game.pak", {{"data/a.txt", "from the package"}});
    m_Data.WriteFile("data/a.txt", "from the folder");
    m_Data.WriteFile("data/b.txt", "only in the folder");
    m_Files->RegisterStream(&System::FileStream::Create, "win32", 15);
    // The root has to be set before AddToSearchPath, which is given the bare name "game.pak" and
    // looks for it there.
    System::PhysFSFileSystem::SetNativeRoot(TString(m_Data.Path()));
    // Both file systems share the mount "~" and are asked in the order they were added. While the
    // search path is empty, physfs finds nothing and win32 answers.
    ASSERT_TRUE(m_Files->AddFileSystem("~", "physfs", m_Data.Path(), 11, ""));
    ASSERT_TRUE(m_Files->AddFileSystem("~", "win32", m_Data.Path(), 11, ""));
    EXPECT_EQ(ReadAll("~/data/a.txt"), "from the folder") << "the search path is empty yet";

    // The search path belongs to the class and not to one mount, so the physfs file system added
    // earlier sees the package without being mounted again.
    ASSERT_TRUE(System::PhysFSFileSystem::AddToSearchPath("game.pak", true));
    EXPECT_EQ(ReadAll("~/data/a.txt"), "from the package") << "the package comes first in the mount";
    EXPECT_EQ(ReadAll("~/data/b.txt"), "only in the folder");

    // Writing skips the package and goes to the folder.
    std::unique_ptr<System::IDataStream> written(m_Files->Open("~/data/c.txt", FileAccessor::Write));
    ASSERT_TRUE(written);
    // Nothing is written to the stream: opening a file for writing is enough to create it.
    written.reset();
    EXPECT_TRUE(m_Files->Exists("~/data/c.txt"));
}

TEST_F(FileSystemKindsTest, RefusalsAreLogged)
{
    TestSupport::LogCapture log;
    // This one file plays three parts: a mount target that is no folder, a package that is no zip
    // archive, and at the end an ordinary file to open.
    m_Data.WriteFile("file.txt", "x");
    EXPECT_FALSE(m_Files->AddFileSystem("~", "ftp", m_Data.Path(), 1, ""));
    EXPECT_TRUE(log.Contains("no file system of kind 'ftp'")) << log.Text();
    EXPECT_FALSE(m_Files->AddFileSystem("~", "win32", m_Data.Path() + "/file.txt", 1, ""));
    EXPECT_TRUE(log.Contains("is not one")) << log.Text();
    EXPECT_FALSE(m_Files->AddFileSystem("a/b", "win32", m_Data.Path(), 1, ""));
    EXPECT_TRUE(log.Contains("Bad mount name 'a/b'")) << log.Text();
    EXPECT_FALSE(System::PhysFSFileSystem::AddToSearchPath(TString(m_Data.Path() + "/none.pak"), true));
    EXPECT_FALSE(System::PhysFSFileSystem::AddToSearchPath(TString(m_Data.Path() + "/file.txt"), true));
    // The missing package and the file that is no archive are refused with the same message, hence
    // two lines.
    EXPECT_EQ(log.Count("ERROR> Can't add the package"), 2) << log.Text();

    // A kind without a stream for the mode cannot open its files.
    ASSERT_TRUE(m_Files->AddFileSystem("~", "win32", m_Data.Path(), 1, ""));
    // The mount above succeeds without a stream; the lack of one shows only when a file is opened.
    EXPECT_EQ(ReadAll("~/file.txt"), "<none>");
    EXPECT_TRUE(log.Contains("no stream of kind 'win32' for mode 1")) << log.Text();
}

TEST_F(FileSystemKindsTest, CopyWritesTheWholeFileThroughTheAtomicPath)
{
    TestSupport::LogCapture log;
    m_Data.WriteFile("appconfig.ini", "[3d]\nWidth=800\n");
    // Mount works here without the test registering any stream, unlike AddFileSystem in the tests
    // above.
    ASSERT_TRUE(m_Files->Mount("~", m_Data.Path(), FileAccessor::Read));
    ASSERT_TRUE(m_Files->Mount("@", m_User.Path(), FileAccessor::Read | FileAccessor::Write));

    EXPECT_TRUE(m_Files->Copy("~/appconfig.ini", "@/AppConfig.ini", true));
    EXPECT_EQ(m_User.ReadFile("AppConfig.ini"), "[3d]\nWidth=800\n");

    // With true as the last argument Copy refuses to touch an existing target, so "mine" survives.
    // With false it replaces the whole content.
    m_User.WriteFile("AppConfig.ini", "mine");
    EXPECT_FALSE(m_Files->Copy("~/appconfig.ini", "@/AppConfig.ini", true));
    EXPECT_EQ(m_User.ReadFile("AppConfig.ini"), "mine");
    EXPECT_TRUE(log.Contains("it exists already")) << log.Text();
    EXPECT_TRUE(m_Files->Copy("~/appconfig.ini", "@/AppConfig.ini", false));
    EXPECT_EQ(m_User.ReadFile("AppConfig.ini"), "[3d]\nWidth=800\n");

    EXPECT_FALSE(m_Files->Copy("~/missing.ini", "@/Other.ini", true));
    EXPECT_TRUE(log.Contains("ERROR> Can't copy '~/missing.ini' to '@/Other.ini': it can't be read"))
        << log.Text();
    // The failed copy must not leave an empty target behind, since a later copy with true would
    // then be refused.
    EXPECT_FALSE(m_Files->Exists("@/Other.ini"));
    EXPECT_FALSE(m_Files->Copy("~/appconfig.ini", "~/copy.ini", true)) << "the game data is read-only";
}
