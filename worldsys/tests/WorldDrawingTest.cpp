#include "DisplayObject.h"

#include "Engine/WorldContainer.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/LodContainer.h"
#include "New3D/Mesh.h"
#include "New3D/MeshManager.h"
#include "TestSupport/LogCapture.h"
#include "Utilities/GizmoDrawer.h"
#include "World/OcclusionSystem.h"
#include "support/WorldRig.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

using Engine::WorldContainer;
using WorldTest::InstanceAt;

constexpr std::uint32_t NoCrossFade = World::Instance::FlagNoCrossFade;

class DrawnObject : public World::IPartitionedObject
{
public:
    DrawnObject(System::EntityId id, const Math::AABB& box) : m_Id(id), m_Box(box) {}
    const Math::Mat4& PGetConcatTransform() const override { return Math::Mat4::Identity; }
    const Math::AABB& PGetAABB() const override { return m_Box; }
    System::EntityId PGetId() const override { return m_Id; }
    System::ClassId PGetClassId() const override { return 0; }

private:
    System::EntityId m_Id;
    Math::AABB m_Box;
};

struct EntitiesSeen
{
    std::set<System::EntityId> ids;
    int calls = 0;
};

void RecordEntities(const World::PartitionedObjects& objects, void* data, const Math::Frustum&,
                    const World::OcclusionVolume*, unsigned, unsigned)
{
    auto* seen = static_cast<EntitiesSeen*>(data);
    ++seen->calls;
    for (const auto& entry : objects)
        seen->ids.insert(entry.first);
}

class WorldDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        // Far enough back to see all three leaves of a row.
        m_Rig.PlaceCamera({15, 0, -40}, {0, 0, 1});
    }

    WorldContainer& World() { return m_Rig.World(); }
    World::Cell& Cell(unsigned i) { return World().GetWorld()->GetCell(i); }
    New3D::DX8DisplayList& MainList() { return *New3D::DX8DisplayManager::Inst()->GetMainDisplayList(); }
    const New3D::DisplayUnit& Entry(unsigned i)
    {
        return static_cast<const New3D::DisplayUnit&>(*MainList().GetEntry(New3D::DX8DisplayList::Layer2, i));
    }
    // The instance drawn by entry i: its draw transform is the entry's matrix.
    const New3D::Mesh* LodOf(const World::Instance& instance, unsigned lod)
    {
        return New3D::MeshManager::Inst()->QueryResource(instance.Mesh)->GetLod(lod);
    }
    // The positions of the instances queued this frame, then the frame is cleared.
    std::set<float> DrawnX(int cameraCell)
    {
        World().Draw(cameraCell, 0);
        std::set<float> xs;
        for (unsigned i = 0; i < m_Rig.QueuedCount(); ++i)
            xs.insert(Entry(i).GetMatrix()->GetPosition().x);
        m_Rig.ClearFrame();
        return xs;
    }

    TestSupport::LogCapture m_Log;
    WorldTest::WorldRig m_Rig;
};

// Three leaves with an instance each at x = 5, 15, 25; leaf 1 sees leaf 2 at high detail, leaf 3 at low
// detail; leaf 2 sees only itself; leaf 3 has no visibility data.
WorldWriter::WorldDesc ThreeLeaves()
{
    WorldWriter::WorldDesc world = WorldTest::RowWorld(3);
    for (unsigned i = 1; i <= 3; ++i)
        world.cells[i].instances = {InstanceAt({10.0f * static_cast<float>(i) - 5, 0, 20}, 0)};
    world.cells[1].visibility = WorldTest::Visibility({2, 3, 2, 1});
    world.cells[2].visibility = WorldTest::Visibility({2, 0, 2, 0});
    return world;
}

