/*
 * Checks the octree from two starting points. The first group builds it from bare boxes and
 * follows objects through linking, moving and unlinking, looking at both the cell's map and the
 * object's own index. The later groups write a small world with WorldWriter, load it through
 * LoadTree and record the batches the walk hands over. Damaged and shortened data must be refused
 * by Load.
 */
#include "System/MemoryStream.h"
#include "World/Octree.h"
#include "WorldWriter/WorldWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

class Box : public World::IPartitionedObject
{
public:
    Box(System::EntityId id, const Math::AABB& box) : m_Id(id), m_Box(box) {}

    const Math::Mat4& PGetConcatTransform() const override { return Math::Mat4::Identity; }
    const Math::AABB& PGetAABB() const override { return m_Box; }
    System::EntityId PGetId() const override { return m_Id; }
    System::ClassId PGetClassId() const override { return 0; }

    // Gives the object a box two units wide around the centre. The octree is not told: Link must
    // be called again.
    void MoveTo(const Math::Vec3& centre)
    {
        m_Box = Math::AABB(centre - Math::Vec3::One, centre + Math::Vec3::One);
    }

private:
    System::EntityId m_Id;
    Math::AABB m_Box;
};

// A large cell 0 and two small cells inside it.
World::Octree MakeOctree()
{
    // The constructor makes all three cells roots without children, so there is no hierarchy here
    // and the choice goes by volume: 8,000,000 for cell 0, 1,000 for each of the others.
    return World::Octree({Math::AABB({-100, -100, -100}, {100, 100, 100}),
                          Math::AABB({0, 0, 0}, {10, 10, 10}), Math::AABB({-10, -10, -10}, {0, 0, 0})});
}

// The box from 4 to 6 fits in cells 0 and 1; the smaller volume wins.
TEST(Octree, LinksIntoTheSmallestCellHoldingTheCentre)
{
    // Objects outlive the octree they are linked into.
    Box object(7, Math::AABB({4, 4, 4}, {6, 6, 6}));
    World::Octree octree = MakeOctree();
    EXPECT_TRUE(octree.Link(&object));
    EXPECT_EQ(object.GetOctreeCell(), 1);
    EXPECT_EQ(octree.GetCell(1).Objects.at(7), &object);
    EXPECT_TRUE(octree.GetCell(0).Objects.empty());
}

TEST(Octree, RelinkingMovesTheObjectBetweenCells)
{
    // Objects outlive the octree they are linked into.
    Box object(7, Math::AABB({4, 4, 4}, {6, 6, 6}));
    World::Octree octree = MakeOctree();
    ASSERT_TRUE(octree.Link(&object));
    // Nothing has moved, so Link returns early and the entry stays single.
    EXPECT_TRUE(octree.Link(&object));
    EXPECT_EQ(octree.GetCell(1).Objects.size(), 1u);

    object.MoveTo({-5, -5, -5});
    EXPECT_TRUE(octree.Link(&object));
    EXPECT_EQ(object.GetOctreeCell(), 2);
    EXPECT_TRUE(octree.GetCell(1).Objects.empty());
    EXPECT_EQ(octree.GetCell(2).Objects.count(7), 1u);

    object.MoveTo({50, 50, 50});
    EXPECT_TRUE(octree.Link(&object));
    EXPECT_EQ(object.GetOctreeCell(), 0);
}

TEST(Octree, AnObjectOutsideEveryCellOrWithoutBoxIsInNone)
{
    // Objects outlive the octree they are linked into.
    Box object(7, Math::AABB({4, 4, 4}, {6, 6, 6}));
    World::Octree octree = MakeOctree();
    ASSERT_TRUE(octree.Link(&object));
    // The box from 499 to 501 in x fits no cell: Link answers false but still takes the object out
    // of cell 1.
    object.MoveTo({500, 0, 0});
    EXPECT_FALSE(octree.Link(&object));
    EXPECT_EQ(object.GetOctreeCell(), -1);
    EXPECT_TRUE(octree.GetCell(0).Objects.empty());

    Box empty(8, Math::AABB());
    EXPECT_FALSE(octree.Link(&empty));
    EXPECT_EQ(empty.GetOctreeCell(), -1);
}

