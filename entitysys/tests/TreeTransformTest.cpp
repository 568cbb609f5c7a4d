/*
 * Checks how entity trees carry transforms, parent links and bounding boxes. The usual test builds
 * a small tree through the rig, calls Flush so that the queued entities join, moves or reparents
 * something, and compares the world results with values worked out by hand or from matrix
 * products. A world transform is the local one times the parent's, up to the root. Callbacks land
 * in the shared journal, which the notification tests clear before the calls they look at.
 */
#include "Math/Quat.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <cmath>

using Entities::SceneEntity;
using EntityTest::Journal;
using EntityTest::ProbeEntity;
using EntityTest::SceneRig;
using Strings = std::vector<std::string>;

namespace
{

Math::Mat4 Translation(float x, float y, float z)
{
    Math::Mat4 m;
    m.SetPosition(Math::Vec3(x, y, z));
    return m;
}

// The angle is in radians, so 1.5707964 is a quarter turn. A positive angle turns +X towards -Y,
// as the snap test below relies on.
Math::Mat4 RotationZ(float angle, const Math::Vec3& position = Math::Vec3())
{
    return Math::Mat4(Math::Mat3::FromQuat(Math::Quat::FromAxisAngle(Math::Vec3(0, 0, 1), angle)), position);
}

void ExpectNear(const Math::Mat4& a, const Math::Mat4& b, float tolerance = 1e-4f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a(r, c), b(r, c), tolerance) << "element " << r << "," << c;
}

class TreeTransformTest : public ::testing::Test
{
protected:
    Entities::EntitiesManager& Manager() { return m_Rig.Manager(); }
    // The cast is unchecked, so the id must belong to a ProbeEntity or a class derived from it.
    ProbeEntity* Entity(System::EntityId id) { return static_cast<ProbeEntity*>(Manager().QueryEntity(id)); }

    SceneRig m_Rig;
};

TEST_F(TreeTransformTest, AChildFollowsItsRootWithoutBeingTouched)
{
    ProbeEntity* root = m_Rig.Add(1, "R");
    ProbeEntity* child = m_Rig.Add(2, "A", 1);
    ProbeEntity* grandChild = m_Rig.Add(3, "A1", 2);
    child->SetPosition(Math::Vec3(1, 0, 0));
    grandChild->SetPosition(Math::Vec3(0, 2, 0));
    Manager().Flush();
    EXPECT_EQ(grandChild->GetConcatTransform().GetPosition(), Math::Vec3(1, 2, 0));

    // Only the root moves, yet the cached transforms below must notice: 5 + 1 gives x = 6 for
    // both, and the grandchild keeps its y of 2.
    root->SetPosition(Math::Vec3(5, 0, 0));
    EXPECT_EQ(child->GetConcatTransform().GetPosition(), Math::Vec3(6, 0, 0));
    EXPECT_EQ(grandChild->GetWorldPosition(), Math::Vec3(6, 2, 0));
    // Unchanged entities answer from their cache: flags 1 clear once computed.
    EXPECT_EQ(grandChild->GetFlags() & SceneEntity::FlagTransformDirty, 0u);
    root->SetTransform(RotationZ(1.5707964f, Math::Vec3(5, 0, 0)));
    ExpectNear(grandChild->GetConcatTransform(),
               Translation(0, 2, 0) * Translation(1, 0, 0) * root->GetTransform());
}

TEST_F(TreeTransformTest, AChildThatDoesNotInheritKeepsItsLocalTransform)
{
    ProbeEntity* root = m_Rig.Add(1, "R");
    ProbeEntity* child = m_Rig.Add(2, "A", 1);
    // With inheritance the child would end at (6, 0, 0) after the root's move. Without it the
    // local position is also the world position.
    child->SetInheritTransform(false);
    child->SetPosition(Math::Vec3(1, 0, 0));
    Manager().Flush();
    root->SetPosition(Math::Vec3(5, 0, 0));
    EXPECT_EQ(child->GetWorldPosition(), Math::Vec3(1, 0, 0));
}