TEST_F(WorldDrawingTest, TheCameraCellsVisibilityDecidesWhatIsDrawnAndAtWhichDetail)
{
    m_Rig.Load(WorldWriter::WriteWorld(ThreeLeaves()));
    // The first draw shows at once (state 7) what is visible.
    World().Draw(1, 0);
    ASSERT_EQ(m_Rig.QueuedCount(), 3u);
    for (unsigned i = 0; i < 3; ++i)
    {
        const New3D::DisplayUnit& entry = Entry(i);
        const float x = entry.GetMatrix()->GetPosition().x;
        const World::Instance& instance = Cell(x < 10 ? 1 : x < 20 ? 2 : 3).Instances[0];
        EXPECT_EQ(entry.GetMatrix(), &instance.DrawTransform);
        // Leaf 3 reads 1: the low-detail level.
        EXPECT_EQ(entry.GetSubMesh(), LodOf(instance, x < 20 ? 0 : 1)->GetSubMesh(0)) << x;
        EXPECT_EQ(instance.FadeState, x < 20 ? 6u : 2u);
    }
    m_Rig.ClearFrame();
    EXPECT_EQ(DrawnX(2), (std::set<float>{15}));
    // No visibility data: every cell is seen.
    EXPECT_EQ(DrawnX(3), (std::set<float>{5, 15, 25}));
    // In no cell: every cell is seen, and no occluder taken.
    EXPECT_EQ(DrawnX(-1), (std::set<float>{5, 15, 25}));
    EXPECT_EQ(DrawnX(99), (std::set<float>{5, 15, 25}));
    EXPECT_EQ(World().GetOcclusionVolumeCount(), 0u);
    EXPECT_FALSE(m_Log.Contains("ERROR>"));
}

TEST_F(WorldDrawingTest, TheFirstDrawOutsideEveryCellSeesEveryCell)
{
    m_Rig.Load(WorldWriter::WriteWorld(ThreeLeaves()));
    EXPECT_EQ(DrawnX(-1), (std::set<float>{5, 15, 25})) << m_Log.Text();
    EXPECT_EQ(World().GetVisibility()[0], 0xFF);
}

TEST_F(WorldDrawingTest, VisibilityThatDoesNotUnpackShowsEveryCellWithOneErrorLine)
{
    WorldWriter::WorldDesc world = ThreeLeaves();
    // Four cells take one byte; this array is two.
    world.cells[2].visibility = {0, 0};
    WorldWriter::WorldLayout layout;
    std::vector<std::uint8_t> bytes = WorldWriter::WriteWorld(world, &layout);
    m_Rig.Load(bytes);
    EXPECT_EQ(DrawnX(2), (std::set<float>{5, 15, 25}));
    EXPECT_EQ(m_Log.Count("ERROR>"), 1);

    // A forged offset in leaf 1's packed data: 6 floats, 3 counts (the child, instance and occluder
    // counts of a leaf), an instance, the packed size and length, then the first token.
    const std::size_t token = layout.cells[1] + 24 + 2 + 2 + 96 + 2 + 4 + 2;
    bytes[token] = 0x80;
    bytes[token + 1] = 0x10;
    m_Rig.Load(bytes);
    m_Log.Clear();
    EXPECT_EQ(DrawnX(1), (std::set<float>{5, 15, 25}));
    EXPECT_EQ(m_Log.Count("ERROR>"), 1);
}

