/*
 * Checks how the world container turns a chunked file into models, cells and instances, and what
 * remains of a load when bytes are missing or wrong. Most tests take the TwoLeaves description,
 * let the writer turn it into bytes, patch or cut those bytes at offsets the layout reports, and
 * pass them to the rig's Load. Results are read back through the container, the mesh manager and
 * the captured log. One rig serves a whole test, so the loops that load again and again also
 * replace the world of the load before.
 */
#include "Engine/WorldContainer.h"
#include "New3D/LodContainer.h"
#include "New3D/MeshManager.h"
#include "TestSupport/LogCapture.h"
#include "support/WorldRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using Engine::WorldContainer;
using WorldTest::InstanceAt;

// The name is cut in two steps: from the last dot on, then an underscore suffix of digits and
// signs, which may be empty. "a.b_1.5" becomes "a.b_1" and then "a.b", while "cave_x2" keeps its
// suffix because of the letter.
TEST(WorldPath, CutsTheExtensionThenANumberedSuffix)
{
    const struct
    {
        const char* name;
        const char* path;
    } cases[] = {
        {"levels/cave_02.xml", "levels/cave.wrldx8"},
        {"levels/cave_02", "levels/cave.wrldx8"},
        {"levels/cave", "levels/cave.wrldx8"},
        {"levels/my_cave", "levels/my_cave.wrldx8"},
        {"a.b_1.5", "a.b.wrldx8"},
        {"cave_", "cave.wrldx8"},
        {"cave_x2", "cave_x2.wrldx8"},
        {"cave_1+2-3.xml", "cave.wrldx8"},
        // The last "." may lie in a folder name.
        {"levels.v2/cave", "levels.wrldx8"},
        {"", ".wrldx8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorldContainer::GetWorldPath(c.name), c.path) << c.name;
}

class WorldLoadingTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test uses a rig that did
    // not come up.
    void SetUp() override { ASSERT_TRUE(m_Rig.Ok()); }

    // A row of two leaves: an instance of each model in leaf 1, one of no model in leaf 2.
    static WorldWriter::WorldDesc TwoLeaves()
    {
        // RowWorld puts the root at index 0, so the leaves are cells 1 and 2. They span x from 0
        // to 10 and from 10 to 20, which is why the instances stand at x = 5, 6 and 15.
        WorldWriter::WorldDesc world = WorldTest::RowWorld(2);
        world.cells[1].instances = {InstanceAt({5, 0, 20}, 0), InstanceAt({6, 0, 20}, 1)};
        world.cells[2].instances = {InstanceAt({15, 0, 20}, -1)};
        return world;
    }

    WorldContainer& World() { return m_Rig.World(); }
    New3D::MeshManager& Meshes() { return m_Rig.Meshes().Meshes(); }

    // Declared before the rig, so it is constructed first and destroyed last, and exists for as
    // long as the rig does.
    TestSupport::LogCapture m_Log;
    WorldTest::WorldRig m_Rig;
};

TEST_F(WorldLoadingTest, AWrittenWorldLoadsItsModelsCellsAndInstances)
{
    m_Rig.Load(WorldWriter::WriteWorld(TwoLeaves()));
    ASSERT_FALSE(World().IsEmpty());
    EXPECT_TRUE(World().WasReadWhole());
    ASSERT_EQ(World().GetModels().size(), 2u);
    const WorldContainer::Model& twoLevels = World().GetModels()[0];
    EXPECT_EQ(twoLevels.Name, "twolevels");
    New3D::LodContainer* lods = Meshes().QueryResource(twoLevels.MeshResourceId);
    ASSERT_NE(lods, nullptr);
    ASSERT_EQ(lods->GetLodCount(), 2u);
    EXPECT_NE(lods->GetLod(0), nullptr);
    EXPECT_NE(lods->GetLod(1), nullptr);

    World::Octree& octree = *World().GetWorld();
    ASSERT_EQ(octree.GetCellCount(), 3u);
    const World::Cell& leaf = octree.GetCell(1);
    ASSERT_EQ(leaf.InstanceCount, 2u);
    // The file holds model numbers; after loading, an instance carries the mesh resource id of
    // that model instead, and 0 where the number was -1.
    EXPECT_EQ(leaf.Instances[0].Mesh, twoLevels.MeshResourceId);
    EXPECT_EQ(leaf.Instances[1].Mesh, World().GetModels()[1].MeshResourceId);
    EXPECT_EQ(leaf.Instances[0].DrawTransform.GetPosition(), Math::Vec3(5, 0, 20));
    EXPECT_EQ(octree.GetCell(2).Instances[0].Mesh, 0u);
    EXPECT_EQ(octree.GetCell(1).Parent, 0);
    // Two bits for each of three cells, zeroed.
    EXPECT_EQ(World().GetVisibility().size(), 1u);
    EXPECT_EQ(World().GetVisibility()[0], 0);
    EXPECT_EQ(World().GetPreviousVisibility().size(), 1u);
    EXPECT_EQ(World().GetLastCameraCell(), -1);

    // Clearing deletes the models' resources.
    const System::EntityId id = twoLevels.MeshResourceId;
    World().Clear();
    EXPECT_EQ(Meshes().QueryResource(id), nullptr);
    EXPECT_TRUE(World().GetVisibility().empty());
}

TEST_F(WorldLoadingTest, TheNameFormReadsTheFileAndAMissingFileClearsNothing)
{
    // Stored under the path that "levels/cave_02.xml" maps to: the extension and the "_02" are
    // dropped before the file is opened.
    m_Rig.Meshes().WriteFile("levels/cave.wrldx8", WorldWriter::WriteWorld(TwoLeaves()));
    EXPECT_TRUE(World().LoadFrom("levels/cave_02.xml"));
    EXPECT_TRUE(m_Log.Contains("LOADING> Loading world 'levels/cave.wrldx8' ...\n"));
    EXPECT_TRUE(m_Log.Contains("LOADING> DONE loading world 'levels/cave.wrldx8' ...\n"));
    ASSERT_FALSE(World().IsEmpty());

    // The earlier world must survive a failed open, so the container may let go of the old
    // contents only once the new file has been found.
    EXPECT_FALSE(World().LoadFrom("levels/none"));
    EXPECT_TRUE(m_Log.Contains(
        "LOADING> Failed loading world 'levels/none.wrldx8', couldn't find or open file...\n"));
    EXPECT_FALSE(World().IsEmpty());
    EXPECT_EQ(World().GetModels().size(), 2u);
}

TEST_F(WorldLoadingTest, TheChunkWalkSkipsWhatItDoesNotKnowAndWhatAHandlerLeft)
{
    WorldWriter::WorldDesc world = TwoLeaves();
    // These sub-chunks stand between the model's name and its LODs, so the walk inside a model has
    // to step over unknown tags just as the outer walk does.
    world.models[0].chunksBeforeLods = {System::FourCC("NOTE"), System::FourCC("INFO")};
    std::vector<std::uint8_t> bytes;
    WorldWriter::AppendChunk(bytes, System::FourCC("JUNK"), std::vector<std::uint8_t>(40, 0xEE));
    // The model table's reader stops before these bytes: the walk goes on at the chunk's end.
    WorldWriter::AppendModels(bytes, world.models, nullptr, 100);
    WorldWriter::AppendOctree(bytes, world, nullptr);
    WorldWriter::AppendChunk(bytes, System::FourCC("END."), {});
    // Lies behind the end chunk and must not be reached. Its three bytes are no octree, and a
    // second octree would be warned about, so the two log checks at the end would notice if it
    // were read.
    WorldWriter::AppendChunk(bytes, System::FourCC("WRLD"), {1, 2, 3});
    m_Rig.Load(bytes);
    EXPECT_TRUE(World().WasReadWhole());
    ASSERT_EQ(World().GetModels().size(), 2u);
    EXPECT_NE(Meshes().QueryResource(World().GetModels()[0].MeshResourceId), nullptr);
    ASSERT_FALSE(World().IsEmpty());
    EXPECT_EQ(World().GetWorld()->GetCellCount(), 3u);
    EXPECT_FALSE(m_Log.Contains("ERROR>")) << m_Log.Text();
    EXPECT_FALSE(m_Log.Contains("WARNING>"));
}

TEST_F(WorldLoadingTest, AFileStartingWithTheEndLoadsAnEmptyWorld)
{
    std::vector<std::uint8_t> bytes;
    // The end chunk stops the walk at once, so the octree behind it is not loaded. Reaching that
    // chunk is what counts as reading the whole file, even with nothing before it.
    WorldWriter::AppendChunk(bytes, System::FourCC("END."), {});
    WorldWriter::AppendOctree(bytes, TwoLeaves(), nullptr);
    m_Rig.Load(bytes);
    EXPECT_TRUE(World().IsEmpty());
    EXPECT_TRUE(World().WasReadWhole());

    // No chunk at all: nothing loaded, reported as not read whole.
    m_Rig.Load({});
    EXPECT_TRUE(World().IsEmpty());
    EXPECT_FALSE(World().WasReadWhole());
}

TEST_F(WorldLoadingTest, EachLodStartsOnASixteenByteBoundary)
{
    WorldWriter::WorldDesc world = TwoLeaves();
    // Names of every length mod 16 put the first LOD right after the name at every offset.
    for (int length = 1; length <= 16; ++length)
        world.models.push_back(
            {std::string(static_cast<std::size_t>(length), 'n'), world.models[0].lods, {}});
    WorldWriter::WorldLayout layout;
    const std::vector<std::uint8_t> bytes = WorldWriter::WriteWorld(world, &layout);
    // Offsets in the file are enough to check here: Load copies the bytes to a block aligned to
    // 32, so an offset divisible by 16 is also an address divisible by 16.
    for (const WorldWriter::WorldLayout::Model& model : layout.modelParts)
        for (std::size_t lod : model.lods)
            EXPECT_EQ(lod % 16, 0u);
    m_Rig.Load(bytes);
    // The two models of RowWorld plus the sixteen added above.
    ASSERT_EQ(World().GetModels().size(), 18u);
    for (const WorldContainer::Model& model : World().GetModels())
    {
        New3D::LodContainer* lods = Meshes().QueryResource(model.MeshResourceId);
        ASSERT_NE(lods, nullptr) << model.Name;
        for (unsigned i = 0; i < lods->GetLodCount(); ++i)
            EXPECT_NE(lods->GetLod(i), nullptr) << model.Name << " " << i;
    }
}

TEST_F(WorldLoadingTest, AModelNumberOutsideTheTableGivesNoMeshWithOneErrorLine)
{
    WorldWriter::WorldDesc world = TwoLeaves();
    // The table has models 0 and 1, so 2 is the first number past its end and -7 lies below it.
    // The instance with -1 that is already in the cell means no model and is not counted, hence "2
    // instances" in a single error line.
    world.cells[2].instances.push_back(InstanceAt({16, 0, 20}, 2));
    world.cells[2].instances.push_back(InstanceAt({17, 0, 20}, -7));
    m_Rig.Load(WorldWriter::WriteWorld(world));
    ASSERT_FALSE(World().IsEmpty());
    const World::Cell& cell = World().GetWorld()->GetCell(2);
    ASSERT_EQ(cell.InstanceCount, 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(cell.Instances[i].Mesh, 0u) << i;
    EXPECT_EQ(m_Log.Count("ERROR>"), 1);
    EXPECT_TRUE(m_Log.Contains("2 instances"));
}

TEST_F(WorldLoadingTest, ASecondTableOrOctreeIsSkippedAndARefusedOctreeLeavesNoWorld)
{
    WorldWriter::WorldDesc world = TwoLeaves();
    std::vector<std::uint8_t> bytes;
    WorldWriter::AppendModels(bytes, world.models, nullptr);
    WorldWriter::AppendModels(bytes, world.models, nullptr);
    WorldWriter::AppendOctree(bytes, world, nullptr);
    // Five leaves and a root make six cells, so the count of three checked below tells which
    // octree was kept.
    WorldWriter::WorldDesc bigger = WorldTest::RowWorld(5);
    WorldWriter::AppendOctree(bytes, bigger, nullptr);
    WorldWriter::AppendChunk(bytes, System::FourCC("END."), {});
    m_Rig.Load(bytes);
    // One warning comes from the repeated model table, the other from the repeated octree.
    EXPECT_EQ(m_Log.Count("WARNING> World has a second"), 2);
    EXPECT_EQ(World().GetModels().size(), 2u);
    ASSERT_FALSE(World().IsEmpty());
    EXPECT_EQ(World().GetWorld()->GetCellCount(), 3u);

    // A child named twice: the octree is refused.
    world.cells[0].children = {1, 1};
    m_Rig.Load(WorldWriter::WriteWorld(world));
    EXPECT_TRUE(World().IsEmpty());
    EXPECT_TRUE(World().GetVisibility().empty());
    EXPECT_TRUE(m_Log.Contains("ERROR> World octree refused"));
    EXPECT_EQ(World().GetModels().size(), 2u);
}

// Overwrites four bytes of the written world.
void Poke32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    // Copied rather than assigned through a pointer, as the offset need not be aligned for a
    // 32-bit value. The caller must leave four bytes from the offset on.
    std::memcpy(bytes.data() + offset, &value, 4);
}

TEST_F(WorldLoadingTest, ADamagedModelEndsTheTableKeepingTheModelsBeforeIt)
{
    WorldWriter::WorldDesc world = TwoLeaves();
    world.models.push_back(world.models[1]);
    world.models[2].chunksBeforeLods = {System::FourCC("NOTE")};
    WorldWriter::WorldLayout layout;
    const std::vector<std::uint8_t> sound = WorldWriter::WriteWorld(world, &layout);
    const std::size_t name = layout.modelParts[1].name;
    // Chunk headers take 16 bytes, so the LOD count is the first field after the header of the
    // LODs chunk.
    const std::size_t lodCount = layout.modelParts[1].lodsHeader + 16;
    // The empty NOTE chunk consists of its header alone and ends where the LODs chunk begins, so
    // it starts 16 bytes earlier. Its length field is 4 bytes in.
    const std::size_t subChunk = layout.modelParts[2].lodsHeader - 16;
    const struct
    {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        // Damage in model 1 leaves a mesh only to model 0; damage in model 2 leaves meshes to
        // models 0 and 1.
        unsigned modelsWithMeshes;
    } cases[] = {
        {"name length below 0", name, 0xFFFF0000u | 0xFFFFu, 1},
        {"name length over 1023", name, 0xFFFF0000u | 1024u, 1},
        {"LOD count beyond the chunk", lodCount, 0x01000000u, 1},
        {"sub-chunk length 0", subChunk + 4, 0, 2},
        {"sub-chunk length under 16", subChunk + 4, 15, 2},
        {"sub-chunk length past the chunk", subChunk + 4, 0x7FFFFFF0u, 2},
    };
    for (const auto& c : cases)
    {
        std::vector<std::uint8_t> bytes = sound;
        if (c.offset == name)
        {
            // The length is 16 bits; keep the name's first byte pair as it is otherwise.
            const auto length = static_cast<std::uint16_t>(c.value);
            std::memcpy(bytes.data() + name, &length, 2);
        }
        else
        {
            Poke32(bytes, c.offset, c.value);
        }
        m_Log.Clear();
        m_Rig.Load(bytes);
        EXPECT_TRUE(m_Log.Contains("ERROR>")) << c.what;
        // The table keeps its full size of three: the damaged model and those after it remain as
        // entries without a mesh.
        ASSERT_EQ(World().GetModels().size(), 3u) << c.what;
        unsigned withMeshes = 0;
        for (const WorldContainer::Model& model : World().GetModels())
            withMeshes += Meshes().QueryResource(model.MeshResourceId) != nullptr;
        EXPECT_EQ(withMeshes, c.modelsWithMeshes) << c.what;
        // The walk goes on with the octree after the table.
        EXPECT_FALSE(World().IsEmpty()) << c.what;
    }
}

TEST_F(WorldLoadingTest, AChunkLengthUnderItsHeaderEndsTheWalk)
{
    WorldWriter::WorldLayout layout;
    std::vector<std::uint8_t> bytes = WorldWriter::WriteWorld(TwoLeaves(), &layout);
    // A length includes the 16 bytes of the header, so 15 is the largest wrong value. A walk
    // stepping by a length of 0 would stay at the same chunk for good.
    for (std::uint32_t length : {0u, 8u, 15u})
    {
        // Each round overwrites the same field, so the bytes need no restoring in between.
        Poke32(bytes, layout.world + 4, length);
        m_Log.Clear();
        m_Rig.Load(bytes);
        EXPECT_TRUE(m_Log.Contains("below its header")) << length;
        EXPECT_TRUE(World().IsEmpty());
        EXPECT_FALSE(World().WasReadWhole());
        EXPECT_EQ(World().GetModels().size(), 2u);
    }
}

TEST_F(WorldLoadingTest, EveryCutOfAWorldLoadsWhatComesBeforeIt)
{
    WorldWriter::WorldDesc world = TwoLeaves();
    // An occluder and a visibility array are added so that the cuts also fall inside those parts
    // of the octree chunk.
    world.occluders.push_back({});
    world.cells[1].occluders = {0};
    world.cells[1].visibility = WorldTest::Visibility({3, 3, 1});
    WorldWriter::WorldLayout layout;
    const std::vector<std::uint8_t> bytes = WorldWriter::WriteWorld(world, &layout);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        m_Rig.Load(
            std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        // Even the longest cut lacks the last byte of the end chunk. From layout.end on the octree
        // is complete, so the world exists although the file was not read whole.
        EXPECT_FALSE(World().WasReadWhole()) << cut;
        // Only a whole octree chunk makes a world.
        EXPECT_EQ(World().IsEmpty(), cut < layout.end) << cut;
    }
    m_Rig.Load(bytes);
    EXPECT_TRUE(World().WasReadWhole());
}

TEST_F(WorldLoadingTest, EveryDamagedByteFailsCleanly)
{
    WorldWriter::WorldDesc world = TwoLeaves();
    world.occluders.push_back({});
    world.cells[1].occluders = {0};
    world.cells[1].visibility = WorldTest::Visibility({3, 3, 1});
    const std::vector<std::uint8_t> bytes = WorldWriter::WriteWorld(world);
    for (std::size_t at = 0; at < bytes.size(); ++at)
    {
        // Three values per byte: all bits flipped, only the top bit set, and a small number. Where
        // the byte already has one of these values, that round loads the sound file.
        for (std::uint8_t value : {std::uint8_t(bytes[at] ^ 0xFF), std::uint8_t(0x80), std::uint8_t(1)})
        {
            std::vector<std::uint8_t> damaged = bytes;
            damaged[at] = value;
            m_Rig.Load(damaged);
            // Whatever loaded draws without reading outside what was loaded.
            World().Draw(1, 0);
            World().Draw(2, 0);
            // Empties what the two draws queued before the next Load replaces the models.
            m_Rig.ClearFrame();
        }
    }
    // The same rig now gets the sound bytes, showing that none of the damaged loads left state
    // that hinders a later one.
    m_Rig.Load(bytes);
    EXPECT_FALSE(World().IsEmpty());
}

} // namespace