TEST(Octree, UnlinkAndDestructionForgetTheObject)
{
    Box a(1, Math::AABB({4, 4, 4}, {6, 6, 6}));
    Box b(2, Math::AABB({-6, -6, -6}, {-4, -4, -4}));
    {
        // The block ends the octree's life while b is still linked; the destructor must set b's
        // index back to -1.
        World::Octree octree = MakeOctree();
        ASSERT_TRUE(octree.Link(&a));
        ASSERT_TRUE(octree.Link(&b));
        octree.UnLink(&a);
        EXPECT_EQ(a.GetOctreeCell(), -1);
        EXPECT_TRUE(octree.GetCell(1).Objects.empty());
        octree.UnLink(&a);
    }
    EXPECT_EQ(b.GetOctreeCell(), -1);
}

TEST(Octree, AWordTheCellsDoNotAgreeWithIsNotTrusted)
{
    // Objects outlive the octree they are linked into.
    Box object(7, Math::AABB({4, 4, 4}, {6, 6, 6}));
    World::Octree octree = MakeOctree();
    // The index names cell 1 while its map has no entry; Link must notice and add one.
    object.SetOctreeCell(1);
    EXPECT_TRUE(octree.Link(&object));
    EXPECT_EQ(octree.GetCell(1).Objects.at(7), &object);
    // Now the index names the wrong cell. UnLink looks only there, finds nothing and leaves the
    // entry in cell 1.
    object.SetOctreeCell(2);
    octree.UnLink(&object);
    EXPECT_EQ(octree.GetCell(1).Objects.count(7), 1u);
}

TEST(OcclusionVolume, HidesOnlyBoxesWhollyInside)
{
    // The half-space x >= 10.
    World::OcclusionVolume volume;
    volume.Planes[0] = Math::Vec4(1, 0, 0, -10);
    volume.PlaneCount = 1;
    // For this plane the test is x - 10 >= 0: from 11 to 12 both ends pass, from 9 to 12 one does,
    // from 0 to 1 neither.
    EXPECT_EQ(volume.TestWith(Math::AABB({11, 0, 0}, {12, 1, 1})), Math::IS_Inside);
    EXPECT_EQ(volume.TestWith(Math::AABB({9, 0, 0}, {12, 1, 1})), Math::IS_Crossing);
    EXPECT_EQ(volume.TestWith(Math::AABB({0, 0, 0}, {1, 1, 1})), Math::IS_Outside);

    World::OcclusionVolume none;
    EXPECT_EQ(none.TestWith(Math::AABB({11, 0, 0}, {12, 1, 1})), Math::IS_Outside);
}

} // namespace