TEST_F(WorldDrawingTest, FadesRestartAsTheCellValuesRise)
{
    // Leaves 1 to 8 hold two instances each, one with the no-cross-fade flag; camera cell 9 gives the
    // old values, camera cell 10 the new ones.
    const struct
    {
        unsigned p, v;
        bool restartsPlain, restartsNoCrossFade;
    } cases[] = {
        {0, 1, true, false}, {0, 2, true, true},   {0, 3, true, true},   {1, 2, false, true},
        {1, 3, false, true}, {2, 1, false, false}, {3, 0, false, false}, {2, 3, false, false},
    };
    constexpr unsigned leaves = 10;
    WorldWriter::WorldDesc world = WorldTest::RowWorld(leaves);
    std::vector<unsigned> before(leaves + 1, 2), after(leaves + 1, 2);
    for (unsigned c = 0; c < std::size(cases); ++c)
    {
        const float x = 10.0f * static_cast<float>(c) + 5;
        world.cells[c + 1].instances = {InstanceAt({x, 0, 20}, 0),
                                        InstanceAt({x + 1, 0, 20}, 0, 0.5f, NoCrossFade)};
        before[c + 1] = cases[c].p;
        after[c + 1] = cases[c].v;
    }
    world.cells[9].visibility = WorldTest::Visibility(before);
    world.cells[10].visibility = WorldTest::Visibility(after);
    m_Rig.Load(WorldWriter::WriteWorld(world));
    m_Rig.SpendInitialisingChanges(10, 9);
    for (unsigned c = 0; c < std::size(cases); ++c)
    {
        for (unsigned k = 0; k < 2; ++k)
        {
            Cell(c + 1).Instances[k].FadeState = 6;
            Cell(c + 1).Instances[k].FadeStartFrame = 12345;
        }
    }
    World().Update(0);
    World().InitVisibleFlags(); // leaves the flag set: the next Draw initialises once more
    World().Draw(9, 0);
    m_Rig.ClearFrame();
    for (unsigned c = 0; c < std::size(cases); ++c)
        for (unsigned k = 0; k < 2; ++k)
            Cell(c + 1).Instances[k].FadeState = 6;

    World().Draw(10, 0);
    for (unsigned c = 0; c < std::size(cases); ++c)
    {
        const World::Instance& plain = Cell(c + 1).Instances[0];
        const World::Instance& noCrossFade = Cell(c + 1).Instances[1];
        // A restarted fade (state 0) is drawn fading in (1 or 5), or stays 0 out of view; the others go
        // on from 6, to 4 when the detail drops.
        const auto restarted = [](const World::Instance& instance)
        { return instance.FadeState == 0 || instance.FadeState == 1 || instance.FadeState == 5; };
        EXPECT_EQ(restarted(plain), cases[c].restartsPlain) << cases[c].p << " to " << cases[c].v;
        EXPECT_EQ(restarted(noCrossFade), cases[c].restartsNoCrossFade)
            << cases[c].p << " to " << cases[c].v << " without cross-fade";
    }
}

TEST_F(WorldDrawingTest, TheFirstTwoCellChangesShowEverythingVisibleAtOnce)
{
    m_Rig.Load(WorldWriter::WriteWorld(ThreeLeaves()));
    if (WorldContainer::GetCellChangeCount() != 0)
        GTEST_SKIP() << "the process has spent its initialising changes";
    World().Draw(2, 0);
    EXPECT_EQ(WorldContainer::GetCellChangeCount(), 1u);
    EXPECT_EQ(Cell(2).Instances[0].FadeState, 6u);
    // Leaves 1 and 3 were hidden; the second change shows them without fading in.
    World().Draw(1, 0);
    EXPECT_EQ(WorldContainer::GetCellChangeCount(), 2u);
    EXPECT_EQ(Cell(1).Instances[0].FadeState, 6u);
    EXPECT_EQ(Cell(3).Instances[0].FadeState, 2u);
    // From the third change on, a cell that becomes visible fades in.
    World().Draw(2, 0);
    World().Draw(1, 0);
    EXPECT_EQ(WorldContainer::GetCellChangeCount(), 2u);
    EXPECT_EQ(Cell(1).Instances[0].FadeState, 5u);
    EXPECT_EQ(Cell(3).Instances[0].FadeState, 1u);
}

