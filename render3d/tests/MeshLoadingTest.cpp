/*
 * Checks how LOD levels are read from their chunked binary form into meshes. Most tests describe a
 * level, have MeshWriter turn it into bytes, change or damage those bytes, read them through
 * Loading::LoadLod and then look at the mesh, the container and the log. Skeletons and sub-meshes
 * end up in the mesh, while constraints and tags go to the container. LoadLods is checked with
 * files on disk, for where a set of levels ends. The last tests sweep over truncations and
 * overwritten words, and read a stream in the other byte order.
 */
#include "ExampleLevels.h"

#include "Anim/AnimConstraints.h"
#include "Anim/Skeleton.h"
#include "New3D/DX8PrimitiveBatch.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/DX8VertexBuffer.h"
#include "New3D/Loading.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "System/Memory.h"
#include "System/MemoryAllocator.h"
#include "System/RefCountedMemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using MeshWriter::Damage;
using MeshWriter::LevelDesc;
using New3D::Loading;
using New3D::LodContainer;
using New3D::Mesh;

namespace
{

struct MeshDeleter
{
    void operator()(Mesh* mesh) const { delete mesh; }
};
using MeshPtr = std::unique_ptr<Mesh, MeshDeleter>;

// A stream over a copy of the bytes in a block of the large-block allocator, as LoadLods reads files.
System::RefCountedMemoryStream* StreamOf(const std::vector<std::uint8_t>& bytes)
{
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    // The truncation test asks for a block of size 0, and data() of an empty vector may be null,
    // so the copy below is skipped for it.
    void* block = large.Allocate(bytes.size(), 32);
    if (!bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    // The stream starts with one reference, which belongs to the caller and has to be released. It
    // is given the allocator along with the block, so that the memory can go back where it came
    // from.
    return new System::RefCountedMemoryStream(block, bytes.size(), large, false);
}

// The example skinned level with a real 3-joint skeleton and constraints.
LevelDesc Skinned()
{
    // The palettes of this level name bones up to 2, so a skeleton of 3 joints is the smallest
    // that keeps its sub-mesh.
    LevelDesc level = MeshWriterTest::SkinnedLevel();
    level.skeleton = RenderTest::SkeletonImage(RenderTest::ChainSkeleton(3));
    level.constraints = RenderTest::ConstraintsImage(3);
    return level;
}

class MeshLoadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        // Textures for the materials of the example levels. Several tests require a log without
        // any ERROR line.
        for (const char* texture : {"rock", "skin", "eyes"})
            m_Rig.WriteTexture(texture);
    }

    // Reads one level over memory, releasing the caller's stream reference afterwards.
    MeshPtr Read(const std::vector<std::uint8_t>& bytes, LodContainer* container = nullptr,
                 std::uint64_t* endPosition = nullptr)
    {
        System::RefCountedMemoryStream* stream = StreamOf(bytes);
        MeshPtr mesh(Loading::LoadLod(stream, container));
        // The position is read before the release below. A level that gives no mesh, or a mesh
        // without sub-meshes, keeps no reference, and the stream may then be gone.
        if (endPosition)
            *endPosition = stream->Tell();
        stream->Release();
        return mesh;
    }

    unsigned MaterialCount(System::EntityId id) const
    {
        System::ResourceInfos infos;
        // Gives 0 when the manager no longer knows the id, so a material that has been destroyed
        // and one without users read the same.
        return New3D::MaterialManager::Inst()->GetResourceInfos(id, &infos) ? infos.RefCount : 0;
    }

    RenderTest::MeshRig m_Rig;
    TestSupport::LogCapture m_Log;
};