TEST_F(TreeTransformTest, RotationsCombineDownTheTree)
{
    ProbeEntity* root = m_Rig.Add(1, "R");
    ProbeEntity* child = m_Rig.Add(2, "A", 1);
    Manager().Flush();
    root->SetTransform(RotationZ(0.5f));
    child->SetTransform(RotationZ(0.25f));
    // GetRotation gives the world rotation, 0.5 + 0.25 = 0.75, while SetRotation writes the local
    // one. Passing the first to the second counts the root again: 0.75 + 0.5 = 1.25.
    const Math::Mat3 combined = child->GetRotation();
    ExpectNear(Math::Mat4(combined, Math::Vec3()), RotationZ(0.75f));
    child->SetRotation(combined);
    ExpectNear(child->GetConcatTransform(), RotationZ(1.25f));
}

TEST_F(TreeTransformTest, SetConcatTransformGivesBackTheWantedWorldTransform)
{
    ProbeEntity* root = m_Rig.Add(1, "R");
    ProbeEntity* child = m_Rig.Add(2, "A", 1);
    Manager().Flush();
    root->SetTransform(RotationZ(0.7f, Math::Vec3(3, -2, 1)));
    const Math::Mat4 wanted = RotationZ(-0.2f, Math::Vec3(10, 4, 0));
    // The stored local transform has to cancel the root's rotation and offset, so that local times
    // root gives the wanted matrix.
    child->SetConcatTransform(wanted);
    ExpectNear(child->GetConcatTransform(), wanted);

    // This root also scales, by a different factor on each axis, which the local transform must
    // undo too. Scale comes first in the product, so the offset stays (1, 1, 1).
    root->SetTransform(Math::Mat4::GetScaleMat(Math::Vec3(2, 3, 4)) * Translation(1, 1, 1));
    child->SetConcatTransformWithScale(wanted);
    ExpectNear(child->GetConcatTransform(), wanted);
}

TEST_F(TreeTransformTest, SnapToEntityPlacesAtTheOffsetInTheOthersFrame)
{
    ProbeEntity* target = m_Rig.Add(1, "T");
    ProbeEntity* follower = m_Rig.Add(2, "F");
    Manager().Flush();
    target->SetTransform(RotationZ(1.5707964f, Math::Vec3(5, 0, 0)));
    follower->SnapToEntity(target, Math::Vec3(1, 0, 0));
    // The quarter turn takes the offset (1, 0, 0) to (0, -1, 0), so the point lands near (5, -1,
    // 0). The follower is a root, so its local transform can be compared directly.
    const Math::Vec3 placed = target->GetTransform().TransformPoint(Math::Vec3(1, 0, 0));
    EXPECT_NEAR(placed.y, -1.0f, 1e-5f);
    ExpectNear(follower->GetTransform(), RotationZ(1.5707964f, placed));
}

