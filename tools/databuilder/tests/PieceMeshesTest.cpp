/*
 * Writes the generated textures and piece meshes to disk and loads them with the engine's own
 * managers, to show that the engine reads what the builder writes. SetUp does the writing anew for
 * each test, through the file accessor that the mesh rig has already made. The tests then go
 * through the same catalogues the files were written from and compare each loaded resource with
 * its description in memory: textures by size, meshes by sub-meshes and materials, collision
 * models by their volumes.
 */
#include "DataBuilder/GameTextures.h"
#include "DataBuilder/PieceMeshes.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/DX8Texture.h"
#include "New3D/LodContainer.h"
#include "New3D/Mesh.h"
#include "New3D/TextureManager.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/CollisionFile.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

namespace
{

// The textures and piece meshes written into the rig's game data, which the builder may write into.
class PieceMeshesTest : public ::testing::Test
{
protected:
    // The checks are fatal because each step needs the one before it; after a fatal failure here,
    // the test's body doesn't run.
    void SetUp() override
    {
        ASSERT_TRUE(rig.Ok());
        ASSERT_TRUE(System::FileAccessor::Inst()->Mount(
            "~", rig.Data().Path(), System::FileAccessor::Read | System::FileAccessor::Write));
        ASSERT_TRUE(DataBuilder::WriteGameTextures());
        ASSERT_TRUE(DataBuilder::WritePieceMeshes());
    }

    // Declared before the log, so the log misses the messages of the rig's construction but holds
    // those of the writing in SetUp.
    RenderTest::MeshRig rig;
    TestSupport::LogCapture log;
};

TEST_F(PieceMeshesTest, EveryTextureLoadsAtItsDrawnSize)
{
    for (const DataBuilder::NamedImage& texture : DataBuilder::GameTextures())
    {
        SCOPED_TRACE(texture.name.c_str());
        // The blocking load finishes before it returns, so the texture can be queried on the next
        // line.
        const System::EntityId id =
            New3D::TextureManager::Inst()->LoadAndInstanciateBlocking(texture.name, 0, 0);
        const New3D::DX8Texture* loaded = New3D::TextureManager::Inst()->QueryInlined(id);
        ASSERT_NE(loaded, nullptr);
        D3DSURFACE_DESC level{};
        // Level 0 is the full-size image of the mip chain, the one to compare with the drawn
        // picture.
        ASSERT_EQ(loaded->GetNativeData()->GetLevelDesc(0, &level), D3D_OK);
        EXPECT_EQ(level.Width, texture.image.Width());
        EXPECT_EQ(level.Height, texture.image.Height());
    }
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

TEST_F(PieceMeshesTest, EveryMeshLoadsWithItsPartsAndMaterials)
{
    for (const DataBuilder::PieceMesh& mesh : DataBuilder::PieceMeshes())
    {
        SCOPED_TRACE(mesh.name);
        // The load returns an instance; its resource has to be looked up first, and that leads to
        // the container with the levels of detail.
        const System::EntityId instance = rig.Meshes().LoadAndInstanciateBlocking(mesh.name, 0, 0);
        const New3D::LodContainer* container = rig.Meshes().QueryResource(rig.Meshes().GetResource(instance));
        ASSERT_NE(container, nullptr);
        ASSERT_NE(container->GetLod(0), nullptr);
        // The condition below groups as (onOneJoint or skeleton) ? 1 : parts. A rigid mesh of
        // three parts must give three sub-meshes, and a skinned one of three parts just one.
        const New3D::Mesh& level = *container->GetLod(0);
        // The parts of a skinned mesh (on one joint or on a skeleton's joints) make one sub-mesh.
        ASSERT_EQ(level.GetSubMeshCount(), mesh.onOneJoint || mesh.skeleton ? 1u : mesh.parts.size());
        for (unsigned i = 0; i < level.GetSubMeshCount(); ++i)
            EXPECT_NE(level.GetSubMesh(i)->GetMaterial(), 0u) << "sub-mesh " << i;
    }
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
    EXPECT_FALSE(log.Contains("WARNING>")) << log.Text();
}

TEST_F(PieceMeshesTest, CollisionModelsLoadAsThePiecesReadThem)
{
    for (const DataBuilder::PieceMesh& mesh : DataBuilder::PieceMeshes())
    {
        // Meshes without a collision description are passed over, as they have nothing to compare
        // with.
        if (!mesh.collision)
            continue;
        SCOPED_TRACE(mesh.name);
        Vorn::CollisionFile file;
        ASSERT_TRUE(file.Load(mesh.name + ".meshcol", "collision model"));
        const Vorn::CollisionModel& model = file.GetModel();
        // These three counts are fatal because the loops below use the loaded counts to index the
        // described volumes.
        ASSERT_EQ(model.m_Spheres.size(), mesh.collision->spheres.size());
        ASSERT_EQ(model.m_Boxes.size(), mesh.collision->boxes.size());
        ASSERT_EQ(model.m_Meshes.size(), mesh.collision->meshes.size());
        for (std::size_t i = 0; i < model.m_Spheres.size(); ++i)
        {
            // Spheres must all carry the body tag, whereas each box is compared with the tag in
            // its own description.
            EXPECT_EQ(model.m_Spheres[i].GetTag(), DataBuilder::BodyVolumeTag);
            EXPECT_FLOAT_EQ(model.m_Spheres[i].GetSize(), mesh.collision->spheres[i].size);
        }
        for (std::size_t i = 0; i < model.m_Boxes.size(); ++i)
        {
            EXPECT_EQ(model.m_Boxes[i].GetTag(), mesh.collision->boxes[i].tag);
            // Only the height of the eight corners is compared, corner by corner, so their order
            // matters too.
            for (int corner = 0; corner < 8; ++corner)
                EXPECT_FLOAT_EQ(model.m_Boxes[i].GetCorner(corner).y,
                                mesh.collision->boxes[i].corners[corner].y);
        }
        for (std::size_t i = 0; i < model.m_Meshes.size(); ++i)
        {
            const Vorn::CollisionMesh& loaded = model.m_Meshes[i];
            const DataBuilder::CollisionMeshDesc& written = mesh.collision->meshes[i];
            ASSERT_TRUE(loaded.HasVertices() && loaded.HasTriangles());
            ASSERT_EQ(loaded.GetVertexCount(), written.positions.size());
            ASSERT_EQ(loaded.GetTriangleCount() * 3, written.indices.size());
            // The last entries stand for the whole array: with 12 triangles and 36 indices, corner
            // 2 of triangle 11 is index 35, the final one. The mesh must have at least one
            // triangle, or the unsigned subtraction would wrap round.
            const std::uint32_t last = loaded.GetTriangleCount() - 1;
            EXPECT_EQ(loaded.GetTriangleIndex(last, 2), written.indices.back());
            EXPECT_FLOAT_EQ(loaded.GetVertexPosition(loaded.GetVertexCount() - 1).x,
                            written.positions.back().x);
        }
    }
}

} // namespace
