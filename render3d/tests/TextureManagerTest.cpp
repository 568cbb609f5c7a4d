/*
 * Runs the texture manager on image files written to a data folder and on a recording device that
 * counts live resources. A test usually writes its files, loads one by name, and then questions
 * the manager with the id that the load callback reported. Other tests make textures from pixels
 * in memory or resize the display, which resets the device and shows what survives. Loading and
 * instancing are separate steps: a loaded texture starts with no instances, and removing the last
 * instance frees it.
 */
#include "New3D/DX8TextureLoosable.h"
#include "New3D/TextureManager.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

using New3D::TextureManager;
using RenderTest::DataFolder;
using RenderTest::RenderRig;
using RenderTest::Tga;

namespace
{

struct LoadReport
{
    // The id starts at a value that is not zero, so the 0 expected after a failed load must have
    // come from the callback.
    System::EntityId id = 12345;
    System::TString name;
    bool success = false;
    int calls = 0;
};

// The user pointer must be the address of a LoadReport. Calls are counted so that a second
// notification for one load would show.
void RememberLoad(System::IResourceManager*, System::EntityId id, const System::TString& name, void* user,
                  bool success)
{
    auto* report = static_cast<LoadReport*>(user);
    report->id = id;
    report->name = name;
    report->success = success;
    ++report->calls;
}

System::TString ToFrench(const System::TString& name)
{
    return "fr/" + name;
}

System::TString Unchanged(const System::TString& name)
{
    return name;
}

class TextureManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Open());
        // The manager is fetched after the rig has opened. It is a single shared instance, which
        // the fixture does not delete.
        m_Textures = TextureManager::CreateInst();
    }

    LoadReport Load(const char* name, unsigned flags = 0)
    {
        LoadReport report;
        // The callback gets the address of a local, so it has to run before Load returns. The left
        // side of the && is evaluated first, which means the flag on the right is already the
        // callback's. Success needs both the return value and the callback to say so.
        report.success = m_Textures->Load(name, RememberLoad, 0, &report, flags) && report.success;
        return report;
    }

    unsigned Instances(System::EntityId id) const
    {
        System::ResourceInfos infos;
        // 999 stands for an id the manager does not know, to keep that apart from a known texture
        // with 0 instances.
        return m_Textures->GetResourceInfos(id, &infos) ? infos.RefCount : 999;
    }

    TestSupport::LogCapture m_Log;
    DataFolder m_Data;
    RenderRig m_Rig;
    TextureManager* m_Textures = nullptr;
};

TEST_F(TextureManagerTest, LowerCasedNameWithTheExtensionsInOrder)
{
    m_Data.Write("stone.wall.png", Tga(2, 2, 0xFF112233, false));
    // The dot is part of the name and not the start of an extension: the name is lower-cased
    // whole, and the extensions are then appended to it.
    const LoadReport report = Load("Stone.Wall");
    ASSERT_TRUE(report.success);
    EXPECT_EQ(report.name, "stone.wall");
    EXPECT_TRUE(m_Log.Contains("LOADING> Loading texture 'stone.wall.png'...\n"));
    EXPECT_EQ(m_Textures->GetResourceIdFromName("stone.wall"), report.id);
    EXPECT_NE(m_Textures->QueryInlined(report.id), nullptr);
    EXPECT_EQ(m_Textures->Query(report.id), m_Textures->QueryInlined(report.id));
}

TEST_F(TextureManagerTest, TgaComesBeforePng)
{
    // The two files differ in size, so the width tells which one was loaded. The search stops at
    // the first hit, which is why the log does not mention the png.
    m_Data.Write("rock.png", Tga(4, 4, 0xFF000000, false));
    m_Data.Write("rock.tga", Tga(2, 2, 0xFF000000, false));
    const LoadReport report = Load("rock");
    ASSERT_TRUE(report.success);
    TextureManager::TextureInfos infos;
    m_Textures->GetTextureInfos(report.id, &infos);
    EXPECT_EQ(infos.Width, 2u);
    EXPECT_EQ(infos.Height, 2u);
    EXPECT_FALSE(m_Log.Contains("rock.png"));
}