TEST_F(WorldDrawingTest, AnInstanceFadesInOverFiveFramesThenStays)
{
    m_Rig.Load(WorldWriter::WriteWorld(ThreeLeaves()));
    World().Draw(2, 0);
    m_Rig.ClearFrame();
    World::Instance& instance = Cell(1).Instances[0];
    instance.FadeState = 0;
    instance.FadeStartFrame = WorldContainer::GetCurrentFrame();
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (float alpha : expected)
    {
        WorldContainer::DrawInstance(&instance, Math::Vec3(0, 0, 0), true, true);
        ASSERT_EQ(m_Rig.QueuedCount(), 1u);
        EXPECT_FLOAT_EQ(Entry(0).GetAlpha(), alpha);
        EXPECT_EQ(Entry(0).GetSubMesh(), LodOf(instance, 0)->GetSubMesh(0));
        m_Rig.ClearFrame();
        World().Update(0);
    }
    EXPECT_EQ(instance.FadeState, 6u);
    // A frame counter that stands still keeps the fade where it is.
    instance.FadeState = 5;
    instance.FadeStartFrame = WorldContainer::GetCurrentFrame() - 2;
    WorldContainer::DrawInstance(&instance, Math::Vec3(0, 0, 0), true, true);
    WorldContainer::DrawInstance(&instance, Math::Vec3(0, 0, 0), true, true);
    EXPECT_FLOAT_EQ(Entry(0).GetAlpha(), 0.4f);
    EXPECT_FLOAT_EQ(Entry(1).GetAlpha(), 0.4f);
    EXPECT_EQ(instance.FadeState, 5u);
}

TEST_F(WorldDrawingTest, DetailChangesCrossFadeUnlessTheInstanceSwitchesAtOnce)
{
    m_Rig.Load(WorldWriter::WriteWorld(ThreeLeaves()));
    World::Instance& instance = Cell(1).Instances[0];
    const Math::Vec3 eye(0, 0, 0);
    const New3D::DX8SubMesh* high = LodOf(instance, 0)->GetSubMesh(0);
    const New3D::DX8SubMesh* low = LodOf(instance, 1)->GetSubMesh(0);

    // 2 to 3: LOD 0 fading in over the low level drawn whole.
    instance.FadeState = 2;
    WorldContainer::DrawInstance(&instance, eye, true, true);
    EXPECT_EQ(instance.FadeState, 3u);
    ASSERT_EQ(m_Rig.QueuedCount(), 2u);
    EXPECT_EQ(Entry(0).GetSubMesh(), high);
    EXPECT_FLOAT_EQ(Entry(0).GetAlpha(), 0.0f);
    EXPECT_EQ(Entry(1).GetSubMesh(), low);
    m_Rig.ClearFrame();
    // Five frames on: drawn at alpha 1 once more, then shown at high detail.
    for (int i = 0; i < 5; ++i)
        World().Update(0);
    WorldContainer::DrawInstance(&instance, eye, true, true);
    EXPECT_FLOAT_EQ(Entry(0).GetAlpha(), 1.0f);
    EXPECT_EQ(instance.FadeState, 6u);
    m_Rig.ClearFrame();

    // 6 to 4 and back down: LOD 0 fading out.
    WorldContainer::DrawInstance(&instance, eye, true, false);
    EXPECT_EQ(instance.FadeState, 4u);
    EXPECT_FLOAT_EQ(Entry(0).GetAlpha(), 1.0f);
    m_Rig.ClearFrame();

    // The flag switches in one draw, both ways.
    instance.Flags = NoCrossFade;
    instance.FadeState = 2;
    WorldContainer::DrawInstance(&instance, eye, true, true);
    EXPECT_EQ(instance.FadeState, 6u);
    ASSERT_EQ(m_Rig.QueuedCount(), 1u);
    EXPECT_EQ(Entry(0).GetSubMesh(), high);
    WorldContainer::DrawInstance(&instance, eye, true, false);
    EXPECT_EQ(instance.FadeState, 2u);
    m_Rig.ClearFrame();

    // A fade-in finishes before the detail changes.
    instance.Flags = 0;
    instance.FadeState = 1;
    instance.FadeStartFrame = WorldContainer::GetCurrentFrame();
    WorldContainer::DrawInstance(&instance, eye, true, true);
    EXPECT_EQ(instance.FadeState, 1u);
    EXPECT_EQ(Entry(0).GetSubMesh(), low);
}

