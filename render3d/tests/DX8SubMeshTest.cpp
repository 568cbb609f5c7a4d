/*
 * Checks that a DX8SubMesh counts its material instances correctly, copies its buffers deeply and
 * reverses its indices. Sub-meshes are built in memory from small vertex and index buffers on the
 * rig's device, and the results are read back by locking those buffers. Material ownership is
 * followed through the reference counts of the material manager, so the manager has to be added
 * before a material is made.
 */
#include "ExampleLevels.h"

#include "New3D/DX8PrimitiveBatch.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/DX8VertexBuffer.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshFormat.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <vector>

using MeshWriterTest::Element;
using New3D::DX8PrimitiveBatch;
using New3D::DX8SubMesh;

namespace
{

class DX8SubMeshTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        m_Materials = New3D::MaterialManager::Inst();
    }

    // Makes the material resource without an instance of it. The tests call Instanciate for each
    // reference they hand to a sub-mesh.
    System::EntityId MakeMaterial(const char* name)
    {
        New3D::MaterialSourceData source;
        source.SetName(name);
        source.flags = New3D::MaterialSourceData::NoTexture;
        return m_Materials->CreateMaterial(source);
    }

    unsigned Instances(System::EntityId id) const
    {
        System::ResourceInfos infos;
        // An unknown id gives 999, a count no test expects, so a lost resource is not mistaken for
        // one with no instances left.
        return m_Materials->GetResourceInfos(id, &infos) ? infos.RefCount : 999;
    }

    // Points are the default type because they put no condition on the number of indices: lists of
    // one or four indices are whole primitives too. The batch is returned as a raw pointer for
    // Fill to pass on.
    DX8PrimitiveBatch* Batch16(const std::vector<std::uint16_t>& indices,
                               D3DPRIMITIVETYPE type = D3DPT_POINTLIST)
    {
        auto* batch = new DX8PrimitiveBatch(m_Rig.Device());
        EXPECT_TRUE(batch->Init(type, 1, D3DFMT_INDEX16, static_cast<std::uint32_t>(indices.size()),
                                indices.data(), false));
        return batch;
    }

    // A sub-mesh of three positions and normals with the given batches.
    void Fill(DX8SubMesh& subMesh, const std::vector<DX8PrimitiveBatch*>& batches)
    {
        // A position at offset 0 and a normal at offset 12 make 24 bytes a vertex, so the 18
        // floats below are exactly three vertices.
        static const New3D::VertexElement kElements[] = {Element(0, 0), Element(12, 3)};
        const std::vector<std::uint8_t> source =
            MeshWriterTest::FloatBytes({0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1});
        auto* buffer = new New3D::DX8VertexBuffer(m_Rig.Device());
        ASSERT_TRUE(buffer->Init(kElements, 2, 24, 3, source.data(), false));
        subMesh.SetVertexBuffer(buffer);
        subMesh.AccessPrimitiveBatches().assign(batches.begin(), batches.end());
        // The bounds are passed by address and stay the fixture's; a copied sub-mesh refers to the
        // same object.
        subMesh.SetBoundingInfo(&m_Bounds);
        subMesh.SetFourCC(System::FourCC("LEG0"));
        subMesh.SetMatFourCC(System::FourCC("BARK"));
        subMesh.SetMatrixIndex(3);
    }

    std::vector<std::uint16_t> Indices(const DX8PrimitiveBatch& batch)
    {
        D3DINDEXBUFFER_DESC desc{};
        batch.GetIB()->GetDesc(&desc);
        BYTE* data = nullptr;
        batch.GetIB()->Lock(0, 0, &data, D3DLOCK_READONLY);
        const auto* first = reinterpret_cast<const std::uint16_t*>(data);
        // The size in the description is in bytes, so it is halved to get the number of 16-bit
        // indices. The values are copied out before the lock is released.
        std::vector<std::uint16_t> indices(first, first + desc.Size / 2);
        batch.GetIB()->Unlock();
        return indices;
    }

    TestSupport::LogCapture m_Log;
    RenderTest::RenderRig m_Rig;
    New3D::MaterialManager* m_Materials = nullptr;
    New3D::BoundingInfo m_Bounds{};
    const New3D::SkinPalette m_Palette{1, 0, 1};
};

} // namespace