TEST_F(TextureManagerTest, FailuresAreLoggedAndNothingIsFiled)
{
    m_Data.Write("empty.tga", "");
    m_Data.Write("broken.tga", "TGA?");
    const struct
    {
        // The three cases fail at different stages: finding the file, reading it, and decoding it.
        // When no file is found there is no extension to report, so that message has the bare
        // name.
        const char* name;
        const char* line;
    } cases[] = {{"nothing", "ERROR> Failed loading texture 'nothing', file not found...\n"},
                 {"empty", "ERROR> Failed loading texture 'empty.tga', empty file...\n"},
                 {"broken", "ERROR> Failed loading texture 'broken.tga', API load failed...\n"}};
    for (const auto& c : cases)
    {
        const LoadReport report = Load(c.name);
        EXPECT_FALSE(report.success) << c.name;
        // A failed load still calls back, once, with the id 0.
        EXPECT_EQ(report.calls, 1);
        EXPECT_EQ(report.id, 0u);
        EXPECT_TRUE(m_Log.Contains(c.line)) << m_Log.Text();
        EXPECT_EQ(m_Textures->GetResourceIdFromName(c.name), 0u);
    }
    EXPECT_EQ(m_Textures->LoadAndInstanciateBlocking("nothing", 0, 0), 0u);
}

TEST_F(TextureManagerTest, TheGameMayRewriteTheName)
{
    m_Data.Write("fr/sign.tga", Tga(1, 1, 0xFFFFFFFF, false));
    m_Textures->RegisterUpdateTextureNameCallBack(ToFrench);
    // The name is lower-cased before the callback sees it: SIGN becomes sign, then fr/sign. The
    // texture is reported under the rewritten name.
    const LoadReport report = Load("SIGN");
    EXPECT_TRUE(report.success);
    EXPECT_EQ(report.name, "fr/sign");
    EXPECT_TRUE(m_Log.Contains("Loading texture fr/sign instead of sign\n"));

    m_Data.Write("plain.tga", Tga(1, 1, 0xFFFFFFFF, false));
    // A callback that returns the name as it was must not produce the message about a replacement.
    m_Textures->RegisterUpdateTextureNameCallBack(Unchanged);
    EXPECT_TRUE(Load("plain").success);
    EXPECT_FALSE(m_Log.Contains("instead of plain"));
}

TEST_F(TextureManagerTest, OneTexturePerNameCountedByInstances)
{
    m_Data.Write("grass.tga", Tga(2, 2, 0xFF00FF00, false));
    const LoadReport first = Load("grass");
    // The different case leads to the same name, so the second load finds the first texture: same
    // id, and one loading line in the log.
    const LoadReport second = Load("Grass");
    EXPECT_EQ(first.id, second.id);
    EXPECT_EQ(m_Log.Count("LOADING> "), 1);
    // Loading does not count as an instance. The texture stays alive at 0 until instances have
    // been added and removed again.
    EXPECT_EQ(Instances(first.id), 0u);
    EXPECT_EQ(m_Rig.Recorder().LiveResources(D3DPOOL_MANAGED), 1u);

    EXPECT_EQ(m_Textures->Instanciate(first.id), first.id);
    // A clone is no copy of the image: it returns the same id and raises the count, here from 1 to
    // 2.
    EXPECT_EQ(m_Textures->CloneInstance(first.id), first.id);
    EXPECT_EQ(Instances(first.id), 2u);
    m_Textures->RemoveInstance(first.id);
    EXPECT_TRUE(m_Textures->Exists(first.id));
    // The count drops from 1 to 0, and with it go the id, the name and the device texture.
    m_Textures->RemoveInstance(first.id);
    EXPECT_FALSE(m_Textures->Exists(first.id));
    EXPECT_EQ(m_Textures->QueryInlined(first.id), nullptr);
    EXPECT_EQ(m_Textures->GetResourceIdFromName("grass"), 0u);
    EXPECT_EQ(m_Rig.Recorder().LiveResources(D3DPOOL_MANAGED), 0u);
    EXPECT_EQ(m_Textures->Instanciate(first.id), 0u); // a stale id names nothing
}