TEST_F(MeshLoadingTest, TheWorkedExampleReadsAsOneRigidSubMeshOfFormat0x12)
{
    const std::vector<std::uint8_t> bytes = MeshWriter::WriteLevel(MeshWriterTest::MinimalRigidLevel());
    // "MESH" starts at 204 and is 382 bytes long, which leads to 586, and the 16-byte "END."
    // header makes it 602.
    ASSERT_EQ(bytes.size(), 602u);
    System::RefCountedMemoryStream* stream = StreamOf(bytes);
    MeshPtr mesh(Loading::LoadLod(stream, nullptr));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(stream->Tell(), 602u);
    // One reference is the caller's and one is the mesh's own, which keeps the file data alive
    // after the release below.
    EXPECT_EQ(stream->GetRefCount(), 2u);
    stream->Release();

    EXPECT_FLOAT_EQ(mesh->GetDisplayDist(), 100.0f);
    EXPECT_FLOAT_EQ(mesh->GetDisplayDistSq(), 10000.0f);
    EXPECT_EQ(mesh->GetSkeleton(), nullptr);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    const New3D::DX8SubMesh& subMesh = *mesh->GetSubMesh(0);
    EXPECT_EQ(subMesh.GetFourCC(), System::FourCC("TRI0"));
    EXPECT_EQ(subMesh.GetMatFourCC(), System::FourCC("ROCK"));
    EXPECT_NE(subMesh.GetMaterial(), 0u);
    EXPECT_FALSE(subMesh.GetIsSkinned());
    // 0x12 is D3DFVF_XYZ (0x02) with D3DFVF_NORMAL (0x10), three floats each, which gives the 24
    // bytes.
    EXPECT_EQ(subMesh.GetVertexBuffer()->GetVertexType(), 0x12u);
    EXPECT_EQ(subMesh.GetVertexBuffer()->GetVertexSize(), 24u);
    EXPECT_EQ(subMesh.GetVertexCount(), 3u);
    ASSERT_EQ(subMesh.GetPrimitiveBatchCount(), 1u);
    EXPECT_EQ(subMesh.GetPrimitiveBatch(0)->GetNativePrimitiveType(), D3DPT_TRIANGLELIST);
    EXPECT_EQ(subMesh.GetPrimitiveBatch(0)->GetIndexCount(), 3u);
    EXPECT_EQ(subMesh.GetPrimitiveBatch(0)->GetNativeIndexType(), D3DFMT_INDEX16);
    EXPECT_FALSE(m_Log.Contains("ERROR>"));
}

TEST_F(MeshLoadingTest, ALevelInsideALargerStreamStopsJustAfterItsEndHeader)
{
    // Five filler bytes in front make the writer pad up to the next multiple of 16, so the level
    // starts at 16. Together with the 40 bytes behind it they show that the reader depends on
    // neither the start nor the end of the stream.
    std::vector<std::uint8_t> bytes(5, 0xEE);
    const MeshWriter::LevelLayout layout =
        MeshWriter::AppendLevel(bytes, MeshWriterTest::MinimalRigidLevel());
    bytes.resize(bytes.size() + 40, 0xEE);
    ASSERT_EQ(layout.start, 16u);

    System::RefCountedMemoryStream* stream = StreamOf(bytes);
    stream->Seek(static_cast<std::int64_t>(layout.start), System::IDataStream::SeekStart);
    MeshPtr mesh(Loading::LoadLod(stream, nullptr));
    // The position has to be exactly the end of the level, because in a file with several levels
    // the next one is read from there.
    EXPECT_EQ(stream->Tell(), layout.end);
    stream->Release();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
}

TEST_F(MeshLoadingTest, ASkinnedLevelKeepsItsSkeletonClustersConstraintsAndTags)
{
    LodContainer container;
    MeshPtr mesh = Read(MeshWriter::WriteLevel(Skinned()), &container);
    ASSERT_TRUE(mesh);
    ASSERT_NE(mesh->GetSkeleton(), nullptr);
    EXPECT_EQ(mesh->GetSkeleton()->GetNumJoints(), 3u);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    const New3D::DX8SubMesh& body = *mesh->GetSubMesh(0);
    EXPECT_TRUE(body.GetIsSkinned());
    ASSERT_EQ(body.GetSkinClusterCount(), 2u);
    EXPECT_EQ(body.GetSkinCluster(1)->GetEntry(1).Bone, 2u);
    EXPECT_EQ(body.GetMatFourCC(), System::FourCC("EYES"));
    EXPECT_EQ(body.GetMatrixIndex(), 2u);
    ASSERT_NE(container.GetConstraints(), nullptr);
    EXPECT_EQ(container.GetConstraints()->GetNumJoints(), 3u);
    ASSERT_TRUE(container.TagExists(System::FourCC("HAND")));
    EXPECT_EQ(container.GetTag(System::FourCC("HAND")).Joint, 1);
    EXPECT_FLOAT_EQ(container.GetTag(System::FourCC("HAND")).Matrix.GetPosition().z, 3.0f);
}

// Cases of the format's rules, each a change to the worked example.
struct LevelCase
{
    const char* name;
    // Gets an empty byte vector and has to fill it, in most cases by altering the level and
    // calling Rewrite. Edits of the written bytes come after that.
    void (*change)(std::vector<std::uint8_t>& bytes, LevelDesc& level);
    // The mesh is null when the reader gave none, so a check has to test it before use.
    void (*check)(const Mesh* mesh, const LodContainer& container);
};

void Rewrite(std::vector<std::uint8_t>& bytes, const LevelDesc& level)
{
    bytes = MeshWriter::WriteLevel(level);
}