TEST_F(WorldDrawingTest, HiddenMeshlessAndUnresolvedInstancesDrawNothing)
{
    m_Rig.Load(WorldWriter::WriteWorld(ThreeLeaves()));
    World::Instance& instance = Cell(1).Instances[0];
    instance.FadeState = 0;
    instance.Flags = World::Instance::FlagHidden;
    WorldContainer::DrawInstance(&instance, Math::Vec3(0, 0, 0), true, true);
    EXPECT_EQ(instance.FadeState, 0u);
    instance.Flags = 0;
    const System::EntityId mesh = instance.Mesh;
    instance.Mesh = 0;
    WorldContainer::DrawInstance(&instance, Math::Vec3(0, 0, 0), true, true);
    instance.Mesh = mesh;
    New3D::MeshManager::Inst()->DeleteResource(mesh);
    WorldContainer::DrawInstance(&instance, Math::Vec3(0, 0, 0), true, true);
    EXPECT_EQ(m_Rig.QueuedCount(), 0u);
    EXPECT_EQ(instance.FadeState, 0u);
}

TEST_F(WorldDrawingTest, WithoutClippingNoBoxIsTestedSoAnInstanceOutOfViewIsQueued)
{
    WorldWriter::WorldDesc world = ThreeLeaves();
    // Behind the camera.
    world.cells[1].instances.push_back(InstanceAt({5, 0, -50}, 0));
    m_Rig.Load(WorldWriter::WriteWorld(world));
    World::Instance& behind = Cell(1).Instances[1];
    behind.FadeState = 6;
    WorldContainer::DrawInstance(&behind, Math::Vec3(0, 0, 0), true, true);
    EXPECT_EQ(m_Rig.QueuedCount(), 0u);
    WorldContainer::DrawInstance(&behind, Math::Vec3(0, 0, 0), false, true);
    EXPECT_EQ(m_Rig.QueuedCount(), 1u);

    // The sub-mesh box follows the instance's transform, not its draw transform.
    behind.DrawTransform.SetPosition({5, 0, 20});
    const Math::AABB* box = WorldContainer::GetSubMeshAABB(LodOf(behind, 0)->GetSubMesh(0), behind.Transform);
    EXPECT_EQ(box->min, Math::Vec3(4.5f, -0.5f, -50.5f));
    EXPECT_EQ(box->max, Math::Vec3(5.5f, 0.5f, -49.5f));
}

// Leaf 1 holds the camera and an occluder wall in front of an instance at z = 50; its other occluders
// are given per case.
WorldWriter::OccluderDesc Wall(const Math::Vec3& centre, float area, float half = 4)
{
    WorldWriter::OccluderDesc wall;
    wall.box.Center = centre;
    wall.box.HalfExtents = {half, half, 0.1f};
    wall.center = centre;
    wall.area = area;
    return wall;
}