TEST_F(TextureManagerTest, AlphaAnswersLookAtTheFormatAndTheSmallestLevel)
{
    const std::uint32_t opaque = 0xFF808080, translucent = 0x80808080;
    m_Data.Write("solid32.tga", Tga(2, 2, opaque, true));
    // One translucent texel in four is enough. Averaged down to a single texel, the alphas give (3
    // * 255 + 128) / 4, about 223, which is below 255. The solid image stays at 255, so it has the
    // channel but no real alpha.
    m_Data.Write("glass.tga", Tga(2, 2, {opaque, opaque, opaque, translucent}, true));
    m_Data.Write("solid24.tga", Tga(2, 2, opaque, false));
    const struct
    {
        const char* name;
        bool alphaChannel, realAlpha;
    } cases[] = {{"solid32", true, false}, {"glass", true, true}, {"solid24", false, false}};
    for (const auto& c : cases)
    {
        const LoadReport report = Load(c.name);
        ASSERT_TRUE(report.success) << c.name;
        const New3D::DX8Texture* texture = m_Textures->QueryInlined(report.id);
        EXPECT_EQ(texture->HasAlphaChannel(), c.alphaChannel) << c.name;
        EXPECT_EQ(texture->HasRealAlpha(), c.realAlpha) << c.name;
    }
}

TEST_F(TextureManagerTest, LoadFlagsStayWithTheTexture)
{
    m_Data.Write("pixel.tga", Tga(4, 4, 0xFF000000, false));
    const LoadReport report = Load("pixel", New3D::DX8Texture::NoFiltering);
    const New3D::DX8Texture* texture = m_Textures->QueryInlined(report.id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetFlags(), 0x10u);
    // A 4 x 4 image has the levels 4, 2 and 1. Turning filtering off does not shorten the chain.
    EXPECT_EQ(texture->GetNativeData()->GetLevelCount(), 3u);
}

TEST_F(TextureManagerTest, ReloadKeepsTheId)
{
    m_Data.Write("sky.tga", Tga(2, 2, 0xFF0000FF, false));
    const LoadReport report = Load("sky", New3D::DX8Texture::NoFiltering);
    // The new width shows whether the file was really read again. The flags are not passed to the
    // reload, so they have to come from the texture itself.
    m_Data.Write("sky.tga", Tga(4, 2, 0xFF0000FF, false));
    m_Textures->ReloadResource(report.id);
    TextureManager::TextureInfos infos;
    m_Textures->GetTextureInfos(report.id, &infos);
    EXPECT_EQ(infos.Width, 4u);
    EXPECT_EQ(m_Textures->QueryInlined(report.id)->GetFlags(), 0x10u);
    System::ResourceInfos resource;
    ASSERT_TRUE(m_Textures->GetResourceInfos(report.id, &resource));
    EXPECT_EQ(resource.ReloadCount, 1u);

    // A reload that fails keeps the image there was.
    m_Data.Remove("sky.tga");
    m_Textures->ReloadResource(report.id);
    m_Textures->GetTextureInfos(report.id, &infos);
    EXPECT_EQ(infos.Width, 4u);
}

TEST_F(TextureManagerTest, IdentityAndExtensions)
{
    EXPECT_EQ(m_Textures->GetName(), std::string("TextureManager"));
    EXPECT_EQ(m_Textures->GetId(), 0xA7C8B6B4u);
    EXPECT_FALSE(m_Textures->StripOffExtension());
    // The list starts with an entry of its own to show that the extensions are appended and do not
    // replace what is there.
    System::TVector<System::TString> extensions{"mat"};
    m_Textures->GetFileExts(&extensions);
    EXPECT_EQ(extensions, (System::TVector<System::TString>{"mat", "tga", "jpg", "png"}));
    EXPECT_EQ(TextureManager::CreateInst(), m_Textures);
}