// A chunk spliced in before the chunk at `offset`.
void Splice(std::vector<std::uint8_t>& bytes, std::size_t offset, const char* tag, std::uint32_t length)
{
    // The length covers the whole chunk with its header: the tag is at 0 and the length at 4. It
    // therefore has to be at least 8. The rest is filled with 0xAB, which does not form a valid
    // chunk header if the reader lands in it.
    std::vector<std::uint8_t> chunk(length, 0xAB);
    std::memcpy(chunk.data(), tag, 4);
    std::memcpy(chunk.data() + 4, &length, 4);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset), chunk.begin(), chunk.end());
}

const LevelCase kLevelCases[] = {
    {"UnknownChunkBetweenChunksIsSkipped",
     [](std::vector<std::uint8_t>& bytes, LevelDesc& level)
     {
         Rewrite(bytes, level);
         // 204 is where "MESH" starts, so the unknown chunk sits directly before it. Reaching the
         // sub-mesh means that the reader skipped by the 48 bytes of the chunk's length.
         Splice(bytes, 204, "JUNK", 48);
     },
     [](const Mesh* mesh, const LodContainer&)
     {
         ASSERT_TRUE(mesh);
         EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
     }},
    {"MeshLongerThanWhatIsReadStillFindsTheNextChunk",
     [](std::vector<std::uint8_t>& bytes, LevelDesc& level)
     {
         // The tag chunk comes after "MESH". It is found only if the reader moves on by the
         // chunk's length and not from where its own reading stopped.
         level.tags.push_back({Math::Mat4::Identity, System::FourCC("TIP0"), 0});
         Rewrite(bytes, level);
         // 32 trailing bytes inside "MESH", after its nested "END.".
         const std::size_t meshEnd = 204 + 382;
         bytes.insert(bytes.begin() + meshEnd, 32, 0xCD);
         std::uint32_t length = 382 + 32;
         // The length word lies at 204 + 4, before the inserted bytes, so its offset has not
         // moved. It becomes 382 + 32 = 414.
         std::memcpy(&bytes[204 + 4], &length, 4);
     },
     [](const Mesh* mesh, const LodContainer& container)
     {
         ASSERT_TRUE(mesh);
         EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
         EXPECT_TRUE(container.TagExists(System::FourCC("TIP0")));
     }},
    {"NoMaterialNumberGivesMaterialZeroAndNull",
     [](std::vector<std::uint8_t>& bytes, LevelDesc& level)
     {
         level.subMeshes[0].materialNumber = New3D::NoMaterialNumber;
         Rewrite(bytes, level);
     },
     [](const Mesh* mesh, const LodContainer&)
     {
         ASSERT_TRUE(mesh && mesh->GetSubMeshCount() == 1);
         EXPECT_EQ(mesh->GetSubMesh(0)->GetMaterial(), 0u);
         EXPECT_EQ(mesh->GetSubMesh(0)->GetMatFourCC(), New3D::NoMaterialName);
     }},
    {"OddSixteenBitIndexCountIsFollowedByAPad",
     [](std::vector<std::uint8_t>& bytes, LevelDesc& level)
     {
         // One 16-bit index takes two bytes and is followed by two of padding. The batch is put in
         // front of the triangle batch, so a reader that missed the pad would read the second
         // batch two bytes too early.
         MeshWriter::BatchDesc points = MeshWriterTest::TriangleList16({0});
         points.primitiveType = 1;
         points.primitiveCount = 1;
         level.subMeshes[0].batches.insert(level.subMeshes[0].batches.begin(), points);
         Rewrite(bytes, level);
     },
     [](const Mesh* mesh, const LodContainer&)
     {
         ASSERT_TRUE(mesh && mesh->GetSubMeshCount() == 1);
         ASSERT_EQ(mesh->GetSubMesh(0)->GetPrimitiveBatchCount(), 2u);
         EXPECT_EQ(mesh->GetSubMesh(0)->GetPrimitiveBatch(1)->GetIndexCount(), 3u);
     }},
    {"HeadAndEndOnlyGiveAMeshWithoutSubMeshesOrStream",
     [](std::vector<std::uint8_t>& bytes, LevelDesc& level)
     {
         level.materials.clear();
         level.hasMesh = false;
         Rewrite(bytes, level);
     },
     [](const Mesh* mesh, const LodContainer&)
     {
         ASSERT_TRUE(mesh);
         EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
         // Without sub-meshes nothing in the mesh needs the file data, so it takes no reference on
         // the stream.
         EXPECT_EQ(mesh->GetRefCountedMemoryStream(), nullptr);
     }},
    {"NoHeadGivesNoMesh",
     [](std::vector<std::uint8_t>& bytes, LevelDesc& level)
     { bytes = MeshWriter::WriteDamagedLevel(level, Damage::NoHead); },
     [](const Mesh* mesh, const LodContainer&) { EXPECT_FALSE(mesh); }},
};

