/*
 * Packs two scratch folders into one package, mounts that package as the only game data and reads
 * the files back through the file accessor. A third folder receives the package, so it never lies
 * among the files being packed. The failure test needs no mount: it looks at the result, the log
 * and the disk.
 */
#include "DataBuilder/GamePackage.h"
#include "System/FileAccessor.h"
#include "System/FileSystems.h"
#include "System/IDataStream.h"
#include "System/PhysFSStream.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{

// Two data folders and a third folder for the package.
class GamePackageTest : public ::testing::Test
{
protected:
    // The native root is static and would carry over into later tests, so it is put back to the
    // current folder.
    void TearDown() override
    {
        System::FileAccessor::DestroyInst();
        System::PhysFSFileSystem::SetNativeRoot(".");
    }

    // The package mounted alone as the game data.
    void MountPackage()
    {
        // The "physfs" file system and its read stream are registered first, because AddFileSystem
        // refers to them by that name.
        System::FileAccessor& files = System::FileAccessor::CreateInst();
        files.RegisterFileSystem(&System::PhysFSFileSystem::Create, "physfs");
        files.RegisterStream(&System::PhysFSStream::Create, "physfs", System::FileAccessor::Read);
        System::PhysFSFileSystem::SetNativeRoot(out.Path().c_str());
        ASSERT_TRUE(files.AddFileSystem("~", "physfs", out.Path().c_str(), 11, ""));
        ASSERT_TRUE(System::PhysFSFileSystem::AddToSearchPath(Package(), true));
    }

    std::string Package() const { return out.Path() + "/game.pak"; }

    std::string Read(const char* path) const
    {
        std::unique_ptr<System::IDataStream> stream(
            System::FileAccessor::Inst()->Open(path, System::FileAccessor::Read));
        // A marker instead of an empty string, so that a file which can't be opened differs from
        // one that is empty.
        if (!stream)
            return "<none>";
        std::string contents(stream->GetSize(), '\0');
        stream->Read(contents.data(), contents.size());
        return contents;
    }

    TestSupport::ScratchFolder written;
    TestSupport::ScratchFolder generated;
    TestSupport::ScratchFolder out;
    TestSupport::LogCapture log;
};

TEST_F(GamePackageTest, FilesOfBothFoldersReadBackUnderTheirPaths)
{
    written.WriteFile("SCRIPTS/startup.lua", "require('lgame')\n");
    written.WriteFile("data/fonts/arial.fnt", "[Font]\n");
    // The explicit length keeps all six bytes: built from the bare literal, the string would end
    // at the zero after "HEAD".
    generated.WriteFile("MESHES/nomesh.meshdx", std::string("HEAD\0\x10", 6));
    ASSERT_TRUE(DataBuilder::WriteGamePackage(Package(), {written.Path(), generated.Path()}));

    MountPackage();
    EXPECT_EQ(Read("~/SCRIPTS/startup.lua"), "require('lgame')\n");
    EXPECT_EQ(Read("~/data/fonts/arial.fnt"), "[Font]\n");
    EXPECT_EQ(Read("~/MESHES/nomesh.meshdx"), std::string("HEAD\0\x10", 6));
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

TEST_F(GamePackageTest, APathInTwoFoldersOrAMissingFolderWritesNoPackage)
{
    written.WriteFile("TEXTURES/notexture.png", "hand-made");
    generated.WriteFile("TEXTURES/notexture.png", "generated");
    EXPECT_FALSE(DataBuilder::WriteGamePackage(Package(), {written.Path(), generated.Path()}));
    EXPECT_TRUE(log.Contains("Can't pack 'TEXTURES/notexture.png'")) << log.Text();

    // This call names only one existing folder, so no path can clash and the failure comes from
    // the missing folder alone.
    EXPECT_FALSE(DataBuilder::WriteGamePackage(Package(), {written.Path(), out.Path() + "/none"}));
    EXPECT_TRUE(log.Contains("Can't pack the folder")) << log.Text();
    // Checked after both failed calls, so neither may leave a package behind.
    EXPECT_FALSE(std::filesystem::exists(Package()));
}

} // namespace