TEST_F(WorldDrawingTest, OccludersAreScoredSortedAndTakenUpToSix)
{
    // Seen from the origin along +z, an occluder at distance d straight ahead scores area / d.
    const struct
    {
        const char* what;
        std::vector<float> scores;
        std::vector<unsigned> chosen; // indices into scores, in their order
    } cases[] = {
        {"none", {}, {}},
        {"three", {0.5f, 0.009f, 0.3f}, {0, 2}},
        {"eight", {0.1f, 0.8f, 0.2f, 0.7f, 0.3f, 0.6f, 0.4f, 0.5f}, {1, 3, 5, 7, 6, 4}},
        {"ties keep their order", {0.2f, 0.2f, 0.2f}, {0, 1, 2}},
        {"the best first", {0.02f, 0.011f, 0.9f}, {2, 0, 1}},
    };
    for (const auto& c : cases)
    {
        WorldWriter::WorldDesc world = ThreeLeaves();
        for (std::size_t k = 0; k < c.scores.size(); ++k)
        {
            world.occluders.push_back(Wall({0, 0, 10}, c.scores[k] * 10));
            world.cells[1].occluders.push_back(static_cast<std::uint16_t>(k));
        }
        m_Rig.Load(WorldWriter::WriteWorld(world));
        m_Rig.PlaceCamera({0, 0, 0}, {0, 0, 1});
        World().Draw(1, 0);
        m_Rig.ClearFrame();
        ASSERT_EQ(World().GetOcclusionVolumeCount(), c.chosen.size()) << c.what;
        for (std::size_t k = 0; k < c.chosen.size(); ++k)
            EXPECT_EQ(World().GetChosenOccluder(static_cast<unsigned>(k)),
                      &World().GetWorld()->GetOccluder(c.chosen[k]))
                << c.what << " " << k;
    }
}

TEST_F(WorldDrawingTest, AnOccluderBehindTheCameraScoresNothingAndEndsTheChoice)
{
    WorldWriter::WorldDesc world = ThreeLeaves();
    world.occluders = {Wall({0, 0, -10}, 100), Wall({0, 0, 10}, 5), Wall({0, 0, 0}, 5)};
    world.cells[1].occluders = {0, 1, 2};
    m_Rig.Load(WorldWriter::WriteWorld(world));
    m_Rig.PlaceCamera({0, 0, 0}, {0, 0, 1});
    World().SetDrawCurrentOccluders(true);
    World().Draw(1, 0);
    // The one ahead is taken; the one behind and the one at distance 0 score 0.
    ASSERT_EQ(World().GetOcclusionVolumeCount(), 1u);
    EXPECT_EQ(World().GetChosenOccluder(0), &World().GetWorld()->GetOccluder(1));
    // Every occluder of the cell is shown, the chosen one in green.
    const auto& shapes = Utilities::GizmoDrawer::Inst().GetShapes();
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].Colors[0], Math::Color(1, 0, 0, 1));
    EXPECT_EQ(shapes[1].Colors[0], Math::Color(0, 1, 0, 1));
    EXPECT_EQ(shapes[2].Colors[0], Math::Color(1, 0, 0, 1));
}

TEST_F(WorldDrawingTest, OccludersPastTheFirst115OfACellAreNotScored)
{
    WorldWriter::WorldDesc world = ThreeLeaves();
    for (unsigned k = 0; k < 120; ++k)
    {
        // The last five would score best.
        world.occluders.push_back(Wall({0, 0, 10}, k < 115 ? 1.0f : 50.0f));
        world.cells[1].occluders.push_back(static_cast<std::uint16_t>(k));
    }
    m_Rig.Load(WorldWriter::WriteWorld(world));
    EXPECT_EQ(m_Log.Count("WARNING> World cell 1 lists 120 occluders; only the first 115 are used"), 1);
    m_Rig.PlaceCamera({0, 0, 0}, {0, 0, 1});
    World().Draw(1, 0);
    ASSERT_EQ(World().GetOcclusionVolumeCount(), 6u);
    for (unsigned k = 0; k < 6; ++k)
        EXPECT_EQ(World().GetChosenOccluder(k), &World().GetWorld()->GetOccluder(k)) << k;
}