namespace
{

// A batch as the walk handed it over.
struct Batch
{
    // The x of the batch's first instance, which differs from cell to cell in Tree and so names
    // the cell.
    float firstX;
    unsigned count;
    unsigned testFlags;
    bool detail;
};

void RecordBatch(World::Instance* first, unsigned count, void* data, const Math::Frustum&,
                 const World::OcclusionVolume*, unsigned, unsigned testFlags, bool detail)
{
    static_cast<std::vector<Batch>*>(data)->push_back(
        {first->Transform.GetPosition().x, count, testFlags, detail});
}

WorldWriter::InstanceDesc At(float x, float z)
{
    WorldWriter::InstanceDesc instance;
    instance.transform.SetPosition({x, 0, z});
    instance.box = Math::AABB({x - 0.5f, -0.5f, z - 0.5f}, {x + 0.5f, 0.5f, z + 0.5f});
    return instance;
}

// A root (x from -100 to 100) with children 1 (x 0 to 10, z 20 to 30) and 2 (x 500 to 510, off the
// view), and 3 under 1; an instance in each at its x.
WorldWriter::WorldDesc Tree()
{
    WorldWriter::WorldDesc world;
    world.cells.resize(4);
    // The root is wide enough in x to hold cell 2, as the walk and Link count on children lying
    // inside their parents.
    world.cells[0].box = Math::AABB({-1000, -100, -100}, {1000, 100, 100});
    world.cells[0].children = {1, 2};
    world.cells[1].box = Math::AABB({0, -5, 20}, {10, 5, 30});
    world.cells[1].children = {3};
    world.cells[2].box = Math::AABB({500, -5, 20}, {510, 5, 30});
    world.cells[3].box = Math::AABB({2, -2, 22}, {4, 2, 24});
    world.cells[0].instances = {At(-50, 50)};
    world.cells[1].instances = {At(5, 25), At(6, 25)};
    world.cells[2].instances = {At(505, 25)};
    world.cells[3].instances = {At(3, 23)};
    return world;
}

// The octree part of the written world's "WRLD" chunk, loaded; false when Load refused it.
bool LoadTree(World::Octree& octree, const WorldWriter::WorldDesc& world, std::size_t cut = SIZE_MAX)
{
    std::vector<std::uint8_t> bytes;
    WorldWriter::AppendOctree(bytes, world, nullptr);
    // Sixteen bytes precede the cell and occluder counts, at which Load starts; the cut is
    // measured after they are gone.
    bytes.erase(bytes.begin(), bytes.begin() + 16);
    if (cut < bytes.size())
        bytes.resize(cut);
    System::MemoryStream stream(bytes.data(), bytes.size(), false);
    return octree.Load(stream, bytes.size());
}

// The eye is at the origin and looks along +z: cell 1 is in view, and cell 2 lies far to the side.
Math::Frustum View()
{
    Math::Frustum frustum;
    frustum.Update(Math::Mat4::MakeProj(1.0472f, 4.0f / 3.0f, 1.0f, 1000.0f), Math::Vec3(0, 0, 0), 1.0f,
                   1000.0f);
    return frustum;
}

TEST(OctreeWalk, DropsSubtreesOutOfViewAndAsksOnlyForTheTestsStillNeeded)
{
    World::Octree octree;
    ASSERT_TRUE(LoadTree(octree, Tree()));
    ASSERT_EQ(octree.GetCellCount(), 4u);
    EXPECT_EQ(octree.GetCell(3).Parent, 1);
    std::vector<Batch> batches;
    octree.GetObjects(View(), &RecordBatch, &batches, nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(batches.size(), 3u);
    // The root crosses the view: its instances need the frustum test.
    EXPECT_EQ(batches[0].firstX, -50);
    EXPECT_EQ(batches[0].testFlags, 1u);
    // Cell 1 lies inside: neither it nor cell 3 under it needs one. Cell 2 is left out.
    EXPECT_EQ(batches[1].firstX, 5);
    EXPECT_EQ(batches[1].count, 2u);
    EXPECT_EQ(batches[1].testFlags, 0u);
    EXPECT_EQ(batches[2].firstX, 3);
    EXPECT_TRUE(batches[2].detail);
}

TEST(OctreeWalk, VisibilityHidesACellButNotItsChildrenAndOneMeansLowDetail)
{
    World::Octree octree;
    ASSERT_TRUE(LoadTree(octree, Tree()));
    // Cells 0 and 1 have the value 0 and give no batch though both are in view; cell 3 below them
    // has 1, hence a batch without detail.
    std::vector<std::uint8_t> visibility(1, 0);
    WorldWriter::SetVisibility(visibility, 1, 0);
    WorldWriter::SetVisibility(visibility, 3, 1);
    std::vector<Batch> batches;
    octree.GetObjects(View(), &RecordBatch, &batches, nullptr, nullptr, nullptr, 0, visibility.data());
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].firstX, 3);
    EXPECT_FALSE(batches[0].detail);
}

TEST(OctreeWalk, AnOcclusionVolumeDropsTheSubtreeItHidesWholly)
{
    World::Octree octree;
    ASSERT_TRUE(LoadTree(octree, Tree()));
    World::OcclusionVolume volumes[2];
    // z >= 21: cell 3 wholly, cell 1 partly, the root partly.
    volumes[0].Planes[0] = Math::Vec4(0, 0, 1, -21);
    volumes[0].PlaneCount = 1;
    // x <= -1000: nothing of interest.
    volumes[1].Planes[0] = Math::Vec4(-1, 0, 0, -2000);
    // The plane asks for -x - 2000 >= 0, and the root reaches only to -1000, so it lies outside.
    volumes[1].PlaneCount = 1;
    std::vector<Batch> batches;
    // The walk starts with (2 << 2) - 1 = 7. At the root bit 2 goes, leaving 3; cell 1 is inside
    // the view and loses bit 0, leaving 2; cell 3, z 22 to 24, is hidden.
    octree.GetObjects(View(), &RecordBatch, &batches, nullptr, nullptr, volumes, 2, nullptr);
    ASSERT_EQ(batches.size(), 2u);
    // Bit 1 for the volume that still crosses; bit 2 cleared, the second volume being wholly outside.
    EXPECT_EQ(batches[0].testFlags, 1u | 2u);
    EXPECT_EQ(batches[1].firstX, 5);
    EXPECT_EQ(batches[1].testFlags, 2u);
}

TEST(OctreeWalk, IterateStopsWhenTheCallbackSaysSo)
{
    World::Octree octree;
    ASSERT_TRUE(LoadTree(octree, Tree()));
    std::vector<unsigned> seen;
    octree.Iterate(
        [](World::Cell&, unsigned index, void* data)
        {
            static_cast<std::vector<unsigned>*>(data)->push_back(index);
            return index == 2 ? 0 : 1;
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<unsigned>{0, 1, 2}));
}