// The render target is in device memory: the reset is refused unless it was released first.
TEST_F(TextureManagerTest, LoosableTextureFollowsTheBackBufferThroughAReset)
{
    // The loosable texture is given the addresses of these two pointers and writes to them itself,
    // so they must outlive it. That is why it lives in an inner block.
    IDirect3DTexture8* target = nullptr;
    IDirect3DSurface8* surface = nullptr;
    {
        // A width and height of 0 mean the size of the back buffer, 640 at first and 800 after the
        // resize.
        New3D::DX8TextureLoosable loosable(0, 0, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                           &target);
        ASSERT_NE(target, nullptr);
        loosable.AddSurfaceLevel(0, &surface);
        ASSERT_NE(surface, nullptr);
        D3DSURFACE_DESC desc{};
        target->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, 640u);

        ASSERT_TRUE(m_Rig.Renderer().ResizeDisplay(800, 600, false));
        // The reset replaces the texture and its surface. Both pointers have been filled in again,
        // so the descriptions are read through them and not through copies taken earlier.
        ASSERT_NE(target, nullptr);
        ASSERT_NE(surface, nullptr);
        target->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, 800u);
        EXPECT_EQ(desc.Height, 600u);
        surface->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 800u);
    }
    // Destroying the object clears the caller's pointers and leaves nothing in the default pool.
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(m_Rig.Recorder().LiveResources(D3DPOOL_DEFAULT), 0u);
    // A further reset must work without the destroyed object, which would no longer be there to
    // release or rebuild anything.
    EXPECT_TRUE(m_Rig.Renderer().ResizeDisplay(640, 480, false));
}

TEST_F(TextureManagerTest, TextureFromPixelsKeepsItsTexelsThroughAReset)
{
    // The low digits number the texels 1 to 6. In a 3 x 2 image the third ends row 0 and the
    // fourth begins row 1, so a wrong row length would show.
    const std::uint32_t texels[6] = {0xFF000001, 0x80000002, 0x00000003, 0xFF000004, 0xFF000005, 0xFF000006};
    const System::EntityId id = m_Textures->CreateTexture("Font/Atlas", 3, 2, texels);
    ASSERT_NE(id, 0u);
    // Unlike a load, creating a texture from pixels already counts one instance.
    EXPECT_EQ(Instances(id), 1u);
    EXPECT_EQ(m_Textures->GetResourceIdFromName("font/atlas"), id);
    const New3D::DX8Texture* texture = m_Textures->QueryInlined(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->HasAlphaChannel());
    EXPECT_TRUE(texture->HasRealAlpha());

    ASSERT_TRUE(m_Rig.Renderer().ResizeDisplay(800, 600, false));
    EXPECT_EQ(m_Rig.Recorder().LiveResources(D3DPOOL_MANAGED), 1u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->GetNativeData()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* row = static_cast<const std::uint32_t*>(locked.pBits);
    EXPECT_EQ(row[2], 0x00000003u);
    // The second row starts Pitch bytes after the first. That may be more than 3 * 4 = 12 bytes,
    // so the step is taken in bytes before the cast.
    EXPECT_EQ(
        reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(locked.pBits) + locked.Pitch)[0],
        0xFF000004u);
    texture->GetNativeData()->UnlockRect(0);

    // One instance is the caller's; the texture goes with it.
    m_Textures->RemoveInstance(id);
    EXPECT_EQ(m_Textures->QueryInlined(id), nullptr);
}

TEST_F(TextureManagerTest, TextureFromPixelsRefusesATakenNameAndADeviceFailure)
{
    const std::uint32_t texel = 0xFFFFFFFF;
    const System::EntityId id = m_Textures->CreateTexture("white", 1, 1, &texel);
    ASSERT_NE(id, 0u);
    // Names are compared in lower case, so White is taken once white exists. The call is refused
    // and does not return the existing id.
    EXPECT_EQ(m_Textures->CreateTexture("White", 1, 1, &texel), 0u);
    EXPECT_TRUE(m_Log.Contains("ERROR> A texture named 'white' exists already\n"));

    // One call is made to fail. The next attempt therefore gets past the creation and reaches the
    // lock, which fails in its turn.
    m_Rig.Setup().FailCall(D3D8::Call::CreateTexture, D3DERR_OUTOFVIDEOMEMORY, 1);
    EXPECT_EQ(m_Textures->CreateTexture("other", 1, 1, &texel), 0u);
    EXPECT_TRUE(m_Log.Contains("ERROR> Couldn't make the 1 x 1 texture 'other'\n"));
    m_Rig.Setup().FailCall(D3D8::Call::Lock, D3DERR_INVALIDCALL, 1);
    EXPECT_EQ(m_Textures->CreateTexture("other", 1, 1, &texel), 0u);
    // A texture that was created but could not be filled must not keep its name, and the failures
    // leave the first texture's count as it was.
    EXPECT_EQ(m_Textures->GetResourceIdFromName("other"), 0u);
    EXPECT_EQ(Instances(id), 1u);
}

} // namespace