// SetMaterial takes over the reference it is given and adds none of its own. Going from bark to
// leaf therefore drops bark from 1 to 0, and the destructor does the same for leaf.
TEST_F(DX8SubMeshTest, SetMaterialTakesOverTheInstanceAndGivesBackTheOldOne)
{
    const System::EntityId bark = MakeMaterial("bark"), leaf = MakeMaterial("leaf");
    {
        DX8SubMesh subMesh;
        subMesh.SetMaterial(m_Materials->Instanciate(bark));
        EXPECT_EQ(Instances(bark), 1u);
        // If the same id were released first, the count would fall to 0 and the sub-mesh would
        // hold a material with no instance.
        subMesh.SetMaterial(bark); // the same id: nothing given back, nothing taken
        EXPECT_EQ(Instances(bark), 1u);
        subMesh.SetMaterial(m_Materials->Instanciate(leaf));
        EXPECT_EQ(Instances(bark), 0u);
        EXPECT_EQ(Instances(leaf), 1u);
        EXPECT_EQ(subMesh.GetMaterial(), leaf);
    }
    EXPECT_EQ(Instances(leaf), 0u);
}

// Id 0 means no material. The destructor must not give back an instance for it, so the unrelated
// count for bark stays at 1. The vertex queries also have to work with no buffer set.
TEST_F(DX8SubMeshTest, ASubMeshWithoutMaterialGivesNothingBack)
{
    const System::EntityId bark = m_Materials->Instanciate(MakeMaterial("bark"));
    {
        DX8SubMesh subMesh;
        EXPECT_EQ(subMesh.GetMaterial(), 0u);
        EXPECT_FALSE(subMesh.GetIsSkinned());
        EXPECT_EQ(subMesh.GetVertexCount(), 0u);
        EXPECT_EQ(subMesh.GetVertexPosition(0), Math::Vec3());
    }
    EXPECT_EQ(Instances(bark), 1u);
}

TEST_F(DX8SubMeshTest, ACopyIsRigidWithItsOwnBuffersAndMaterialInstance)
{
    const System::EntityId bark = MakeMaterial("bark");
    DX8SubMesh original;
    Fill(original, {Batch16({0, 1, 2}), Batch16({2, 1, 0})});
    original.SetMaterial(m_Materials->Instanciate(bark));
    // One palette is enough to make the original skinned. The copy is expected to carry no skin
    // clusters and to count as rigid.
    original.AccessSkinClusters().push_back(&m_Palette);
    ASSERT_TRUE(original.GetIsSkinned());
    {
        DX8SubMesh copy(original);
        // The copy takes a material instance of its own, since both destructors give one back.
        // Sharing the reference would release it twice.
        EXPECT_EQ(Instances(bark), 2u);
        EXPECT_EQ(copy.GetMaterial(), bark);
        EXPECT_FALSE(copy.GetIsSkinned());
        EXPECT_EQ(&copy.GetBoundingInfo(), &m_Bounds);
        EXPECT_EQ(copy.GetFourCC(), System::FourCC("LEG0"));
        EXPECT_EQ(copy.GetMatFourCC(), System::FourCC("BARK"));
        EXPECT_EQ(copy.GetMaterialLocalName(), System::FourCC("BARK"));
        EXPECT_EQ(copy.GetMatrixIndex(), 3u);
        ASSERT_EQ(copy.GetPrimitiveBatchCount(), 2u);
        EXPECT_NE(copy.GetPrimitiveBatch(1)->GetIB(), original.GetPrimitiveBatch(1)->GetIB());
        EXPECT_EQ(Indices(*copy.GetPrimitiveBatch(1)), (std::vector<std::uint16_t>{2, 1, 0}));
        EXPECT_NE(copy.GetVertexBuffer()->GetVB(), original.GetVertexBuffer()->GetVB());

        // Editing the copy leaves the original as it was.
        copy.SetVertexPosition(1, Math::Vec3(5, 6, 7));
        copy.SetVertexNormal(1, Math::Vec3(0, 1, 0));
        copy.ReverseIndices();
        EXPECT_EQ(copy.GetVertexPosition(1), Math::Vec3(5, 6, 7));
        EXPECT_EQ(copy.GetVertexNormal(1), Math::Vec3(0, 1, 0));
        EXPECT_EQ(original.GetVertexPosition(1), Math::Vec3(1, 0, 0));
        EXPECT_EQ(original.GetVertexNormal(1), Math::Vec3(0, 0, 1));
        EXPECT_EQ(Indices(*original.GetPrimitiveBatch(0)), (std::vector<std::uint16_t>{0, 1, 2}));
    }
    EXPECT_EQ(Instances(bark), 1u);
    // One vertex buffer and two index buffers belong to the original. A higher count would mean
    // that the destroyed copy left buffers behind.
    EXPECT_EQ(m_Rig.Recorder().LiveResources(D3DPOOL_MANAGED), 3u);
}

