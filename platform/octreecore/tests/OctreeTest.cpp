#include "World/Octree.h"

#include <gtest/gtest.h>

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
    return World::Octree({Math::AABB({-100, -100, -100}, {100, 100, 100}),
                          Math::AABB({0, 0, 0}, {10, 10, 10}), Math::AABB({-10, -10, -10}, {0, 0, 0})});
}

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
    object.SetOctreeCell(1);
    EXPECT_TRUE(octree.Link(&object));
    EXPECT_EQ(octree.GetCell(1).Objects.at(7), &object);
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
    EXPECT_EQ(volume.TestWith(Math::AABB({11, 0, 0}, {12, 1, 1})), Math::IS_Inside);
    EXPECT_EQ(volume.TestWith(Math::AABB({9, 0, 0}, {12, 1, 1})), Math::IS_Crossing);
    EXPECT_EQ(volume.TestWith(Math::AABB({0, 0, 0}, {1, 1, 1})), Math::IS_Outside);

    World::OcclusionVolume none;
    EXPECT_EQ(none.TestWith(Math::AABB({11, 0, 0}, {12, 1, 1})), Math::IS_Outside);
}

} // namespace