TEST_F(TreeTransformTest, ParentChangesKeepTheWorldTransform)
{
    struct Case
    {
        const char* what;
        System::EntityId entity;
        System::EntityId newParent;
    };
    const Case cases[] = {
        {"child to scene root", 3, 0},
        {"scene root under another tree", 4, 2},
        {"child to another parent", 3, 4},
        {"child under its former grandparent", 5, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // R (1) > A (2) > B (3) > B1 (5), and S (4) a root with a scaled frame.
        m_Rig.Add(1, "R")->SetTransform(RotationZ(0.3f, Math::Vec3(1, 2, 3)));
        m_Rig.Add(2, "A", 1)->SetTransform(RotationZ(-0.9f, Math::Vec3(0, 5, 0)));
        m_Rig.Add(3, "B", 2)->SetPosition(Math::Vec3(2, 0, 1));
        m_Rig.Add(5, "B1", 3)->SetPosition(Math::Vec3(0, 0, 7));
        m_Rig.Add(4, "S")->SetTransform(Math::Mat4::GetScaleMat(Math::Vec3(2, 2, 2)) * RotationZ(1.0f));
        Manager().Flush();
        const Math::Mat4 before = Entity(c.entity)->GetConcatTransform();
        // B1 stands for the subtree: it hangs below the moved B in two cases, is itself moved in
        // the last, and must stay put when S moves.
        const Math::Mat4 belowBefore = Entity(5)->GetConcatTransform();

        Manager().SetParent(c.entity, c.newParent, 0);
        Manager().Flush();
        SceneEntity* moved = Entity(c.entity);
        ExpectNear(moved->GetConcatTransform(), before);
        ExpectNear(Entity(5)->GetConcatTransform(), belowBefore);
        EXPECT_EQ(moved->GetParent(), c.newParent);
        EXPECT_EQ(moved->IsSceneRoot(), c.newParent == 0);
        // In every case entity 5 ends in the same tree as the moved entity, so one expected root
        // serves both. With S put under A, that root is R.
        SceneEntity* root = c.newParent ? Entity(c.newParent)->GetSceneRootPtr() : moved;
        EXPECT_EQ(moved->GetSceneRootPtr(), root);
        EXPECT_EQ(Entity(5)->GetSceneRootPtr(), root);
        const auto& roots = Manager().GetUpdateList(Entities::EO_DuringUpdate);
        EXPECT_EQ(std::count(roots.begin(), roots.end(), moved), c.newParent == 0 ? 1 : 0);

        // The next case registers the same ids again, so the scene has to be empty before it
        // starts.
        Manager().ClearScene(false);
        Manager().Flush();
        ASSERT_TRUE(Manager().IsEmpty());
    }
}

TEST_F(TreeTransformTest, SetParentToTheCurrentParentDoesNothing)
{
    m_Rig.Add(1, "R");
    m_Rig.Add(2, "A", 1);
    Manager().Flush();
    // Registration writes its own lines, so the journal is emptied after the Flush that completes
    // it. The real change further down is noted at the call, before any Flush.
    Journal().clear();
    Manager().SetParent(2, 1, 0);
    Manager().Flush();
    EXPECT_TRUE(Journal().empty());
    Manager().SetParent(2, 0, 0);
    EXPECT_EQ(Journal(), Strings{"ParentChanged:A to 0"});
}

TEST_F(TreeTransformTest, AReparentingUnderAnUnknownParentMakesARoot)
{
    m_Rig.Add(1, "R");
    m_Rig.Add(2, "A", 1);
    Manager().Flush();
    // No entity has the id 77. Neither that id nor the old parent 1 may remain in the entity
    // afterwards.
    Manager().SetParent(2, 77, 0);
    Manager().Flush();
    EXPECT_TRUE(Entity(2)->IsSceneRoot());
    EXPECT_EQ(Entity(2)->GetParent(), 0u);
}

TEST_F(TreeTransformTest, UpdatePointersMovesTheEntityToTheEndOfItsNewParent)
{
    m_Rig.Add(1, "P");
    m_Rig.Add(2, "Q");
    m_Rig.Add(3, "A", 1);
    m_Rig.Add(4, "B", 1);
    m_Rig.Add(5, "C", 2);
    Manager().Flush();
    // The new parent id is set first, then UpdatePointers relinks the lists from it: A leaves P,
    // where B becomes the first child, and goes behind C in Q.
    Entity(3)->SetParent(2);
    Entity(3)->UpdatePointers();
    EXPECT_EQ(EntityTest::ChildNames(Entity(1)), Strings{"B"});
    EXPECT_EQ(EntityTest::ChildNames(Entity(2)), (Strings{"C", "A"}));
    EXPECT_EQ(Entity(3)->GetParentPtr(), Entity(2));
    EXPECT_EQ(Entity(3)->GetSceneRootPtr(), Entity(2));
}

TEST_F(TreeTransformTest, TransformUpdatedMarksTheTreeAndTheSubtreeMoved)
{
    ProbeEntity* root = m_Rig.Add(1, "R");
    ProbeEntity* child = m_Rig.Add(2, "A", 1);
    ProbeEntity* grandChild = m_Rig.Add(3, "A1", 2);
    Manager().Flush();
    for (SceneEntity* e : {static_cast<SceneEntity*>(root), static_cast<SceneEntity*>(child),
                           static_cast<SceneEntity*>(grandChild)})
        e->SetFlags(e->GetFlags() & ~SceneEntity::FlagMoved);
    grandChild->SetFlags(grandChild->GetFlags() | SceneEntity::FlagMoved);
    grandChild->SetPosition(Math::Vec3(1, 0, 0));

    child->TransformUpdated();
    EXPECT_TRUE(child->GetFlags() & SceneEntity::FlagMoved);
    EXPECT_TRUE(child->GetFlags() & SceneEntity::FlagTransformDirty);
    EXPECT_FALSE(root->GetFlags() & SceneEntity::FlagMoved);
    // The counter of the root tells the grandchild to re-check its chain.
    EXPECT_EQ(grandChild->GetWorldPosition(), Math::Vec3(1, 0, 0));
}

TEST_F(TreeTransformTest, DynamicBoxesCoverTheSubtreeInWorldSpace)
{
    ProbeEntity* root = m_Rig.Add(1, "R");
    ProbeEntity* leaf = m_Rig.Add(2, "A", 1);
    ProbeEntity* deep = m_Rig.Add(3, "A1", 2);
    Manager().Flush();
    leaf->SetPosition(Math::Vec3(3, 4, 0));
    // The static box is a single point here, so the leaf's box is just its position. The root's
    // box spans its own origin and that point.
    const Math::AABB& leafBox = leaf->GetDynamicBBox();
    EXPECT_EQ(leafBox.min, Math::Vec3(3, 4, 0));
    EXPECT_EQ(leafBox.max, Math::Vec3(3, 4, 0));
    EXPECT_EQ(root->GetDynamicBBox().max, Math::Vec3(3, 4, 0));
    EXPECT_EQ(root->GetDynamicBBox().min, Math::Vec3(0, 0, 0));

    // Placed at the leaf's (3, 4, 0), this box runs from (2, 3, -1) to (13, 5, 1) in the world.
    // Joined with the root's origin it gives (0, 0, -1) to (13, 5, 1).
    deep->SetStaticBBox(Math::AABB(Math::Vec3(-1, -1, -1), Math::Vec3(10, 1, 1)));
    EXPECT_TRUE(root->GetFlags() & SceneEntity::FlagBoxDirty);
    EXPECT_EQ(root->GetDynamicBBox().max, Math::Vec3(13, 5, 1));
    EXPECT_EQ(root->GetDynamicBBox().min, Math::Vec3(0, 0, -1));
}

TEST_F(TreeTransformTest, AnEmptyChildBoxDoesNotWidenItsParent)
{
    class EmptyBox : public ProbeEntity
    {
    public:
        void EvaluateDynamicBBox() const override {}
    };
    ProbeEntity* root = m_Rig.Add(1, "R");
    // SceneRig::Add makes plain ProbeEntity objects, so its steps are repeated here by hand. Zero
    // flags also drop FlagSceneRoot, as a child needs.
    auto* child = new EmptyBox;
    child->SetId(2);
    child->SetParent(1);
    child->SetFlags(0);
    Manager().Register(child, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    EXPECT_TRUE(child->GetDynamicBBox().IsEmpty());
    EXPECT_EQ(root->GetDynamicBBox().max, Math::Vec3(0, 0, 0));
}

TEST_F(TreeTransformTest, ActivityAndVisibilityNotifyOnChangesOnly)
{
    auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    entity->SetName("A");
    Journal().clear();
    // The entity starts active, so this call changes nothing, and neither does the second
    // SetActive(false). The two calls on defaults leave no line either.
    entity->SetActive(true);
    entity->SetActive(false);
    entity->SetActive(false);
    entity->SetVisible(false);
    entity->SetVisible(true);
    entity->SetDefaultActive(true);
    entity->SetDefaults(false);
    EXPECT_EQ(Journal(), (Strings{"Desactivated:A", "Hidden:A", "Shown:A"}));
    // The entity was never registered, so the rig's clearing would not reach it and the test
    // releases it itself.
    entity->Destruct(true);
}

} // namespace