// Leaf 1 holds the camera at (5, 0, 0) looking along +z, a wall 2 wide at z = 10 and instances hidden
// behind it (x = 5, z = 50), beside it (x = 9.9, z = 30, outside the cone the wall hides) and outside
// the view (z = -50); leaf 2 (x = 15, z = 20) is hidden by visibility, leaf 3 (x = 25, z = 90) seen.
WorldWriter::WorldDesc OccludedLeaf()
{
    WorldWriter::WorldDesc world = WorldTest::RowWorld(3);
    world.cells[0].box.min.z = -100;
    world.cells[1].box.min.z = -100;
    world.cells[1].instances = {InstanceAt({5, 0, 50}, 1, 0.5f), InstanceAt({9.9f, 0, 30}, 1, 0.05f),
                                InstanceAt({5, 0, -50}, 1)};
    world.cells[2].instances = {InstanceAt({15, 0, 20}, 1)};
    world.cells[3].instances = {InstanceAt({25, 0, 90}, 1)};
    world.cells[1].visibility = WorldTest::Visibility({2, 2, 0, 2});
    world.occluders = {Wall({5, 0, 10}, 40, 1)};
    world.cells[1].occluders = {0};
    return world;
}

TEST_F(WorldDrawingTest, TheSwitchesLeaveOutTheirTest)
{
    const struct
    {
        const char* what;
        void (WorldContainer::*set)(bool);
        std::set<float> drawn;
        int entityCalls;
    } cases[] = {
        {"all tests", nullptr, {9.9f, 25}, 1},
        {"NoPVS", &WorldContainer::SetNoPVS, {9.9f, 15, 25}, 2},
        {"NoOcclusion", &WorldContainer::SetNoOcclusion, {5, 9.9f, 25}, 2},
        {"NoCull", &WorldContainer::SetNoCull, {5, 9.9f, 15, 25}, 0},
        {"DrawWorld off", &WorldContainer::SetDrawWorld, {}, 0},
    };
    for (const auto& c : cases)
    {
        m_Rig.Load(WorldWriter::WriteWorld(OccludedLeaf()));
        m_Rig.PlaceCamera({5, 0, 0}, {0, 0, 1});
        // One object behind the wall, one in view; the one in leaf 2 is hidden by visibility.
        DrawnObject hidden(1, Math::AABB({4, -1, 60}, {6, 1, 62}));
        DrawnObject shown(2, Math::AABB({25, -1, 60}, {26, 1, 62}));
        DrawnObject unseen(3, Math::AABB({14, -1, 60}, {16, 1, 62}));
        ASSERT_TRUE(World().Link(&hidden));
        ASSERT_TRUE(World().Link(&shown));
        ASSERT_TRUE(World().Link(&unseen));
        EntitiesSeen seen;
        World().SetEntitiesCallback(&RecordEntities, &seen);
        if (c.set)
            (World().*c.set)(c.set == &WorldContainer::SetDrawWorld ? false : true);
        std::set<float> drawn = DrawnX(1);
        EXPECT_EQ(drawn, c.drawn) << c.what;
        // The octree hands over the objects of cells that pass; the entities library tests each.
        if (c.entityCalls > 0)
        {
            EXPECT_TRUE(seen.ids.count(2)) << c.what;
        }
        EXPECT_EQ(seen.ids.count(3) > 0, c.set == &WorldContainer::SetNoPVS) << c.what;
        if (c.set == &WorldContainer::SetNoCull || c.set == &WorldContainer::SetDrawWorld)
        {
            EXPECT_EQ(seen.calls, 0) << c.what;
        }
        // NoOcclusion still builds the volume.
        if (c.set == &WorldContainer::SetNoOcclusion || !c.set)
        {
            EXPECT_EQ(World().GetOcclusionVolumeCount(), 1u) << c.what;
        }
        World().UnLink(&hidden);
        World().UnLink(&shown);
        World().UnLink(&unseen);
        if (c.set)
            (World().*c.set)(c.set == &WorldContainer::SetDrawWorld ? true : false);
    }
}