class MeshLevelCases : public MeshLoadingTest, public testing::WithParamInterface<LevelCase>
{
};

TEST_P(MeshLevelCases, Read)
{
    LevelDesc level = MeshWriterTest::MinimalRigidLevel();
    std::vector<std::uint8_t> bytes;
    // The change runs first, since it is what turns the level into the bytes that are read. The
    // container is fresh for each case, so tags cannot carry over from one to another.
    GetParam().change(bytes, level);
    LodContainer container;
    MeshPtr mesh = Read(bytes, &container);
    GetParam().check(mesh.get(), container);
}

INSTANTIATE_TEST_SUITE_P(Format, MeshLevelCases, testing::ValuesIn(kLevelCases),
                         [](const testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST_F(MeshLoadingTest, TheFirstTagOfANameStays)
{
    LevelDesc level = Skinned();
    Math::Mat4 second;
    second.SetPosition(Math::Vec3(9.0f, 9.0f, 9.0f));
    // A second "HAND" with another joint and position, written after the level's own. It is
    // dropped, so the count stays at 2 and the lookup still gives joint 1 and x = 1.
    level.tags.push_back({second, System::FourCC("HAND"), 2});
    LodContainer container;
    MeshPtr mesh = Read(MeshWriter::WriteLevel(level), &container);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(container.AccessTags().size(), 2u);
    EXPECT_EQ(container.GetTag(System::FourCC("HAND")).Joint, 1);
    EXPECT_FLOAT_EQ(container.GetTag(System::FourCC("HAND")).Matrix.GetPosition().x, 1.0f);
}

TEST_F(MeshLoadingTest, ATransparentMaterialOfALaterSubMeshMarksTheMesh)
{
    m_Rig.Data().Write("glass.mat", "<MATERIAL><TRANSPARENT>true</TRANSPARENT></MATERIAL>");
    LevelDesc level = MeshWriterTest::MinimalRigidLevel();
    // A copy of the rock record under another name, which leads to the glass.mat written above.
    // That file makes the material transparent.
    New3D::MeshMaterialRecord glass = level.materials[0];
    glass.Source.SetName("glass");
    glass.LocalName = System::FourCC("GLAS");
    level.materials.push_back(glass);
    level.subMeshes.push_back(level.subMeshes[0]);
    // Only the second sub-mesh uses the glass, so the reader has to look past the first one to
    // mark the mesh.
    level.subMeshes[1].materialNumber = 1;
    level.meshFlags = 0x100;
    MeshPtr mesh = Read(MeshWriter::WriteLevel(level));
    ASSERT_TRUE(mesh);
    // The 0x100 from the file is kept, and the transparency bit 0x2 is added to it.
    EXPECT_EQ(mesh->GetFlags(), 0x102u);

    MeshPtr opaque = Read(MeshWriter::WriteLevel(MeshWriterTest::MinimalRigidLevel()));
    // The same level without the glass keeps its flags at 0, so the bit does come from the
    // material.
    EXPECT_EQ(opaque->GetFlags(), 0u);
}

TEST_F(MeshLoadingTest, SubMeshesOfOneRecordEachHoldAnInstance)
{
    LevelDesc level = MeshWriterTest::MinimalRigidLevel();
    level.subMeshes.push_back(level.subMeshes[0]);
    MeshPtr mesh = Read(MeshWriter::WriteLevel(level));
    ASSERT_EQ(mesh->GetSubMeshCount(), 2u);
    const System::EntityId material = mesh->GetSubMesh(0)->GetMaterial();
    EXPECT_EQ(mesh->GetSubMesh(1)->GetMaterial(), material);
    // Both sub-meshes use the same material id, and each holds its own count on it. Removing one
    // leaves the other's, and the material goes only with the last.
    EXPECT_EQ(MaterialCount(material), 2u);
    mesh->SetSubMesh(0, nullptr);
    EXPECT_EQ(MaterialCount(material), 1u);
    mesh.reset();
    EXPECT_EQ(MaterialCount(material), 0u);
}

TEST_F(MeshLoadingTest, ASkeletonAfterTheMeshIsNotAttached)
{
    LevelDesc level = Skinned();
    // Set aside before the skeleton is cleared. The writer then leaves the chunk out, and the test
    // puts it in by hand at a later place.
    const std::vector<std::uint8_t> image = level.skeleton;
    level.skeleton.clear();
    std::vector<std::uint8_t> bytes = MeshWriter::WriteLevel(level);
    // A "SKEL" chunk just before "END.".
    std::vector<std::uint8_t> chunk(16, 0);
    // The chunk length includes its 16-byte header.
    const std::uint32_t length = static_cast<std::uint32_t>(16 + image.size());
    std::memcpy(chunk.data(), "SKEL", 4);
    std::memcpy(chunk.data() + 4, &length, 4);
    chunk.insert(chunk.end(), image.begin(), image.end());
    // The last 16 bytes are the "END." header, so this puts the chunk between the mesh and the
    // end.
    bytes.insert(bytes.end() - 16, chunk.begin(), chunk.end());

    MeshPtr mesh = Read(bytes);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetSkeleton(), nullptr);
    // Without a skeleton the skinned sub-mesh's palettes name bones the level does not have.
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
    EXPECT_TRUE(m_Log.Contains("ERROR> Sub-mesh 'BODY' dropped: a skin palette names a bone"));
    // The skeleton image itself is sound. It is left out because of its place, and the log must
    // not blame the image.
    EXPECT_FALSE(m_Log.Contains("refused"));
}

TEST_F(MeshLoadingTest, LoadLodsReadsLevelsUpToTheFirstMissingFile)
{
    LevelDesc far = MeshWriterTest::MinimalRigidLevel();
    far.displayDistance = 30.0f;
    far.tags.push_back({Math::Mat4::Identity, System::FourCC("FAR0"), 0});
    far.constraints = RenderTest::ConstraintsImage(1);
    m_Rig.WriteLodSet("meshes/tree", {MeshWriterTest::MinimalRigidLevel(), far});
    // The exact file sizes of both levels, compared further down with the memory that comes back.
    const std::size_t bytes = 602 + MeshWriter::WriteLevel(far).size();
    // Level 2 is left out on purpose. Reading stops at the first gap, so level 3 must not even be
    // tried, which the log check confirms.
    m_Rig.WriteFile("meshes/tree_3.meshdx", MeshWriter::WriteLevel(far));
    std::unique_ptr<LodContainer> tree(Loading::LoadLods("meshes/tree"));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->GetLodCount(), 2u);
    EXPECT_FLOAT_EQ(tree->GetLod(1)->GetDisplayDist(), 30.0f);
    // Only level 0 gives the container its tags and constraints.
    EXPECT_FALSE(tree->TagExists(System::FourCC("FAR0")));
    EXPECT_EQ(tree->GetConstraints(), nullptr);
    EXPECT_TRUE(m_Log.Contains("LOADING> Loading lods set 'meshes/tree'...\n"));
    EXPECT_TRUE(m_Log.Contains("LOADING>  Loading lod 0: 'meshes/tree.meshdx'...\n"));
    EXPECT_TRUE(m_Log.Contains("LOADING>  Loading lod 1: 'meshes/tree_1.meshdx'...\n"));
    EXPECT_FALSE(m_Log.Contains("tree_3"));

    // The level's block came from the large-block allocator and goes back with the container.
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    // Measured while the container is still alive. Destroying it has to lower the figure by
    // exactly the two file sizes, so each level uses one block and none is left behind.
    const std::size_t used = large.GetUsedMemory();
    tree.reset();
    EXPECT_EQ(large.GetUsedMemory(), used - bytes);
}