TEST(OctreeLoad, RefusesAHierarchyOrIndexThatDoesNotHold)
{
    // Each case breaks one rule of Read: cell 1 naming 0 or itself fails child > i, cell 2 already
    // has parent 0, index 4 equals the cell count, and occluder 0 is refused as there are none.
    const struct
    {
        const char* what;
        void (*damage)(WorldWriter::WorldDesc&);
    } cases[] = {
        {"a child before its parent", [](WorldWriter::WorldDesc& w) { w.cells[1].children = {0}; }},
        {"a cell its own child", [](WorldWriter::WorldDesc& w) { w.cells[1].children = {1}; }},
        {"a child of two cells", [](WorldWriter::WorldDesc& w) { w.cells[1].children = {2}; }},
        {"a child past the cells", [](WorldWriter::WorldDesc& w) { w.cells[1].children = {4}; }},
        {"an occluder past the occluders", [](WorldWriter::WorldDesc& w) { w.cells[1].occluders = {0}; }},
    };
    for (const auto& c : cases)
    {
        WorldWriter::WorldDesc world = Tree();
        c.damage(world);
        World::Octree octree;
        EXPECT_FALSE(LoadTree(octree, world)) << c.what;
        EXPECT_EQ(octree.GetCellCount(), 0u) << c.what;
    }
    // A chain deeper than the limit.
    WorldWriter::WorldDesc chain;
    // In a single chain of this length the last cell would have depth MaxDepth, one more than is
    // allowed.
    chain.cells.resize(World::Octree::MaxDepth + 1);
    for (unsigned i = 0; i + 1 < chain.cells.size(); ++i)
        chain.cells[i].children = {i + 1};
    World::Octree deep;
    EXPECT_FALSE(LoadTree(deep, chain));
    chain.cells.pop_back();
    // The new last cell still names the one just removed, which would be refused as past the
    // cells.
    chain.cells.back().children.clear();
    // The same octree takes a good world after a refusal, since Load emptied it.
    EXPECT_TRUE(LoadTree(deep, chain));
}

TEST(OctreeLoad, EveryCutIsRefused)
{
    WorldWriter::WorldDesc world = Tree();
    world.occluders.resize(2);
    world.cells[1].occluders = {1, 0};
    world.cells[2].visibility = {1, 2, 3, 4, 5};
    std::vector<std::uint8_t> bytes;
    WorldWriter::AppendOctree(bytes, world, nullptr);
    // Runs up to one byte short of the whole, with the sixteen dropped bytes counted in.
    for (std::size_t cut = 0; cut + 16 < bytes.size(); ++cut)
    {
        World::Octree octree;
        EXPECT_FALSE(LoadTree(octree, world, cut)) << cut;
    }
    World::Octree whole;
    ASSERT_TRUE(LoadTree(whole, world));
    EXPECT_EQ(whole.GetCell(2).PackedSize, WorldWriter::PackVisibility({1, 2, 3, 4, 5}).size());
    EXPECT_EQ(whole.GetCell(2).UnpackedSize, 5u);
    EXPECT_EQ(whole.GetCell(1).Occluders[0], 1u);
}

TEST(OctreeLink, AnObjectGoesToTheDeepestCellHoldingItsWholeBox)
{
    World::Octree octree;
    ASSERT_TRUE(LoadTree(octree, Tree()));
    // In x, 2.5 to 3.5 fits in cell 3, which spans 2 to 4; 3 to 5 sticks out and stays with the
    // parent; 5000 is past the root's 1000.
    Box inner(1, Math::AABB({2.5f, -1, 22.5f}, {3.5f, 1, 23.5f}));
    Box across(2, Math::AABB({3, -1, 22.5f}, {5, 1, 23.5f}));
    Box outside(3, Math::AABB({5000, 0, 0}, {5001, 1, 1}));
    EXPECT_TRUE(octree.Link(&inner));
    EXPECT_EQ(inner.GetOctreeCell(), 3);
    EXPECT_TRUE(octree.Link(&across));
    EXPECT_EQ(across.GetOctreeCell(), 1);
    EXPECT_FALSE(octree.Link(&outside));
    // These objects were declared after the octree and die before it, so they must be unlinked
    // first: its destructor writes to the objects still linked.
    octree.UnLink(&inner);
    octree.UnLink(&across);
}

} // namespace