TEST_F(WorldDrawingTest, AnObjectReachingOutOfItsCellIsLinkedWhereItFitsWhole)
{
    m_Rig.Load(WorldWriter::WriteWorld(OccludedLeaf()));
    m_Rig.PlaceCamera({5, 0, 0}, {0, 0, 1});
    // Centred in leaf 2 (hidden by visibility), but reaching into leaf 1.
    DrawnObject across(4, Math::AABB({8, -1, 30}, {13, 1, 32}));
    ASSERT_TRUE(World().Link(&across));
    EXPECT_EQ(across.GetOctreeCell(), 0);
    EntitiesSeen seen;
    World().SetEntitiesCallback(&RecordEntities, &seen);
    World().Draw(1, 0);
    EXPECT_TRUE(seen.ids.count(4));
    World().UnLink(&across);
}

TEST_F(WorldDrawingTest, DebugBoxesShowTheCamCellAndEveryCellByItsInstances)
{
    WorldWriter::WorldDesc world = ThreeLeaves();
    for (int i = 0; i < 40; ++i)
        world.cells[2].instances.push_back(InstanceAt({15, 0, 30.0f + static_cast<float>(i)}, -1));
    m_Rig.Load(WorldWriter::WriteWorld(world));
    World().SetDrawCamCell(true);
    World().SetDrawWorldDebug(true);
    World().Draw(1, 0);
    const auto& shapes = Utilities::GizmoDrawer::Inst().GetShapes();
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_EQ(shapes[0].Colors[0], Math::Color(0, 0, 1, 1));
    EXPECT_EQ(shapes[0].From, Cell(1).Box.min);
    // Cell 0 holds none: blue at its box; leaf 1 one instance; leaf 2 over 30: red, grown by 0.1.
    EXPECT_EQ(shapes[1].Colors[0], Math::Color(0, 0, 1, 1));
    EXPECT_EQ(shapes[1].From, Cell(0).Box.min);
    EXPECT_FLOAT_EQ(shapes[2].Colors[0].r, 1.0f / 30.0f);
    EXPECT_EQ(shapes[3].Colors[0], Math::Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(shapes[3].From.x, Cell(2).Box.min.x - 0.1f);
    EXPECT_FLOAT_EQ(shapes[3].To.z, Cell(2).Box.max.z + 0.1f);
}

TEST(OcclusionSystem, AWallHidesWhatIsWhollyBehindIt)
{
    World::Occluder wall;
    wall.Box.Center = {0, 0, 10};
    wall.Box.HalfExtents = {4, 4, 0.1f};
    World::OcclusionVolume volume;
    ASSERT_TRUE(World::OcclusionSystem::GetOcclusionVolume({0, 0, 0}, wall, &volume));
    // One face to the eye and its four outline edges.
    EXPECT_EQ(volume.PlaneCount, 5u);
    EXPECT_EQ(volume.TestWith(Math::AABB({-1, -1, 20}, {1, 1, 22})), Math::IS_Inside);
    EXPECT_EQ(volume.TestWith(Math::AABB({-1, -1, 5}, {1, 1, 6})), Math::IS_Outside);
    EXPECT_EQ(volume.TestWith(Math::AABB({6, -1, 20}, {12, 1, 22})), Math::IS_Crossing);
    EXPECT_EQ(volume.TestWith(Math::AABB({30, -1, 20}, {32, 1, 22})), Math::IS_Outside);

    // Seen from a corner: three faces and six outline edges.
    ASSERT_TRUE(World::OcclusionSystem::GetOcclusionVolume({20, 20, 0}, wall, &volume));
    EXPECT_EQ(volume.PlaneCount, 9u);
    EXPECT_EQ(volume.TestWith(Math::AABB({-5.1f, -5.1f, 12}, {-5, -5, 12.1f})), Math::IS_Inside);
    // From inside the box it hides nothing.
    EXPECT_FALSE(World::OcclusionSystem::GetOcclusionVolume({0, 0, 10}, wall, &volume));
    EXPECT_EQ(volume.PlaneCount, 0u);
}

} // namespace