TEST_F(MeshLoadingTest, ALevelWithoutHeadEndsTheSetAndALevelZeroWithoutItFailsIt)
{
    // The first level is good, so the set survives with one level when the next has no "HEAD". The
    // same damage in level 0, or no file at all, leaves nothing to return.
    m_Rig.WriteLodSet("rock", {MeshWriterTest::MinimalRigidLevel()});
    m_Rig.WriteFile("rock_1.meshdx",
                    MeshWriter::WriteDamagedLevel(MeshWriterTest::MinimalRigidLevel(), Damage::NoHead));
    std::unique_ptr<LodContainer> rock(Loading::LoadLods("rock"));
    ASSERT_TRUE(rock);
    EXPECT_EQ(rock->GetLodCount(), 1u);

    m_Rig.WriteFile("hollow.meshdx",
                    MeshWriter::WriteDamagedLevel(MeshWriterTest::MinimalRigidLevel(), Damage::NoHead));
    EXPECT_EQ(Loading::LoadLods("hollow"), nullptr);
    EXPECT_EQ(Loading::LoadLods("nowhere"), nullptr);
    EXPECT_TRUE(m_Log.Contains("ERROR> Failed loading lod set 'hollow'...\n"));
    EXPECT_TRUE(m_Log.Contains("ERROR> Failed loading lod set 'nowhere'...\n"));
}