TEST_F(DX8SubMeshTest, ReverseIndicesTurnsEveryBatchRound)
{
    DX8SubMesh subMesh;
    // The counts cover an odd number, where the middle index stays in place, an even number, and a
    // single index, which has nothing to swap.
    Fill(subMesh, {Batch16({0, 1, 2}), Batch16({0, 1, 2, 1}), Batch16({2})});
    subMesh.ReverseIndices();
    EXPECT_EQ(Indices(*subMesh.GetPrimitiveBatch(0)), (std::vector<std::uint16_t>{2, 1, 0}));
    EXPECT_EQ(Indices(*subMesh.GetPrimitiveBatch(1)), (std::vector<std::uint16_t>{1, 2, 1, 0}));
    EXPECT_EQ(Indices(*subMesh.GetPrimitiveBatch(2)), (std::vector<std::uint16_t>{2}));
}

TEST_F(DX8SubMeshTest, ReverseIndicesMovesThirtyTwoBitIndicesWhole)
{
    // The values are chosen so that reversing 16-bit halves would be noticed: read as halves this
    // buffer is 2, 1, 0, 0, 1, 2, which is the same backwards, so such a reversal would change
    // nothing.
    const std::uint32_t indices[3] = {0x00010002, 0, 0x00020001};
    auto* batch = new DX8PrimitiveBatch(m_Rig.Device());
    ASSERT_TRUE(batch->Init(D3DPT_POINTLIST, 3, D3DFMT_INDEX32, 3, indices, false));
    DX8SubMesh subMesh;
    Fill(subMesh, {batch});
    subMesh.ReverseIndices();
    DX8PrimitiveBatch::IndexArrayLock lock;
    ASSERT_TRUE(batch->LockIndices(lock));
    const auto* reversed = static_cast<const std::uint32_t*>(lock.Indices);
    EXPECT_EQ(reversed[0], 0x00020001u);
    EXPECT_EQ(reversed[2], 0x00010002u);
    batch->UnlockIndices();
}

TEST_F(DX8SubMeshTest, ABatchThatCannotBeLockedIsLeftAsItIs)
{
    DX8SubMesh subMesh;
    Fill(subMesh, {Batch16({0, 1, 2}), Batch16({0, 1, 2})});
    // The failure is set after Fill, because buffers are filled through Lock as well and would use
    // it up. It lasts for one call, so the first batch is skipped, the second is reversed, and the
    // reads below can lock again.
    m_Rig.Setup().FailCall(D3D8::Call::Lock, E_FAIL, 1);
    subMesh.ReverseIndices();
    EXPECT_EQ(Indices(*subMesh.GetPrimitiveBatch(0)), (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(Indices(*subMesh.GetPrimitiveBatch(1)), (std::vector<std::uint16_t>{2, 1, 0}));
}
