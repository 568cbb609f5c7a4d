/*
 * Writes the default assets and loads them back through the engine's texture, material, mesh and
 * sound managers. The texture and mesh tests share a fixture built on the render rig, while the
 * sound test sets up its own scratch folder and file accessor. In each case the folder must be
 * mounted for writing before the assets are written, and the assets written before anything is
 * loaded. A clean load also means no error line in the captured log.
 */
#include "DataBuilder/DefaultAssets.h"
#include "New3D/DX8Texture.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/TextureManager.h"
#include "Sound/SDLSoundManager.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

namespace
{

// The defaults written into the rig's game data, which the builder may write into.
class DefaultAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These are fatal so that no test body runs against a folder that was not mounted or only
        // partly written.
        ASSERT_TRUE(rig.Ok());
        ASSERT_TRUE(System::FileAccessor::Inst()->Mount(
            "~", rig.Data().Path(), System::FileAccessor::Read | System::FileAccessor::Write));
        ASSERT_TRUE(DataBuilder::WriteDefaultAssets());
    }

    RenderTest::MeshRig rig;
    // Declared after the rig, so it captures what the writing and loading log, but not the rig's
    // own construction.
    TestSupport::LogCapture log;
};

struct TextureCase
{
    const char* name;
    unsigned size;
    // Whether the loaded texture must report real alpha; of the three cases only the shadow
    // texture does.
    bool realAlpha;
};

TEST_F(DefaultAssetsTest, TexturesLoadThroughTheTextureManager)
{
    const TextureCase cases[] = {
        {"TEXTURES/notexture", 64, false},
        {"TEXTURES/shadowtexture", 64, true},
        {"data/textures/fade", 8, false},
    };
    for (const TextureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const System::EntityId id = New3D::TextureManager::Inst()->LoadAndInstanciateBlocking(c.name, 0, 0);
        const New3D::DX8Texture* texture = New3D::TextureManager::Inst()->QueryInlined(id);
        ASSERT_NE(texture, nullptr);
        D3DSURFACE_DESC level{};
        // Level 0 is the full-size image, so its width and height are the texture's own.
        ASSERT_EQ(texture->GetNativeData()->GetLevelDesc(0, &level), D3D_OK);
        EXPECT_EQ(level.Width, c.size);
        EXPECT_EQ(level.Height, c.size);
        EXPECT_EQ(texture->HasRealAlpha(), c.realAlpha);
    }
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

TEST_F(DefaultAssetsTest, EngineDefaultsLoadAsStartUpLoadsThem)
{
    New3D::MaterialManager::Inst()->LoadDefaultMaterial("TEXTURES/notexture");
    New3D::MaterialManager::Inst()->LoadShadowMaterial("TEXTURES/shadowtexture");
    rig.Meshes().LoadDefaultMesh("MESHES/nomesh");

    // Id 0 is looked up directly, without an id from the load call: the default material must be
    // found there.
    EXPECT_NE(New3D::MaterialManager::Inst()->QueryInlined(0), nullptr);
    EXPECT_NE(New3D::MaterialManager::Inst()->QueryShadow(), nullptr);
    const New3D::LodContainer* mesh = rig.Meshes().QueryResource(rig.Meshes().GetDefaultMesh());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetLodCount(), 1u);
    const New3D::Mesh* level = mesh->GetLod(0);
    ASSERT_EQ(level->GetSubMeshCount(), 1u);
    EXPECT_TRUE(level->HasBoundingInfo());
    // Half a unit from the origin along x, which pins the default mesh's size as well as its
    // presence.
    EXPECT_FLOAT_EQ(level->GetBoundingInfo().Max.x, 0.5f);
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

// Uses no fixture: sound needs no render rig, so the test creates and destroys the file accessor
// itself.
TEST(DefaultSoundTest, DefaultSoundLoadsThroughTheSoundManager)
{
    TestSupport::ScratchFolder folder;
    System::FileAccessor::CreateInst().Mount("~", folder.Path(),
                                             System::FileAccessor::Read | System::FileAccessor::Write);
    TestSupport::LogCapture log;
    ASSERT_TRUE(DataBuilder::WriteDefaultAssets());
    {
        // The inner scope ends the sound manager's life before the file accessor is destroyed
        // below.
        Sound::SDLSoundManager sounds;
        ASSERT_TRUE(sounds.IsOpened());
        sounds.LoadDefaultSound("SOUNDS/default");
        // An id of 0 stands for no sound here, so the default must get another one and also count
        // as loaded.
        EXPECT_NE(sounds.GetDefaultSound(), 0u);
        EXPECT_TRUE(sounds.IsLoaded(sounds.GetDefaultSound()));
    }
    System::FileAccessor::DestroyInst();
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

} // namespace