TEST_F(MeshLoadingTest, ALevelWithMoreJointsThanLevelZeroEndsTheSet)
{
    LevelDesc wider = Skinned();
    wider.skeleton = RenderTest::SkeletonImage(RenderTest::ChainSkeleton(4));
    LevelDesc fewer = Skinned();
    // With only two joints the original palettes would name a missing bone and the sub-mesh would
    // be dropped. This palette uses bones 0 and 1 only.
    fewer.subMeshes[0].palettes = {MeshWriter::PaletteDesc{2, 1, {{0, 0}, {1, 1}}}};
    fewer.skeleton = RenderTest::SkeletonImage(RenderTest::ChainSkeleton(2));
    m_Rig.WriteLodSet("hero", {Skinned(), fewer, wider});
    std::unique_ptr<LodContainer> hero(Loading::LoadLods("hero"));
    ASSERT_TRUE(hero);
    // A level may have fewer joints than level 0 but not more, since an instance sizes its
    // transforms from level 0's skeleton. 2 joints against 3 pass, and 4 end the set.
    EXPECT_EQ(hero->GetLodCount(), 2u);
    EXPECT_TRUE(
        m_Log.Contains("ERROR> Level 2 of 'hero' has 4 joints, more than the 3 transforms of level 0"));

    // A rigid level 0 gives one transform: a skinned level 1 ends the set.
    m_Rig.WriteLodSet("statue", {MeshWriterTest::MinimalRigidLevel(), Skinned()});
    std::unique_ptr<LodContainer> statue(Loading::LoadLods("statue"));
    ASSERT_TRUE(statue);
    EXPECT_EQ(statue->GetLodCount(), 1u);
}

// Each damage keeps the reader inside its data; what survives, with the line that says why.
struct DamageCase
{
    Damage damage;
    bool skinned;       // damages the skinned level, else the rigid one
    int subMeshes;      // sub-meshes read; -1: no mesh
    const char* logged; // a part of the ERROR line, or null for none
};

// 0 sub-meshes means that the level was read but its sub-meshes were dropped, while -1 means that
// there is no mesh at all. A missing end chunk, or fewer sub-meshes than announced, costs nothing
// and logs no error. Damaged tags leave the sub-mesh in place, as its count of 1 shows.
const DamageCase kDamageCases[] = {
    {Damage::CutInsideSubMesh, false, 0, "outside its data"},
    {Damage::MeshLengthZero, false, 0, "has a length of 0"},
    {Damage::MeshLengthBelowHeader, false, 0, "has a length of 8"},
    {Damage::MeshLengthPastEnd, false, 0, "outside its data"},
    {Damage::NoHead, false, -1, "\"MESH\" comes before \"HEAD\", skipped"},
    {Damage::MeshBeforeHead, false, 0, "\"MESH\" comes before \"HEAD\""},
    {Damage::NoEnd, false, 1, nullptr},
    {Damage::NoNestedEnd, false, 1, nullptr},
    {Damage::MaterialCountPastChunk, false, 0, "material count 268435456 runs past its chunk"},
    {Damage::MaterialNumberPastList, false, 0, "material number is past the material records"},
    {Damage::MoreSubMeshesThanCount, true, 0, "more \"SMSH\" chunks than its 0 sub-meshes"},
    {Damage::FewerSubMeshesThanCount, true, 1, nullptr},
    {Damage::ElementCountPastChunk, false, 0, "vertex elements (65535) run past"},
    {Damage::VertexCountPastChunk, false, 0, "run past their chunk"},
    {Damage::ElementPastStride, false, 0, "vertex buffer got no device buffer"},
    {Damage::UnknownIndexFormat, false, 0, "primitive batch got no device buffer"},
    {Damage::IndexCountPastChunk, false, 0, "indices (268435456) run past"},
    {Damage::PrimitivesPastIndices, false, 0, "primitive batch got no device buffer"},
    {Damage::BatchCountPastChunk, false, 0, "batch count runs past its chunk"},
    {Damage::PaletteCountPastChunk, true, 0, "skin cluster count runs past its chunk"},
    {Damage::PaletteEntriesPastChunk, true, 0, "skin palette runs past its chunk"},
    {Damage::BonesPerVertexOutOfRange, true, 0, "bones per vertex is outside 1 to 4"},
    {Damage::PaletteBatchesPastBatches, true, 0, "draw more batches than it has"},
    {Damage::TagCountPastChunk, true, 1, "tag count 268435456 runs past its chunk"},
};

class MeshDamageCases : public MeshLoadingTest, public testing::WithParamInterface<DamageCase>
{
};

TEST_P(MeshDamageCases, LoadOrFailCleanly)
{
    const DamageCase& damage = GetParam();
    const LevelDesc level = damage.skinned ? Skinned() : MeshWriterTest::MinimalRigidLevel();
    LodContainer container;
    MeshPtr mesh = Read(MeshWriter::WriteDamagedLevel(level, damage.damage), &container);
    if (damage.subMeshes < 0)
    {
        EXPECT_FALSE(mesh);
    }
    else
    {
        ASSERT_TRUE(mesh);
        // The count is that of the sub-meshes really read and not the one the file announces. The
        // loop then makes sure that no empty slot is counted.
        EXPECT_EQ(mesh->GetSubMeshCount(), unsigned(damage.subMeshes));
        for (unsigned i = 0; i < mesh->GetSubMeshCount(); ++i)
            EXPECT_NE(mesh->GetSubMesh(i), nullptr);
    }
    // Only a part of the message is compared. Where no message is expected, any ERROR line fails
    // the case, and the whole log is printed to show which it was.
    if (damage.logged)
        EXPECT_TRUE(m_Log.Contains(damage.logged)) << m_Log.Text();
    else
        EXPECT_FALSE(m_Log.Contains("ERROR>")) << m_Log.Text();
}

INSTANTIATE_TEST_SUITE_P(Reader, MeshDamageCases, testing::ValuesIn(kDamageCases));

TEST_F(MeshLoadingTest, APaletteBoneOutsideTheSkeletonDropsItsSubMesh)
{
    LevelDesc level = Skinned();
    // The skeleton has joints 0 to 2, so 3 is the first number outside it.
    level.subMeshes[0].palettes[1].entries[1].Bone = 3;
    MeshPtr mesh = Read(MeshWriter::WriteLevel(level));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
    EXPECT_TRUE(m_Log.Contains("ERROR> Sub-mesh 'BODY' dropped: a skin palette names a bone"));
}

TEST_F(MeshLoadingTest, ARefusedSkeletonLeavesTheLevelWithoutOne)
{
    LevelDesc level = Skinned();
    Anim::SkeletonDesc loop = RenderTest::ChainSkeleton(3);
    // Joint 2 already has joint 1 as its parent, so the two now point at each other and a walk up
    // to the root would never end.
    loop.Joints[1].Parent = 2;
    level.skeleton = RenderTest::SkeletonImage(loop);
    MeshPtr mesh = Read(MeshWriter::WriteLevel(level));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetSkeleton(), nullptr);
    EXPECT_TRUE(m_Log.Contains("ERROR> Skeleton image refused"));
}

// Every prefix of a two-level skinned file (the world's form: levels one after the other) reads or
// stops cleanly; the sanitizer build watches the reads.
TEST_F(MeshLoadingTest, EveryTruncationOfTwoSkinnedLevelsLoadsOrFailsCleanly)
{
    std::vector<std::uint8_t> bytes;
    MeshWriter::AppendLevel(bytes, Skinned());
    const MeshWriter::LevelLayout second = MeshWriter::AppendLevel(bytes, Skinned());
    unsigned complete = 0;
    // Runs from the empty file up to and including the whole one.
    for (std::size_t size = 0; size <= bytes.size(); ++size)
    {
        // A capture of its own for each round keeps the messages of thousands of damaged reads out
        // of the fixture's log.
        TestSupport::LogCapture quiet;
        // Copied at exactly the cut size, so a read past the end leaves the allocated block, where
        // a sanitizer can see it, and does not land in the rest of the file.
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        System::RefCountedMemoryStream* stream = StreamOf(cut);
        LodContainer container;
        container.SetNumLods(2);
        for (unsigned level = 0; level < 2; ++level)
        {
            // Levels start at multiples of 16, so the stream is moved up to the next one before
            // each read.
            stream->Align(16);
            // Only level 0 gets the container, as in LoadLods, so tags and constraints come from
            // it alone. A null mesh is stored like any other result.
            container.SetLod(level, Loading::LoadLod(stream, level == 0 ? &container : nullptr));
            // Even after a failed read the position must not lie past the data, because the next
            // level is read from there.
            EXPECT_LE(stream->Tell(), size);
        }
        stream->Release();
        const Mesh* last = container.GetLod(1);
        if (last && last->GetSubMeshCount() == 1)
            ++complete;
    }
    // Only files that hold the second level's sub-mesh chunk whole read it.
    EXPECT_GT(complete, 0u);
    // Exactly this many prefixes are longer than second.start. A shorter one holds nothing of the
    // second level and so cannot count as complete.
    EXPECT_LE(complete, bytes.size() - second.start);
}

// Every 32-bit word of a skinned level set to a large value, to zero and to a small one.
TEST_F(MeshLoadingTest, EveryCorruptedWordLoadsOrFailsCleanly)
{
    const std::vector<std::uint8_t> bytes = MeshWriter::WriteLevel(Skinned());
    // 0xFFFFFFFF is the largest unsigned value and -1 when signed, 0x7FFFFFF0 stays positive when
    // signed, 0 makes lengths and counts vanish, and 3 is a small value that is not a multiple of
    // 4.
    for (std::uint32_t value : {0xFFFFFFFFu, 0x7FFFFFF0u, 0u, 3u})
    {
        for (std::size_t offset = 0; offset + 4 <= bytes.size(); offset += 4)
        {
            TestSupport::LogCapture quiet;
            // A fresh copy each time, so exactly one word is wrong in each read.
            std::vector<std::uint8_t> corrupt = bytes;
            std::memcpy(&corrupt[offset], &value, 4);
            LodContainer container;
            MeshPtr mesh = Read(corrupt, &container);
            // Both a null mesh and a mesh that lost its sub-meshes are accepted. What is required
            // is that the read returns and that no counted sub-mesh is null.
            for (unsigned i = 0; mesh && i < mesh->GetSubMeshCount(); ++i)
                ASSERT_NE(mesh->GetSubMesh(i), nullptr) << offset;
        }
    }
}

// The other byte order, where the format turns values: the top-level headers, the "HEAD" distance,
// the words of "MESH" and "SMSH" and the whole tag records; nothing else.
TEST_F(MeshLoadingTest, AByteSwappedStreamTurnsTheValuesTheFormatTurns)
{
    LevelDesc level = MeshWriterTest::MinimalRigidLevel();
    Math::Mat4 tip;
    tip.SetPosition(Math::Vec3(1.0f, 2.0f, 3.0f));
    level.tags.push_back({tip, System::FourCC("TIP0"), 0});
    level.materials.push_back(level.materials[0]);
    level.materials[1].LocalName = System::FourCC("SAND");
    // The numbers 1 and 5 are chosen because 0 looks the same in both byte orders. Left unturned,
    // 1 would read as 0x01000000 and run past the two materials.
    level.subMeshes[0].materialNumber = 1;
    level.subMeshes[0].matrixIndex = 5;
    std::vector<std::uint8_t> bytes;
    const MeshWriter::LevelLayout layout = MeshWriter::AppendLevel(bytes, level);
    // Reverses the four bytes of each word in place. The writer makes the level in the native
    // order, and the calls below turn only the words that the reader turns back.
    const auto swap = [&](std::size_t offset, std::size_t words)
    {
        for (std::size_t w = 0; w < words; ++w)
            std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4 * w),
                         bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4 * w + 4));
    };
    // Turns the first three words of each 16-byte chunk header and leaves the fourth as it is.
    for (const MeshWriter::LevelLayout::Chunk& chunk : layout.chunks)
        swap(chunk.offset, 3);
    swap(layout.ChunkOffset(New3D::MeshChunk::Head) + 16, 1);
    swap(layout.ChunkOffset(New3D::MeshChunk::Mesh) + 16, 2);
    const MeshWriter::SubMeshLayout& subMesh = layout.subMeshes[0];
    // Starts one word before the material number, so the word before it and the one after it are
    // turned as well.
    swap(subMesh.materialNumber - 4, 3);
    swap(subMesh.batchCount, 1);
    swap(subMesh.paletteCount, 1);
    // One word for the tag count, then one record of 18 words: 16 for the matrix, one for the name
    // and one for the joint.
    swap(layout.ChunkOffset(New3D::MeshChunk::Tags) + 16, 1 + 18);

    System::RefCountedMemoryStream* stream = StreamOf(bytes);
    // Set before the read, since the first chunk header is already in the other order.
    stream->SetByteSwap(true);
    LodContainer container;
    MeshPtr mesh(Loading::LoadLod(stream, &container));
    stream->Release();
    ASSERT_TRUE(mesh);
    EXPECT_FLOAT_EQ(mesh->GetDisplayDist(), 100.0f);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSubMesh(0)->GetFourCC(), System::FourCC("TRI0"));
    EXPECT_EQ(mesh->GetSubMesh(0)->GetMatFourCC(), System::FourCC("SAND"));
    EXPECT_EQ(mesh->GetSubMesh(0)->GetMatrixIndex(), 5u);
    EXPECT_EQ(mesh->GetSubMesh(0)->GetPrimitiveBatchCount(), 1u);
    ASSERT_TRUE(container.TagExists(System::FourCC("TIP0")));
    EXPECT_FLOAT_EQ(container.GetTag(System::FourCC("TIP0")).Matrix.GetPosition().z, 3.0f);
    EXPECT_FALSE(m_Log.Contains("ERROR>")) << m_Log.Text();
}

} // namespace
